// The check of the server's files: the files picked or dropped, compared by
// the module with the advice shown (the comparison `ravitol --check`
// prints), as a table with each state in words and colour, and what the
// console's exit status would say.
/* global RavitolModule, RavitolWords, RavitolStates */
/* exported RavitolCheck */
const RavitolCheck = (() => {
    "use strict";

    const $ = (id) => document.getElementById(id);
    const { element } = RavitolWords;
    // The job whose advice the files are checked against.
    let job = null;
    // The names the files were given, by their kind.
    let givenNames = new Map();

    // A new result: nothing checked yet.
    function reset(forJob) {
        job = forJob;
        $("check-files").value = "";
        $("check-result").hidden = true;
        $("check-failure").hidden = true;
        $("check").dispatchEvent(new CustomEvent("ravitol-check-reset"));
    }

    const offered = () => job !== null && !$("check").hidden;

    async function run(files) {
        const current = job;
        let read;
        try {
            read = await Promise.all(
                Array.from(files, async (file) => ({ name: file.name, bytes: new Uint8Array(await file.arrayBuffer()) }))
            );
        } catch (error) {
            showFailure({ stderr: "" }, "A file could not be read. The browser says: " + error.message);
            return;
        }
        if (current !== job) {
            return;
        }
        givenNames = new Map(read.map((file) => [RavitolModule.fileKind(file.name), file.name]));
        const outcome = await RavitolModule.check(job, read);
        show(outcome);
        // The change itself (diff.js) is offered after the check of the same files.
        $("check").dispatchEvent(new CustomEvent("ravitol-checked", { detail: { job, files: read, outcome } }));
    }

    // What was found for a line: the value, or the line itself when its
    // value could not be read.
    const foundText = (found) => (found.value !== null ? found.value : found.text);

    function row(result, serverFile) {
        const found = [];
        const lines = [];
        if (result.found) {
            found.push(element("div", {}, element("code", {}, foundText(result.found))));
            lines.push(element("div", {}, String(result.found.line)));
        }
        if (result.override) {
            found.push(element("div", {}, element("code", {}, foundText(result.override))));
            lines.push(element("div", {}, "autoexec.ncf " + result.override.line));
        }
        // The server lines behind the state, but for the one already shown.
        for (const line of result.serverLines) {
            if (result.file !== serverFile || !result.found || line.line !== result.found.line) {
                found.push(element("div", {}, element("code", {}, line.text)));
                lines.push(element("div", {}, serverFile + " " + line.line));
            }
        }
        const kind = result.state === "inPlace" ? "good" : result.mustChange ? "bad" : "unknown";
        const mark = { good: "✓", bad: "✗", unknown: "–" }[kind];
        return element(
            "tr",
            { class: "state-" + kind },
            element("th", { scope: "row" }, element("code", {}, result.setting)),
            element("td", { "data-label": "Recommended" }, result.value !== "" ? element("code", {}, result.value) : "not set"),
            element("td", { class: "found", "data-label": "Found" }, ...(found.length ? found : ["—"])),
            element("td", { class: "line", "data-label": "Line" }, ...(lines.length ? lines : ["—"])),
            element(
                "td",
                { class: "state-cell" },
                element("span", { class: "state state-" + kind }, element("span", { "aria-hidden": "true" }, mark + " "), element("strong", { class: "state-words" }, result.stateText)),
                result.detail ? element("span", { class: "state-detail" }, " " + result.detail) : ""
            )
        );
    }

    // The files whose lines were not checked, as the results name them.
    const notGiven = (outcome) =>
        Array.from(new Set(outcome.results.filter((result) => result.state === "notChecked").map((result) => result.file)));

    // Whether something was left unseen: a file not given, or what the
    // program says it could not see.
    const partial = (outcome) => outcome.counts.notChecked > 0 || outcome.notes.length > 0;

    function verdict(outcome) {
        const { lines: total, toChange, notChecked: unchecked } = outcome.counts;
        const missing = notGiven(outcome);
        const unseen = unchecked
            ? " Not given: " + missing.join(", ") + ", so " + unchecked + " of the " + total + " lines were not checked."
            : "";
        if (!outcome.tuning) {
            return total === 0
                ? "No tuning is recommended, and the files set none of these settings."
                : "No tuning is recommended, yet the files set " + total + " of these settings: none should be set.";
        }
        // What the program could not see, in its own words.
        const notes = outcome.notes.length ? " " + outcome.notes.join(" ") : "";
        if (outcome.allInPlace) {
            return (partial(outcome) ? "Every line checked is in place, but not everything was checked." : "Every line is in place.") + unseen + notes;
        }
        return toChange + " of the " + total + " recommended lines must change." + unseen + notes;
    }

    function show(outcome) {
        if (!outcome.ok) {
            const words = {
                refused: "These are not files the check takes: at most one of each of the four, known by how its name ends.",
                files: "A file could not be read.",
            };
            showFailure(outcome, words[outcome.why] || "The check could not be made.");
            return;
        }
        const table = $("check-table");
        table.querySelectorAll("tbody").forEach((body) => body.remove());
        let group = null;
        for (const result of outcome.results) {
            if (!group || group.dataset.file !== result.file) {
                group = element(
                    "tbody",
                    { "data-file": result.file },
                    element("tr", { class: "group" }, element("th", { colspan: "5", scope: "rowgroup" }, givenNames.get(result.file) || result.file))
                );
                table.append(group);
            }
            group.append(row(result, outcome.serverFile));
        }
        table.hidden = outcome.results.length === 0;
        $("check-verdict").textContent = verdict(outcome);
        const kind = !outcome.allInPlace ? "state-bad" : partial(outcome) ? "state-unknown" : "state-good";
        $("check-verdict").className = "verdict " + kind;
        $("check-status").textContent =
            "At the console, ravitol --check ends with exit status " +
            outcome.status +
            (!outcome.allInPlace
                ? " here: something must change."
                : partial(outcome)
                  ? " here: nothing to change in what it was given."
                  : " here: nothing to change.");
        $("check-failure").hidden = true;
        $("check-result").hidden = false;
        $("check-verdict").focus({ preventScroll: true });
        $("check").scrollIntoView({ block: "start" });
        RavitolStates.announce($("check-verdict").textContent);
    }

    function showFailure(outcome, words) {
        $("check-result").hidden = true;
        $("check-failure-words").textContent =
            words + (outcome.status !== undefined ? " At the console, ravitol --check ends with exit status " + outcome.status + " here." : "");
        $("check-failure-text").textContent = outcome.stderr.trim();
        $("check-failure").hidden = false;
        $("check-failure-words").focus({ preventScroll: true });
        RavitolStates.announce(words);
    }

    $("check-files").addEventListener("change", () => {
        const files = Array.from($("check-files").files);
        // Emptied, so that the same files picked again are read again.
        $("check-files").value = "";
        if (files.length) {
            run(files);
        }
    });

    return { reset, offered, run };
})();
