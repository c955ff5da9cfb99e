// The page's states: which parts of the result each one shows, what a
// screen reader hears, and where the keyboard focus goes. A new part of the
// page adds its state here, listing the parts it shows.
/* exported RavitolStates */
const RavitolStates = (() => {
    "use strict";

    const $ = (id) => document.getElementById(id);

    // The parts of #result, each shown only in the states that list it.
    const PARTS = ["ds-question", "failure", "no-tuning", "settings", "output-part", "copy-bar", "check", "working", "download"];
    const STATES = {
        // Nothing picked yet, or started over.
        ready: { result: false, parts: [] },
        // A large report being read or run.
        reading: { result: false, parts: [] },
        // The report has no DS.NLM line: the page asks for the footprint.
        question: { result: true, parts: ["ds-question", "output-part"], focus: "ds-answer" },
        // An answer the program would not take: asked again, with why.
        refused: { result: true, parts: ["ds-question", "output-part"], focus: "ds-answer" },
        // The run ended without advice: a figure missing, a file too large.
        failed: { result: true, parts: ["failure", "output-part", "download"], focus: "failure-title" },
        // The machine is too small to tune.
        noTuning: { result: true, parts: ["no-tuning", "output-part", "check", "download"], focus: "source-name" },
        // The settings, their picture and their working.
        advice: {
            result: true,
            parts: ["settings", "output-part", "copy-bar", "check", "working", "download"],
            focus: "source-name",
        },
        // Several reports: their table, above the result of the one chosen.
        table: { result: false, parts: [], focus: "table-title", scroll: "table-part" },
    };
    // Whether the table of several reports stays above the result.
    let tableKept = false;

    // Shows a state: its parts, the message for a screen reader, and the
    // focus on what to read or answer next.
    function show(state, announcement) {
        const { result, parts, focus, scroll } = STATES[state];
        $("result").hidden = !result;
        $("table-part").hidden = !tableKept || state === "ready";
        document.body.classList.toggle("with-table", !$("table-part").hidden);
        $("progress").hidden = state !== "reading";
        for (const part of PARTS) {
            $(part).hidden = !parts.includes(part);
        }
        announce(announcement);
        if (focus) {
            $(focus).focus({ preventScroll: true });
            $(scroll || "result").scrollIntoView({ block: "start" });
        }
        // A report opened from the table closes back to it.
        $("start-over").textContent = tableKept ? "Back to the table" : "Start over";
        document.body.dataset.state = state;
    }

    // Says the words to a screen reader. Emptied first, so that the same
    // words said again are heard again.
    function announce(words) {
        $("announce").textContent = "";
        if (words) {
            setTimeout(() => ($("announce").textContent = words), 50);
        }
    }

    // Keeps the table of several reports shown (or not) in the states to come.
    const keepTable = (kept) => (tableKept = kept);
    const isTableKept = () => tableKept;

    return { show, announce, keepTable, tableKept: isTableKept };
})();
