// The inputs: a report picked, dropped or pasted, or the five figures typed
// into the form, with what the program reads from each field beside it.
/* global RavitolModule */
/* exported RavitolInputs */
const RavitolInputs = (() => {
    "use strict";

    const $ = (id) => document.getElementById(id);
    const encoder = new TextEncoder();
    const fields = () => Array.from(document.querySelectorAll("#figures-form .figure input"));

    // What the program reads from each field, beside it: "4 GB" reads as 4.
    function showReadings() {
        const inputs = fields();
        const figures = RavitolModule.readFigures(inputs.map((input) => input.value));
        if (!figures) {
            return;
        }
        for (const input of inputs) {
            const reads = $(input.id + "-reads");
            const empty = input.value.trim() === "";
            reads.textContent = empty ? "empty: reads as 0" : "reads as " + figures[input.id];
            // A reading that is not simply the digits typed stands out.
            reads.classList.toggle("odd", isOdd(input));
        }
    }

    const isOdd = (input) => input.value.trim() !== "" && RavitolModule.plainFigure(input.value) === false;

    // on.reports(files), on.report({ name, bytes }), on.figures(field
    // texts): the jobs; on.dropped(files, onCheck): files dropped, on the
    // check of the server's files or elsewhere.
    function wire(on) {
        const file = $("file");
        file.addEventListener("change", () => {
            const picked = Array.from(file.files);
            // Emptied, so that the same file picked again is read again.
            file.value = "";
            if (picked.length) {
                on.reports(picked);
            }
        });

        // A folder picked: its own files, as `ravitol --table` reads a
        // folder (not those of the folders in it).
        const folder = $("folder");
        folder.addEventListener("change", () => {
            const picked = Array.from(folder.files);
            folder.value = "";
            const byFolder = new Map();
            for (const file of picked) {
                const parts = file.webkitRelativePath.split("/");
                if (parts.length === 2) {
                    byFolder.set(parts[0], (byFolder.get(parts[0]) || []).concat([file]));
                }
            }
            const folders = Array.from(byFolder, ([name, files]) => ({ name, files }));
            on.reports(folders.length ? folders : [{ name: picked.length ? picked[0].webkitRelativePath.split("/")[0] : "folder", files: [] }]);
        });

        $("paste-run").addEventListener("click", () => {
            const text = $("paste").value;
            $("paste-note").hidden = text.trim() !== "";
            if (text.trim() === "") {
                $("paste").focus();
                return;
            }
            on.report({ name: "pasted.txt", bytes: encoder.encode(text) });
        });
        $("paste").addEventListener("input", () => ($("paste-note").hidden = true));

        const form = $("figures-form");
        form.addEventListener("input", () => {
            showReadings();
            $("empty-fields").hidden = true;
        });
        // Enter goes on to the next field; only the last one's Enter, or the
        // button, works the settings out.
        form.addEventListener("keydown", (event) => {
            const inputs = fields();
            const at = inputs.indexOf(event.target);
            if (event.key === "Enter" && at >= 0 && at < inputs.length - 1) {
                event.preventDefault();
                inputs[at + 1].focus();
            }
        });
        const run = () => {
            $("empty-fields").hidden = true;
            on.figures(fields().map((input) => input.value));
        };
        // A field left empty, or one whose figure is not its digits alone
        // ("4 GB" reads as 4), is asked about before anything is worked out.
        const doubtful = (input) => input.value.trim() === "" || isOdd(input);
        form.addEventListener("submit", (event) => {
            event.preventDefault();
            const empty = fields().filter((input) => input.value.trim() === "");
            const odd = fields().filter(isOdd);
            if (empty.length === 0 && odd.length === 0) {
                run();
                return;
            }
            const figures = RavitolModule.readFigures(fields().map((input) => input.value));
            const name = (input) => input.labels[0].textContent;
            const said = [];
            if (empty.length) {
                said.push("Left empty: " + empty.map(name).join(", ") + ". The program reads an empty field as 0.");
            }
            for (const input of odd) {
                said.push(
                    name(input) + ": \u201c" + input.value.trim() + "\u201d reads as " + figures[input.id] +
                        " bytes, since only its digits count."
                );
            }
            said.push("Work the settings out from " + (empty.length + odd.length === 1 ? "this reading?" : "these readings?"));
            $("empty-fields-words").textContent = said.join(" ");
            $("empty-fields").hidden = false;
            $("empty-fields-run").focus();
        });
        $("empty-fields-run").addEventListener("click", run);
        $("empty-fields-back").addEventListener("click", () => {
            $("empty-fields").hidden = true;
            (fields().find(doubtful) || fields()[0]).focus();
        });

        // A report dropped anywhere on the page is taken as picked; the
        // server's files, for the check.
        let depth = 0;
        $("drop-words").dataset.words = $("drop-words").textContent;
        document.addEventListener("dragenter", (event) => {
            event.preventDefault();
            if (depth === 0) {
                $("drop-words").textContent = on.dropWords();
            }
            depth += 1;
            document.body.classList.add("dragging");
        });
        document.addEventListener("dragleave", () => {
            depth = Math.max(depth - 1, 0);
            if (depth === 0) {
                document.body.classList.remove("dragging");
            }
        });
        document.addEventListener("dragover", (event) => event.preventDefault());
        document.addEventListener("drop", async (event) => {
            event.preventDefault();
            depth = 0;
            document.body.classList.remove("dragging");
            const onCheck = event.target instanceof Element && event.target.closest("#check") !== null;
            // The entries are taken while the drop lasts; a folder's are
            // read after.
            const entries = Array.from(event.dataTransfer.items || [], (item) =>
                item.webkitGetAsEntry ? item.webkitGetAsEntry() : null
            );
            const files = Array.from(event.dataTransfer.files);
            if (entries.some((entry) => entry && entry.isDirectory)) {
                on.dropped(await Promise.all(entries.filter((entry) => entry).map(dropped)), onCheck);
            } else if (files.length) {
                on.dropped(files, onCheck);
            }
        });
    }

    // Nothing of the last server is kept for the next: a figure left in a
    // field would be worked out with the next server's.
    // A dropped entry: a file, or a folder with its own files.
    async function dropped(entry) {
        const fileOf = (fileEntry) => new Promise((resolve, reject) => fileEntry.file(resolve, reject));
        if (!entry.isDirectory) {
            return fileOf(entry);
        }
        const reader = entry.createReader();
        const entries = [];
        for (;;) {
            const batch = await new Promise((resolve, reject) => reader.readEntries(resolve, reject));
            if (batch.length === 0) {
                break;
            }
            entries.push(...batch);
        }
        return { name: entry.name, files: await Promise.all(entries.filter((inner) => inner.isFile).map(fileOf)) };
    }

    function clear() {
        $("file").value = "";
        $("paste").value = "";
        for (const input of fields()) {
            input.value = "";
        }
        $("empty-fields").hidden = true;
        $("paste-note").hidden = true;
        showReadings();
    }

    // The figures of a report, into the form: the start of a what-if; null
    // empties it.
    function fill(figures) {
        for (const input of fields()) {
            input.value = figures ? String(figures[input.id]) : "";
        }
        $("empty-fields").hidden = true;
        showReadings();
    }

    // A figure's name as the form labels it.
    const labelOf = (key) => $(key).labels[0].textContent;

    return { wire, showReadings, clear, fill, labelOf };
})();
