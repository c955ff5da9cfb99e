// The page: takes a report or five figures, runs the console program on them
// in the module, and shows its output with a picture of the memory and the
// working behind each setting. Nothing is sent anywhere.
/* global createRavitol, ravitolRunner, ravitolBytesReader */
(function () {
    "use strict";

    const encoder = new TextEncoder();
    const utf8 = new TextDecoder();
    const latin1 = new TextDecoder("latin1");
    // The module compiles as it loads, from the bytes inside the script: a
    // page from file:// may fetch nothing, not even its own data: URL.
    const runnerReady = createRavitol().ready.then((instance) => {
        const runner = ravitolRunner(instance);
        // One run on typed figures while the page waits for a report, so
        // that the browser has compiled the code a report's run needs.
        const figures = encoder.encode("4294967295\r\n".repeat(5));
        runner.run(["/i"], { stdin: ravitolBytesReader(figures), write: () => {} });
        return runner;
    });
    const $ = (id) => document.getElementById(id);

    // What is being run: a report (its name and bytes) or the typed figures,
    // and the DS footprint once the page has asked for it.
    let job = null;
    let lastOutput = null;

    // Grouped by hand: the first toLocaleString loads the locale data, which
    // costs more than the whole run.
    const grouped = (n) => String(n).replace(/\B(?=(\d{3})+(?!\d))/g, ",");
    const inMb = (n) => {
        const mb = n / 1048576;
        return (mb >= 100 ? mb.toFixed(0) : mb.toFixed(1)).replace(/\.0$/, "") + " MB";
    };

    function element(tag, attributes, ...children) {
        const made = document.createElement(tag);
        for (const [name, value] of Object.entries(attributes || {})) {
            made.setAttribute(name, value);
        }
        made.append(...children);
        return made;
    }

    const SVG = "http://www.w3.org/2000/svg";
    function svgElement(tag, attributes, ...children) {
        const made = document.createElementNS(SVG, tag);
        for (const [name, value] of Object.entries(attributes || {})) {
            made.setAttribute(name, value);
        }
        made.append(...children);
        return made;
    }

    // The inputs of one run, made afresh each time since a reader is used
    // up by the run that reads it.
    function sourceFor(currentJob) {
        let stdin = "";
        if (currentJob.kind === "figures") {
            stdin = currentJob.fields.map((field) => field + "\r\n").join("");
        } else if (currentJob.dsAnswer !== null) {
            stdin = currentJob.dsAnswer + "\r\n";
        }
        const isReport = (nameBytes) =>
            currentJob.kind === "report" && utf8.decode(nameBytes) === currentJob.name;
        return {
            openFile: (nameBytes) =>
                isReport(nameBytes) ? ravitolBytesReader(currentJob.bytes) : "notFound",
            exists: isReport,
            stdin: ravitolBytesReader(encoder.encode(stdin)),
        };
    }

    // The module sees the report under a plain name: one that the console
    // would take for a switch, or would cut short, is replaced.
    function nameForModule(name) {
        return /^[-/]/.test(name) || encoder.encode(name).length > 200 ? "segstats.txt" : name;
    }

    async function runJob() {
        const runner = await runnerReady;
        const started = performance.now();
        const args = job.kind === "figures" ? ["/i"] : [job.name];
        const result = runner.run(args, sourceFor(job));
        let figures = { ok: 0 };
        if (result.status === 0) {
            figures = runner.figures(job.kind === "figures", job.name || "", sourceFor(job));
        }
        show(result, figures);
        document.body.dataset.runMs = (performance.now() - started).toFixed(1);
    }

    // Shows a run: the console's bytes, and either the settings' picture and
    // working, the DS question, or what went wrong.
    function show(result, figures) {
        const text = latin1.decode(result.stdout);
        lastOutput = result.stdout;
        $("result").hidden = false;
        $("status-line").textContent =
            result.status === 0 ? "" : "The program ended with exit status " + result.status + ".";
        renderOutput(text);

        const askDs =
            job.kind === "report" && result.status === 217 && result.stdinEnded && job.dsAnswer === null;
        $("ds-question").hidden = !askDs;
        if (askDs) {
            $("ds-error").textContent = "";
            $("ds-answer").value = "";
            $("ds-answer").focus();
        }

        const failed = result.status !== 0 && !askDs;
        const error = result.stderr.trim().replace(/^ravitol: /gm, "");
        // A rejected DS answer is shown at the question, to be put right.
        const badDsAnswer = failed && job.kind === "report" && job.dsAnswer !== null;
        $("failure").hidden = !failed || badDsAnswer;
        if (badDsAnswer) {
            $("ds-question").hidden = false;
            $("ds-error").textContent = error + " (exit status " + result.status + ")";
        } else if (failed) {
            $("failure-title").textContent =
                result.status === 1 ? "The report could not be used" : "The input was not accepted";
            const lacking = /\(([^)]+)\)$/.exec(error);
            $("failure-words").textContent =
                result.status === 1 && lacking ? "The report has no line giving the " + lacking[1] + "." : "";
            $("failure-text").textContent = error;
        }

        const tuned = result.status === 0 && blocksOf(text).set.length > 0;
        $("no-tuning").hidden = !(result.status === 0 && !tuned);
        $("settings").hidden = !tuned || !figures.ok;
        $("working").hidden = !tuned || !figures.ok;
        $("copy-bar").hidden = !tuned;
        if (tuned && figures.ok) {
            drawMemory(figures);
            explain(figures);
        }
        $("download").hidden = askDs || result.stdout.length === 0;
        document.body.dataset.state = askDs ? "ds-question" : failed ? "failed" : "done";
        $("result").scrollIntoView({ block: "start" });
    }

    // The three parts an administrator copies, found in the console's text.
    function blocksOf(text) {
        const lines = text.split("\r\n");
        const set = lines.filter((line) => /^set /.test(line));
        const ini = [];
        const iniStart = lines.findIndex((line) => /ndsdb\.ini/.test(line));
        if (iniStart >= 0) {
            for (let i = iniStart + 2; i < lines.length && lines[i] !== ""; ++i) {
                ini.push(lines[i]);
            }
        }
        const option = /"(-u\d+)"/.exec(text);
        return { set, ini, option: option ? [option[1]] : [] };
    }

    // The output as the console shows it, each copyable block marked.
    function renderOutput(text) {
        const output = $("output");
        output.replaceChildren();
        const blocks = blocksOf(text);
        const marked = new Set([...blocks.set, ...blocks.ini]);
        const lines = text.split("\r\n");
        lines.forEach((line, index) => {
            const end = index < lines.length - 1 ? "\n" : "";
            const isOption = blocks.option.length && line.includes('"' + blocks.option[0] + '"');
            if (marked.has(line) || isOption) {
                output.append(element("span", { class: "mark" }, line + end));
            } else {
                output.append(line + end);
            }
        });
        for (const [name, block] of Object.entries(blocks)) {
            $("copy-" + name).dataset.text = block.join("\r\n") + (name === "option" ? "" : "\r\n");
        }
    }

    // The physical memory as one bar, divided as the calculation divides it.
    function drawMemory(f) {
        const width = 1000;
        const parts = [
            { key: "kept", label: "Kept back (a tenth)", bytes: f.keptBack },
            { key: "nlm", label: "NLM footprint", bytes: f.nlmFootprint },
        ];
        if (f.uasCounted) {
            parts.push({ key: "uas", label: "User address space", bytes: f.uas });
        }
        parts.push({ key: "cache", label: "File cache maximum", bytes: f.fileCacheMax });
        const used = parts.reduce((sum, part) => sum + part.bytes, 0);
        if (used < f.physMemory) {
            parts.push({ key: "rest", label: "Left over", bytes: f.physMemory - used });
        }
        const svg = $("memory");
        svg.replaceChildren();
        svg.setAttribute("viewBox", "0 0 " + width + " 64");
        const legend = $("legend");
        legend.replaceChildren();
        let at = 0;
        for (const part of parts) {
            const left = Math.min(at, width);
            const right = Math.min(at + (part.bytes / f.physMemory) * width, width);
            at += (part.bytes / f.physMemory) * width;
            const hover = part.label + ": " + grouped(part.bytes) + " bytes";
            const rect = svgElement(
                "rect",
                {
                    x: left.toFixed(3),
                    y: 0,
                    width: (right - left).toFixed(3),
                    height: 64,
                    class: "part part-" + part.key,
                    "data-bytes": part.bytes,
                },
                svgElement("title", {}, hover)
            );
            svg.append(rect);
            if (right - left > 90) {
                svg.append(
                    svgElement(
                        "text",
                        { x: ((left + right) / 2).toFixed(1), y: 38, class: "part-label" },
                        inMb(part.bytes)
                    )
                );
            }
            legend.append(
                element(
                    "li",
                    { title: hover },
                    element("span", { class: "swatch part-" + part.key }),
                    element("span", { class: "legend-name" }, part.label),
                    element("span", { class: "legend-size" }, inMb(part.bytes))
                )
            );
        }
        $("memory-total").textContent =
            "Physical memory: " + inMb(f.physMemory) + " (" + grouped(f.physMemory) + " bytes)";
        $("memory-overflow").hidden = used <= f.physMemory;
    }

    // The working behind each setting, in words, with the figures filled in.
    function explain(f) {
        const list = $("explanation");
        list.replaceChildren();
        const n = (value) => element("span", { class: "num", title: grouped(value) + " bytes" }, grouped(value));
        const step = (...parts) => element("p", {}, ...parts);
        const note = (text) => element("p", { class: "applied" }, text);
        const uasWords = () =>
            f.uasCounted
                ? [" − user address space ", n(f.uas), ", taken off as the server has 3250 MB or more"]
                : [" (the user address space is not counted below 3250 MB)"];
        const item = (title, setting, ...body) =>
            list.append(element("li", {}, element("h3", {}, title, element("code", {}, setting)), ...body));

        item(
            "Memory to share out",
            "",
            step(
                "A tenth of the physical memory is kept back for the server itself: ",
                n(f.physMemory),
                " ÷ 10 = ",
                n(f.keptBack),
                " (rounded down), leaving ",
                n(f.usable),
                " bytes."
            )
        );
        const cacheBody = [
            step(
                "What is left once the modules are loaded: ",
                n(f.usable),
                " − NLM footprint ",
                n(f.nlmFootprint),
                ...uasWords(),
                ". That gives ",
                n(f.cacheBytes),
                " bytes."
            ),
        ];
        if (f.cacheBytes < 0) {
            cacheBody.push(note("Floor: the modules take more than is left, so the cache gets nothing (0)."));
        }
        cacheBody.push(
            step(
                "Rounded down to a whole number of ",
                n(f.cacheStep),
                "-byte (4 MB) steps: ",
                n(f.fileCacheMax),
                "."
            )
        );
        if (f.cacheBytes >= 0 && f.cacheBytes !== f.fileCacheMax) {
            cacheBody.push(note("Rounding: " + grouped(f.cacheBytes - f.fileCacheMax) + " bytes dropped."));
        }
        item("File cache maximum size", "set file cache maximum size=" + f.fileCacheMax, ...cacheBody);

        const poolBody = [
            step(
                "The same, measured from the NLM high water mark: ",
                n(f.usable),
                " − NLM high water mark ",
                n(f.nlmHighWater),
                ...uasWords(),
                ". That gives ",
                n(f.poolBytes),
                " bytes, or ",
                n(f.poolPages),
                " pages of ",
                n(f.pageBytes),
                " bytes (rounded down)."
            ),
        ];
        if (f.poolBytes < 0) {
            poolBody.push(note("Floor: the high water mark takes more than is left, so no pages (0)."));
        }
        if (f.poolPages > f.maxMinPages) {
            poolBody.push(note("Cap: at most " + grouped(f.maxMinPages) + " pages."));
        }
        item("FS cache pool minimum pages", "set fs cache pool minimum pages=" + f.minPages, ...poolBody);

        const floorBody = (value) =>
            value === f.pagesFloor && f.minPages < f.pagesFloor
                ? note("Floor: never fewer than " + grouped(f.pagesFloor) + " pages (2 GB).")
                : note("The minimum pages, being above the floor of " + grouped(f.pagesFloor) + ".");
        item(
            "FS cache pool desired and lots of pages",
            "set fs cache pool desired pages=" + f.desiredPages,
            step("The larger of the minimum pages, ", n(f.minPages), ", and ", n(f.pagesFloor), "."),
            floorBody(f.desiredPages)
        );

        const dsBody = [];
        if (f.dsRoundedFrom !== f.dsFootprint) {
            dsBody.push(
                note(
                    "Cap: the DS footprint " +
                        grouped(f.dsFootprint) +
                        " is taken as " +
                        grouped(f.dsRoundedFrom) +
                        ", so the cache is at most 768 MB."
                )
            );
        }
        dsBody.push(
            step(
                "The DS footprint ",
                n(f.dsRoundedFrom),
                " rounded up to the next multiple of ",
                n(f.dsStep),
                " (16 MB) strictly above it: ",
                n(f.dsCache),
                "."
            )
        );
        item("DS cache in ndsdb.ini", "cache=" + f.dsCache, ...dsBody);
        item(
            "User address space on the server line",
            "-u" + f.uas,
            step("The user address space as the report or the form gave it: ", n(f.uas), " bytes.")
        );
    }

    function startReport(name, bytes) {
        job = { kind: "report", name: nameForModule(name), shownName: name, bytes, dsAnswer: null };
        $("source-name").textContent = "Report: " + name;
        return runJob();
    }

    async function pickFile(file) {
        if (!file) {
            return;
        }
        const started = performance.now();
        // The page reads the report whole, then the module reads it through
        // the platform layer in blocks as it would a file on disk.
        const bytes = new Uint8Array(await file.arrayBuffer());
        await startReport(file.name, bytes);
        // The time from the pick to the output painted, for the benchmark.
        await new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve)));
        document.body.dataset.pickMs = (performance.now() - started).toFixed(1);
    }

    function downloadName() {
        if (!job || job.kind === "figures") {
            return "ravitol-figures.txt";
        }
        return job.shownName.replace(/\.[^.]*$/, "") + "-ravitol.txt";
    }

    async function copy(button) {
        const text = button.dataset.text || "";
        try {
            await navigator.clipboard.writeText(text);
        } catch {
            const area = element("textarea", { class: "offscreen" });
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

    function wire() {
        $("file").addEventListener("change", (event) => pickFile(event.target.files[0]));
        $("paste-run").addEventListener("click", () =>
            startReport("pasted.txt", encoder.encode($("paste").value))
        );
        $("figures-form").addEventListener("submit", (event) => {
            event.preventDefault();
            const fields = Array.from(document.querySelectorAll("#figures-form input"), (input) => input.value);
            job = { kind: "figures", fields, dsAnswer: null };
            $("source-name").textContent = "Figures typed in";
            runJob();
        });
        $("ds-question").addEventListener("submit", (event) => {
            event.preventDefault();
            job.dsAnswer = $("ds-answer").value;
            runJob().then(() => {
                // An invalid answer may be corrected and tried again.
                if (document.body.dataset.state === "failed") {
                    job.dsAnswer = null;
                    document.body.dataset.state = "ds-invalid";
                }
            });
        });
        for (const name of ["set", "ini", "option"]) {
            $("copy-" + name).addEventListener("click", (event) => copy(event.currentTarget));
        }
        $("download").addEventListener("click", () => {
            const link = element("a", {
                href: URL.createObjectURL(new Blob([lastOutput], { type: "text/plain" })),
                download: downloadName(),
            });
            link.click();
            setTimeout(() => URL.revokeObjectURL(link.href), 1000);
        });

        // A report dropped anywhere on the page is taken as picked.
        let depth = 0;
        document.addEventListener("dragenter", (event) => {
            event.preventDefault();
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
        document.addEventListener("drop", (event) => {
            event.preventDefault();
            depth = 0;
            document.body.classList.remove("dragging");
            pickFile(event.dataTransfer.files[0]);
        });
    }

    wire();
    runnerReady.then(() => {
        document.body.dataset.ready = "1";
        performance.mark("ravitol-ready");
    });
})();
