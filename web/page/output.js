// The program's output as the console shows it, the blocks to copy marked
// in it, and its buttons: copy each block, and download the exact bytes.
/* exported RavitolOutput */
const RavitolOutput = (() => {
    "use strict";

    const $ = (id) => document.getElementById(id);
    const latin1 = new TextDecoder("latin1");
    const encoder = new TextEncoder();
    // Most file systems take names of up to 255 bytes.
    const NAME_BYTES = 255;
    const SUFFIX = "-ravitol.txt";
    let bytes = new Uint8Array(0);
    let downloadName = "";

    function mark(text, className) {
        const span = document.createElement("span");
        span.className = className;
        span.textContent = text;
        return span;
    }

    // The first line of a run on typed figures holds the five prompts run
    // together, as a file of the output does; a terminal shows each with its
    // answer after it, and so does the page, the answer marked as typed.
    function echoed(line, echo, end) {
        const pieces = [];
        let at = 0;
        echo.prompts.forEach((prompt, i) => {
            if (line.startsWith(prompt, at)) {
                const last = i === echo.prompts.length - 1;
                pieces.push(prompt, mark(echo.typed[i] || "", "typed"), last ? end : mark("\n", "echo-break"));
                at += prompt.length;
            }
        });
        return at === line.length ? pieces.filter((piece) => piece !== "") : null;
    }

    // advice: the module's report of a run that gave advice (its copy
    // blocks and where each stands in the output), or null. echo: for typed
    // figures, the prompts and what was typed at each.
    function show(output, advice, name, echo = null) {
        bytes = output;
        downloadName = fileName(name);
        const pre = $("output");
        pre.replaceChildren();
        const blocks = advice ? advice.blocks : null;
        const places = new Map((advice ? advice.copyPlaces : []).map((place) => [place.line, place]));
        const option = blocks && blocks.serverOption.length ? blocks.serverOption[0] : null;
        const lines = latin1.decode(output).split("\r\n");
        lines.forEach((line, index) => {
            const end = index < lines.length - 1 ? "\n" : "";
            const place = places.get(index);
            const withAnswers = index === 0 && echo ? echoed(line, echo, end) : null;
            if (withAnswers) {
                pre.append(...withAnswers);
            } else if (place) {
                const to = place.column + place.length;
                // The option is kept on one line, never broken at its hyphen.
                const marked = mark(line.slice(place.column, to), place.block === "serverOption" ? "mark option" : "mark");
                pre.append(...[line.slice(0, place.column), marked, line.slice(to) + end].filter((piece) => piece !== ""));
            } else {
                pre.append(line + end);
            }
        });
        if (blocks) {
            const asLines = (block) => block.map((line) => line + "\r\n").join("");
            $("copy-set").dataset.text = asLines(blocks.consoleCommands);
            $("copy-ini").dataset.text = asLines(blocks.ndsdbIni);
            $("copy-option").dataset.text = option || "";
        }
    }

    // REPORT-ravitol.txt, the report's name cut short enough for a file
    // system, on a character boundary.
    function fileName(name) {
        if (name === null) {
            return "ravitol-figures.txt";
        }
        const dot = name.lastIndexOf(".");
        let base = dot > 0 ? name.slice(0, dot) : name;
        while (encoder.encode(base + SUFFIX).length > NAME_BYTES) {
            base = Array.from(base).slice(0, -1).join("");
        }
        return base + SUFFIX;
    }

    // The SET commands of figures that leave no file cache are not offered
    // for copying as if they were sound; the reason is beside the picture.
    function withholdCommands(withheld) {
        const button = $("copy-set");
        button.setAttribute("aria-disabled", withheld ? "true" : "false");
        if (withheld) {
            button.setAttribute("aria-describedby", "memory-overflow");
        } else {
            button.removeAttribute("aria-describedby");
        }
    }

    async function copy(button) {
        if (button.getAttribute("aria-disabled") === "true") {
            return;
        }
        const text = button.dataset.text || "";
        try {
            await navigator.clipboard.writeText(text);
        } catch {
            const area = document.createElement("textarea");
            area.className = "offscreen";
            area.value = text;
            document.body.append(area);
            area.select();
            document.execCommand("copy");
            area.remove();
        }
        const label = button.textContent;
        button.textContent = "Copied";
        setTimeout(() => (button.textContent = label), 1200);
    }

    function download() {
        const link = document.createElement("a");
        link.href = URL.createObjectURL(new Blob([bytes], { type: "text/plain" }));
        link.download = downloadName;
        link.click();
        setTimeout(() => URL.revokeObjectURL(link.href), 1000);
    }

    for (const id of ["copy-set", "copy-ini", "copy-option"]) {
        $(id).addEventListener("click", (event) => copy(event.currentTarget));
    }
    $("download").addEventListener("click", download);

    return { show, withholdCommands };
})();
