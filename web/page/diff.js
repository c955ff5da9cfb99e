// The change itself, after a check that found something to change: opened,
// it shows the module's corrections of the files just checked (what
// `ravitol --diff` prints) line by line, removed and added, with a download
// of each corrected file and of the diff's bytes. The corrections are made
// only when asked for, so that the check alone reads each file once. The
// page holds no rule: every line, name and byte is the module's.
/* global RavitolModule, RavitolWords */
/* exported RavitolDiff */
const RavitolDiff = (() => {
    "use strict";

    const $ = (id) => document.getElementById(id);
    const { element } = RavitolWords;
    const DIFF_NAME = "ravitol.diff";
    const SIGNS = { hunk: "", context: " ", removed: "-", added: "+" };
    let outcome = null;
    // The files of the last check, until their corrections are made.
    let checked = null;

    // The part of the check view it fills, made once, after the check's
    // result.
    function part() {
        let made = $("diff");
        if (!made) {
            made = element(
                "details",
                { id: "diff", hidden: "" },
                element("summary", { id: "diff-title" }, "The change: the corrected files, line by line, to download"),
                element(
                    "p",
                    { class: "hint", id: "diff-words" },
                    "These edits put the advice into the files, as ",
                    element("code", {}, "ravitol --diff"),
                    " writes them: each file keeps its own line ends."
                ),
                element("div", { id: "diff-files" }),
                element("ul", { id: "diff-unmendable", class: "notice bad", hidden: "" }),
                element(
                    "p",
                    { class: "buttons" },
                    element("button", { type: "button", id: "diff-download-files" }, "Download the corrected files"),
                    " ",
                    element("button", { type: "button", id: "diff-download-diff" }, "Download as a diff")
                )
            );
            $("check-result").append(made);
            made.addEventListener("toggle", correct);
            $("diff-download-files").addEventListener("click", downloadFiles);
            $("diff-download-diff").addEventListener("click", () => save(outcome.diff, DIFF_NAME));
        }
        return made;
    }

    function save(bytes, name) {
        const link = document.createElement("a");
        link.href = URL.createObjectURL(new Blob([bytes], { type: "application/octet-stream" }));
        link.download = name;
        link.click();
        setTimeout(() => URL.revokeObjectURL(link.href), 1000);
    }

    function downloadFiles() {
        for (const file of outcome.files) {
            save(file.bytes, file.name);
        }
    }

    function fileChanges(file) {
        const lines = file.changes.map((change) =>
            element("span", { class: "diff-" + change.kind }, SIGNS[change.kind] + change.text + "\n")
        );
        return element(
            "section",
            { class: "diff-file" },
            element("h5", {}, element("code", {}, file.name)),
            element("pre", { class: "diff-lines", tabindex: "0", "aria-label": "Changes to " + file.name }, ...lines)
        );
    }

    function show(corrected) {
        outcome = corrected;
        const shown = part();
        shown.hidden = !corrected.ok;
        $("diff-files").replaceChildren(...corrected.files.map(fileChanges));
        $("diff-unmendable").replaceChildren(
            ...corrected.unmendable.map((said) => element("li", {}, element("code", {}, said.file), ": " + said.problem))
        );
        $("diff-unmendable").hidden = corrected.unmendable.length === 0;
        $("diff-download-files").hidden = corrected.files.length === 0;
        $("diff-download-diff").hidden = corrected.files.length === 0;
    }

    async function correct() {
        if (!part().open || checked === null) {
            return;
        }
        const { job, files } = checked;
        checked = null;
        show(await RavitolModule.diff(job, files));
    }

    function clear() {
        outcome = null;
        checked = null;
        const shown = part();
        shown.open = false;
        shown.hidden = true;
        $("diff-files").replaceChildren();
        $("diff-unmendable").replaceChildren();
    }

    // The check view says when it has checked files, and when it starts
    // afresh. Only a check that found something to change offers the change.
    $("check").addEventListener("ravitol-checked", (event) => {
        const { job, files, outcome: checkOutcome } = event.detail;
        clear();
        if (checkOutcome.ok && !checkOutcome.allInPlace) {
            checked = { job, files };
            part().hidden = false;
        }
    });
    $("check").addEventListener("ravitol-check-reset", clear);

    return { show };
})();
