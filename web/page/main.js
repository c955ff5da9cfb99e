// The page's flow: a job from the inputs, run in the module, and its report
// shown in the state the outcome calls for.
/* global RavitolModule, RavitolStates, RavitolOutput, RavitolPicture, RavitolWorking, RavitolInputs, RavitolWords,
   RavitolCheck, RavitolTable */
(() => {
    "use strict";

    const $ = (id) => document.getElementById(id);
    const { inMb, size } = RavitolWords;
    // The browser reads a file whole into one buffer, of at most 2 GiB.
    const LARGEST_READ = 2 * 1024 * 1024 * 1024 - 1;
    // A report larger than this shows its progress while it is read and run.
    const SHOWN_PROGRESS = 4 * 1024 * 1024;

    let job = null;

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
    }

    // Shows a state, less the output when the run printed nothing.
    function show(state, announcement, output) {
        RavitolStates.show(state, announcement);
        $("output-part").hidden = $("output-part").hidden || output.length === 0;
    }

    function present(report) {
        const isReport = job.kind === "report";
        $("source-name").textContent = isReport ? "Report: " + report.shownName : "Figures typed in";
        const tuned = report.outcome === "advice";
        RavitolOutput.show(report.stdout, tuned ? report : null, isReport ? report.shownName : null);
        RavitolCheck.reset(job);
        if (tuned) {
            show("advice", "The settings for " + subject() + " are worked out.", report.stdout);
            RavitolPicture.draw(report);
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
            $("ds-error").textContent = "The answer " + report.refused + " was not taken: " + report.reason + ".";
            show("refused", $("ds-error").textContent, report.stdout);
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

    const subject = () => (job.kind === "report" ? "the report" : "the typed figures");

    function showFailure(title, words, text, status, output = new Uint8Array(0)) {
        $("failure-title").textContent = title;
        $("failure-words").textContent = words;
        $("failure-text").textContent = text;
        $("status-line").textContent = status;
        show("failed", title + ". " + words, output);
    }

    async function startReport(file) {
        const started = performance.now();
        job = { kind: "report", name: file.name || "report.txt", bytes: null, dsAnswer: null };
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
        job = { kind: "figures", fields, dsAnswer: null };
        runJob();
    }

    // Several reports make a table, with a row for each; one is read as ever.
    function startReports(files) {
        if (files.length > 1) {
            startTable(files);
            return;
        }
        RavitolStates.keepTable(false);
        startReport(files[0]);
    }

    async function startTable(files) {
        job = { kind: "table" };
        const current = job;
        const bytes = files.reduce((sum, file) => sum + file.size, 0);
        if (bytes > SHOWN_PROGRESS) {
            $("progress").textContent = "Reading " + files.length + " reports (" + inMb(bytes) + ")…";
            RavitolStates.show("reading", $("progress").textContent);
            await painted();
        }
        let reports;
        try {
            reports = await Promise.all(
                files.map(async (file) => ({ name: file.name, bytes: new Uint8Array(await file.arrayBuffer()) }))
            );
        } catch (error) {
            if (current === job) {
                RavitolStates.keepTable(false);
                $("source-name").textContent = files.length + " reports";
                RavitolOutput.show(new Uint8Array(0), null, null);
                showFailure("The reports could not be read", "The browser says: " + error.message, "", "");
            }
            return;
        }
        if (current !== job) {
            return;
        }
        const table = await RavitolModule.table(reports);
        const summary = RavitolTable.show(table, reports, (report) => startReport(report));
        RavitolStates.keepTable(true);
        RavitolStates.show("table", files.length + " reports in a table. " + summary);
    }

    // Files dropped: the server's files for the check of the advice shown,
    // when the program takes them as such; otherwise reports.
    async function dropped(files, onCheck) {
        if (RavitolCheck.offered() && (onCheck || (await RavitolCheck.takes(files)))) {
            RavitolCheck.run(files);
            return;
        }
        startReports(files);
    }

    function startOver() {
        job = null;
        RavitolStates.keepTable(false);
        RavitolInputs.clear();
        RavitolStates.show("ready", "Started over.");
        document.querySelector(".file-button input").focus();
    }

    RavitolInputs.wire({
        reports: startReports,
        report: (report) => {
            RavitolStates.keepTable(false);
            startReport(report);
        },
        figures: startFigures,
        dropped,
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
    $("ds-cancel").addEventListener("click", startOver);
    $("start-over").addEventListener("click", startOver);
    $("table-start-over").addEventListener("click", startOver);

    RavitolStates.show("ready", "");
    RavitolModule.ready.then((version) => {
        $("version").textContent = version;
        RavitolInputs.showReadings();
        document.body.dataset.ready = "1";
        performance.mark("ravitol-ready");
    });
})();
