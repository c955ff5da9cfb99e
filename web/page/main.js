// The page's flow: a job from the inputs, run in the module, and its report
// shown in the state the outcome calls for.
/* global RavitolModule, RavitolStates, RavitolOutput, RavitolPicture, RavitolWorking, RavitolInputs, RavitolWords,
   RavitolCheck, RavitolTable */
(() => {
    "use strict";

    const $ = (id) => document.getElementById(id);
    const { inMb, size, grouped } = RavitolWords;
    // The browser reads a file whole into one buffer, of at most 2 GiB.
    const LARGEST_READ = 2 * 1024 * 1024 * 1024 - 1;
    // A report larger than this shows its progress while it is read and run.
    const SHOWN_PROGRESS = 4 * 1024 * 1024;
    const TOO_LARGE = "too large for this page, which reads a report whole";

    let job = null;
    // Where the page stood when a report was opened from the table, to
    // return there when it is closed.
    let tableScroll = 0;
    // The report whose figures the form holds, for a what-if run on them.
    let whatIfBase = null;

    // Lets the browser paint a progress message before a long step.
    const painted = () => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve)));

    async function runJob() {
        const started = performance.now();
        const current = job;
        const report = await RavitolModule.run(current);
        if (current !== job) {
            return;
        }
        present(report);
        document.body.dataset.runMs = (performance.now() - started).toFixed(1);
        // The server's files picked with the report: checked once it has
        // its advice (after the DS question, if it asks one).
        if (current.serverFiles && current.serverFiles.length && RavitolCheck.offered()) {
            RavitolCheck.run(current.serverFiles);
        }
    }

    // Shows a state, less the output when the run printed nothing.
    function show(state, announcement, output) {
        RavitolStates.show(state, announcement);
        $("output-part").hidden = $("output-part").hidden || output.length === 0;
    }

    function present(report) {
        const isReport = job.kind === "report";
        const base = isReport ? null : job.base;
        $("source-name").textContent = isReport
            ? "Report: " + report.shownName
            : base
              ? "What if: " + base.name + " with figures typed"
              : "Figures typed in";
        const tuned = report.outcome === "advice";
        const echo = isReport ? null : { prompts: report.prompts, typed: job.fields };
        RavitolOutput.show(report.stdout, tuned ? report : null, isReport ? report.shownName : null, echo);
        RavitolCheck.reset(job);
        showWhatIf(report, base);
        // A report's figures fill the form, for a what-if on them; a report
        // without them leaves it empty, never holding the last server's.
        if (isReport) {
            whatIfBase = report.figures ? { name: report.shownName, figures: report.figures } : null;
            RavitolInputs.fill(report.figures || null);
        }
        if (tuned) {
            show("advice", "The settings for " + subject() + " are worked out.", report.stdout);
            RavitolOutput.withholdCommands(RavitolPicture.draw(report));
            RavitolWorking.explain(report);
        } else if (report.outcome === "noTuning") {
            $("no-tuning-limit").textContent = size(report.thresholds.noTuningAtMost);
            show("noTuning", "No tuning: the server has little memory.", report.stdout);
        } else if (report.outcome === "needsDsAnswer") {
            $("ds-answer").value = "";
            $("ds-error").textContent = "";
            show("question", "The report has no DS.NLM line: enter the DS footprint.", report.stdout);
        } else if (report.outcome === "inputRefused" && isReport) {
            // The answer may be put right and tried again.
            job.dsAnswer = null;
            $("ds-error").textContent =
                "The answer " + report.refused + " was not taken: " + report.reason + ". Type the digits alone, without commas or blanks.";
            show("refused", $("ds-error").textContent, report.stdout);
        } else if (report.notAReport) {
            showFailure(
                "This file is not a report",
                "The program finds it " + report.problem + ".",
                report.stderr.trim(),
                "The console program ends with exit status " + report.status + " here.",
                report.stdout
            );
        } else {
            showFailure(
                "The report could not be used",
                report.lackedFigure ? "The report has no line giving the " + report.lackedFigure + "." : "",
                report.stderr.trim(),
                "The console program ends with exit status " + report.status + " here.",
                report.stdout
            );
        }
    }

    // Typed figures that started from a report's say so, and which differ.
    function showWhatIf(report, base) {
        $("what-if").hidden = !base || !report.figures;
        if ($("what-if").hidden) {
            return;
        }
        const changed = Object.keys(base.figures).filter((key) => base.figures[key] !== report.figures[key]);
        $("what-if-words").textContent = changed.length
            ? "Figures typed, not the report's: " +
              changed
                  .map((key) => RavitolInputs.labelOf(key) + " " + grouped(base.figures[key]) + " in the report, " + grouped(report.figures[key]) + " here")
                  .join("; ") +
              "."
            : "Figures typed, the same as the report's.";
    }

    const subject = () => (job.kind === "report" ? "the report" : "the typed figures");

    function showFailure(title, words, text, status, output = new Uint8Array(0)) {
        $("failure-title").textContent = title;
        $("failure-words").textContent = words;
        $("failure-text").textContent = text;
        $("status-line").textContent = status;
        show("failed", title + ". " + words, output);
    }

    // serverFiles: the server's files picked with the report, for the check
    // of its advice.
    async function startReport(file, serverFiles = []) {
        const started = performance.now();
        job = { kind: "report", name: file.name || "report.txt", bytes: null, dsAnswer: null, serverFiles };
        const current = job;
        if (!(file instanceof Blob)) {
            current.bytes = file.bytes;
        } else {
            if (file.size > LARGEST_READ) {
                // Shown as the console shows a name, by the program itself.
                $("source-name").textContent = "Report: " + (RavitolModule.shownName(file.name) ?? "?");
                RavitolOutput.show(new Uint8Array(0), null, null);
                showFailure(
                    "The report is too large for this page",
                    "This page reads a report whole, and this one (" +
                        (file.size / 1073741824).toFixed(1) +
                        " GB" +
                        ") is more than the browser reads at once. The console program reads reports of any size.",
                    "",
                    ""
                );
                return;
            }
            if (file.size > SHOWN_PROGRESS) {
                $("progress").textContent = "Reading the report (" + inMb(file.size) + ")…";
                RavitolStates.show("reading", $("progress").textContent);
                await painted();
            }
            try {
                current.bytes = new Uint8Array(await file.arrayBuffer());
            } catch (error) {
                if (current === job) {
                    RavitolOutput.show(new Uint8Array(0), null, null);
                    showFailure("The report could not be read", "The browser says: " + error.message, "", "");
                }
                return;
            }
            if (current !== job) {
                return;
            }
            if (file.size > SHOWN_PROGRESS) {
                $("progress").textContent = "Working out the settings…";
                await painted();
            }
        }
        await runJob();
        // The time from the pick to the output painted, for the benchmark.
        await painted();
        document.body.dataset.pickMs = (performance.now() - started).toFixed(1);
    }

    function startFigures(fields) {
        RavitolStates.keepTable(false);
        job = { kind: "figures", fields, dsAnswer: null, base: whatIfBase };
        runJob();
    }

    // Files and folders ({ name, files }: a folder's own files) picked or
    // dropped, sorted as the console takes them: a report with any of its
    // server's files is its advice and their check; several reports are the
    // table (a folder's row or rows as `ravitol --table` gives them, the
    // server's files have none); the server's files alone are checked
    // against the advice shown.
    async function startPicked(items) {
        await RavitolModule.ready;
        const folders = items.filter((item) => item.files);
        const loose = items.filter((item) => !item.files);
        const isServerFile = (file) => RavitolModule.fileKind(file.name) !== "";
        const serverFiles = loose.concat(...folders.map((folder) => folder.files)).filter(isServerFile);
        const reports = loose
            .filter((file) => !isServerFile(file))
            .concat(...folders.map((folder) => folder.files.filter((file) => RavitolModule.reportInFolder(file.name))));
        if (reports.length === 1) {
            RavitolStates.keepTable(false);
            startReport(reports[0], serverFiles);
        } else if (reports.length > 1 || folders.length) {
            startTable(items.filter((item) => item.files || !isServerFile(item)));
        } else if (RavitolCheck.offered()) {
            RavitolCheck.run(serverFiles);
        } else {
            job = null;
            RavitolStates.keepTable(false);
            $("source-name").textContent = serverFiles.map((file) => file.name).join(", ");
            RavitolOutput.show(new Uint8Array(0), null, null);
            showFailure(
                "No report among these files",
                "These are the server's own files, which are checked against the advice for its report. Pick or drop them together with the report (segstats.txt), or once its advice is shown.",
                "",
                ""
            );
        }
    }

    // A report that cannot be read is its own row, with why, as a file the
    // console cannot open is; the others stand.
    async function readReport(file) {
        if (file.size > LARGEST_READ) {
            return { name: file.name, bytes: null, why: TOO_LARGE, file };
        }
        try {
            return { name: file.name, bytes: new Uint8Array(await file.arrayBuffer()), file };
        } catch (error) {
            return { name: file.name, bytes: null, why: error.message, file };
        }
    }

    // items: reports, and folders ({ name, files }) of them.
    async function startTable(items) {
        job = { kind: "table" };
        const current = job;
        const files = items.flatMap((item) => item.files || [item]);
        // A file too large to read is not read, and takes no time.
        const bytes = files.reduce((sum, file) => sum + (file.size > LARGEST_READ ? 0 : file.size), 0);
        if (bytes > SHOWN_PROGRESS) {
            $("progress").textContent = "Reading " + files.length + " files (" + inMb(bytes) + ")…";
            RavitolStates.show("reading", $("progress").textContent);
            await painted();
        }
        // Of a folder, only the files the table opens are read.
        const given = await Promise.all(
            items.map(async (item) =>
                item.files
                    ? {
                          name: item.name,
                          files: await Promise.all(
                              item.files.map((file) =>
                                  RavitolModule.reportInFolder(file.name) ? readReport(file) : { name: file.name, bytes: null, why: "" }
                              )
                          ),
                      }
                    : readReport(item)
            )
        );
        if (current !== job) {
            return;
        }
        const table = await RavitolModule.table(given);
        // Each row's report, found by the name the row gives it, in the
        // order the table opened them.
        const byName = new Map();
        for (const item of given) {
            const reports = item.files ? item.files.map((file) => [(item.name.endsWith("/") ? item.name : item.name + "/") + file.name, file]) : [[item.name, item]];
            for (const [name, report] of reports) {
                byName.set(name, (byName.get(name) || []).concat([report]));
            }
        }
        const reportFor = (name) => (byName.get(name) || []).shift() || null;
        const summary = RavitolTable.show(table, reportFor, openFromTable);
        RavitolStates.keepTable(true);
        RavitolStates.show("table", $("table-title").textContent + " in a table. " + summary);
    }

    // A report opened from the table: the table stays above it, and closing
    // the report returns to the table as it was.
    function openFromTable(report) {
        if (!report) {
            return;
        }
        tableScroll = window.scrollY;
        RavitolStates.keepTable(true);
        startReport(report.bytes ? report : report.file);
    }

    function backToTable() {
        job = null;
        RavitolStates.show("table", "Back to the table.");
        window.scrollTo(0, tableScroll);
        RavitolTable.focusSelected();
    }

    // Files (or folders) dropped on the check: the server's files, whatever
    // their names (the check says which it takes); anywhere else, as picked.
    function dropped(items, onCheck) {
        if (onCheck && RavitolCheck.offered()) {
            RavitolCheck.run(items.flatMap((item) => item.files || [item]));
            return;
        }
        startPicked(items);
    }

    function startOver() {
        job = null;
        whatIfBase = null;
        RavitolStates.keepTable(false);
        RavitolInputs.clear();
        RavitolStates.show("ready", "Started over.");
        document.querySelector(".file-button input").focus();
    }

    // A report's own Start over or Cancel: back to the table it was opened
    // from, or a fresh start.
    const closeReport = () => (RavitolStates.tableKept() ? backToTable() : startOver());

    RavitolInputs.wire({
        reports: startPicked,
        report: (report) => {
            RavitolStates.keepTable(false);
            startReport(report);
        },
        figures: startFigures,
        dropped,
        // What a drop does where the page stands.
        dropWords: () =>
            RavitolCheck.offered()
                ? "Drop the server's files to check them against this advice, or reports to read"
                : $("drop-words").dataset.words,
    });
    $("ds-question").addEventListener("submit", (event) => {
        event.preventDefault();
        const answer = $("ds-answer").value;
        if (answer.trim() === "") {
            $("ds-error").textContent = "Type the DS footprint in bytes, for example 97185792, then Go on.";
            RavitolStates.show("refused", $("ds-error").textContent);
            return;
        }
        job.dsAnswer = answer;
        runJob();
    });
    $("ds-cancel").addEventListener("click", closeReport);
    $("start-over").addEventListener("click", closeReport);
    $("table-start-over").addEventListener("click", startOver);

    // Served from a web server, the page can be installed as an app and
    // works offline after its first visit; from a file it is as ever, since
    // a file's page can have neither.
    if (location.protocol === "https:" || location.protocol === "http:") {
        const manifest = document.createElement("link");
        manifest.rel = "manifest";
        manifest.href = "manifest.webmanifest";
        document.head.append(manifest);
        if ("serviceWorker" in navigator) {
            navigator.serviceWorker.register("sw.js").catch(() => {});
        }
    }

    RavitolStates.show("ready", "");
    RavitolModule.ready.then((version) => {
        $("version").textContent = version;
        RavitolInputs.showReadings();
        document.body.dataset.ready = "1";
        performance.mark("ravitol-ready");
    });
})();
