// Running the module: the page's one door to the program. A job is a report
// (its name and bytes, and the DS answer once given) or the five typed
// fields; the module says what the run came to (see ravitolJob in
// module.cpp) and the page shows that, working nothing out again.
/* global createRavitol, ravitolRunner, ravitolBytesReader */
/* exported RavitolModule */
const RavitolModule = (() => {
    "use strict";

    const encoder = new TextEncoder();
    const decoder = new TextDecoder();
    const lines = (texts) => encoder.encode(texts.map((text) => text + "\r\n").join(""));
    const sameBytes = (a, b) => a.length === b.length && a.every((byte, i) => byte === b[i]);
    let runner = null;

    // The inputs of one run, made afresh each time since a reader is used
    // up by the run that reads it.
    // serverFiles: the server's files by name, for a check of the job's
    // advice.
    function sourceFor(job, serverFiles = new Map()) {
        let stdin = new Uint8Array(0);
        if (job.kind === "figures") {
            stdin = lines(job.fields);
        } else if (job.dsAnswer !== null) {
            stdin = lines([job.dsAnswer]);
        }
        const nameBytes = encoder.encode(job.name || "");
        const isReport = (bytes) => job.kind === "report" && sameBytes(bytes, nameBytes);
        const serverFile = (bytes) => serverFiles.get(decoder.decode(bytes));
        return {
            openFile: (bytes) => {
                if (isReport(bytes)) {
                    return ravitolBytesReader(job.bytes);
                }
                return serverFile(bytes) ? ravitolBytesReader(serverFile(bytes)) : "notFound";
            },
            exists: (bytes) => isReport(bytes) || serverFile(bytes) !== undefined,
            stdin: ravitolBytesReader(stdin),
        };
    }

    // The module compiles as it loads, from the bytes inside the script: a
    // page from file:// may fetch nothing, not even its own data: URL.
    const ready = createRavitol().ready.then((instance) => {
        runner = ravitolRunner(instance);
        // One job on typed figures while the page waits for a report, so
        // that the browser has compiled the code a report's run needs.
        runner.job(true, "", false, sourceFor({ kind: "figures", fields: Array(5).fill("4294967295") }));
        const version = runner.run(["--version"], { openFile: () => "notFound", exists: () => false });
        return new TextDecoder().decode(version.stdout).trim();
    });

    return {
        // Resolves to the program's version line once the module is ready.
        ready,
        // Runs one job: the module's report of it, with its output bytes.
        run: async (job) => {
            await ready;
            return runner.job(job.kind === "figures", job.name || "", job.dsAnswer !== null, sourceFor(job));
        },
        // Compares the server's files ({ name, bytes }; bytes null to ask
        // only whether the program takes them as such) with the job's
        // advice: the module's comparison (see ravitolCheck in
        // module_check.cpp), with the messages the run gave.
        check: async (job, files) => {
            await ready;
            const served = new Map(files.filter((file) => file.bytes).map((file) => [file.name, file.bytes]));
            return runner.check(
                job.kind === "figures",
                job.name || "",
                files.map((file) => file.name),
                sourceFor(job, served)
            );
        },
        // The corrections of `ravitol --diff` for the same files: see
        // ravitolDiff in module_diff.cpp.
        diff: async (job, files) => {
            await ready;
            const served = new Map(files.map((file) => [file.name, file.bytes]));
            return runner.diff(job.kind === "figures", job.name || "", files.map((file) => file.name), sourceFor(job, served));
        },
        // The CSV `ravitol --table` writes for these reports ({ name, bytes }).
        table: async (reports) => {
            await ready;
            return runner.table(reports);
        },
        // Whether the table takes a file of a folder as a report, or null
        // while the module loads.
        reportInFolder: (name) => (runner ? runner.reportInFolder(name) : null),
        // The kind of server file a name is, as the check knows it ("" for
        // none), or null while the module loads.
        fileKind: (name) => (runner ? runner.fileKind(name) : null),
        // Whether a typed figure is its digits alone, or null while the
        // module loads.
        plainFigure: (text) => (runner ? runner.plainFigure(text) : null),
        // A name as the console shows it, or null while the module loads.
        shownName: (name) => (runner ? runner.shownName(name) : null),
        // The figures the program reads from the typed fields, or null while
        // the module loads.
        readFigures: (fields) => (runner ? runner.readFigures(ravitolBytesReader(lines(fields))) : null),
    };
})();
