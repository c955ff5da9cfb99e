// The page's states: which parts of the result each one shows, what a
// screen reader hears, and where the keyboard focus goes. A new part of the
// page adds its state here, listing the parts it shows.
/* exported RavitolStates */
const RavitolStates = (() => {
    "use strict";

    const $ = (id) => document.getElementById(id);

    // The parts of #result, each shown only in the states that list it.
    const PARTS = ["ds-question", "failure", "no-tuning", "settings", "output-part", "copy-bar", "working", "download"];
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
        noTuning: { result: true, parts: ["no-tuning", "output-part", "download"], focus: "source-name" },
        // The settings, their picture and their working.
        advice: {
            result: true,
            parts: ["settings", "output-part", "copy-bar", "working", "download"],
            focus: "source-name",
        },
    };

    // Shows a state: its parts, the message for a screen reader, and the
    // focus on what to read or answer next.
    function show(state, announcement) {
        const { result, parts, focus } = STATES[state];
        $("result").hidden = !result;
        $("progress").hidden = state !== "reading";
        for (const part of PARTS) {
            $(part).hidden = !parts.includes(part);
        }
        // Emptied first, so that the same words said again are heard again.
        $("announce").textContent = "";
        if (announcement) {
            setTimeout(() => ($("announce").textContent = announcement), 50);
        }
        if (focus) {
            $(focus).focus({ preventScroll: true });
            $("result").scrollIntoView({ block: "start" });
        }
        document.body.dataset.state = state;
    }

    return { show };
})();
