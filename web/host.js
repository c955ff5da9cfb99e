// Runs the module on arguments, standard input and files that its caller
// supplies: the same code serves the page and the node runner.
/* exported ravitolRunner */
"use strict";

// instance: what createRavitol() resolved to. A source supplies the inputs:
//   openFile(nameBytes) -> a reader, or why the file cannot be opened:
//                          "notFound", "isDirectory" or a reason in words
//   exists(nameBytes)   -> whether there is anything of that name
//   list(nameBytes) (optional) -> null when it is not a folder, the names
//                          (bytes) of the folder's files, or why it cannot
//                          be listed
//   stdin               -> a reader for standard input, or null for none
//   write(stream, bytes) (optional) -> takes output as it comes; without it
//                          the output is collected and returned
// A reader has read(size) -> Uint8Array of at most size bytes (empty at the
// end) and an optional close().
function ravitolRunner(instance) {
    const encoder = new TextEncoder();

    function withHost(source, mute, body) {
        const readers = new Map();
        const out = [];
        const err = [];
        let nextHandle = 1;
        let stdinEnded = false;
        readers.set(0, source.stdin || { read: () => new Uint8Array(0) });
        instance.ravitolHost = {
            open(nameBytes) {
                const opened = source.openFile(nameBytes);
                if (typeof opened === "string") {
                    return opened;
                }
                readers.set(nextHandle, opened);
                return nextHandle++;
            },
            exists(nameBytes) {
                return source.exists(nameBytes);
            },
            list(nameBytes) {
                return source.list ? source.list(nameBytes) : null;
            },
            read(handle, size) {
                const bytes = readers.get(handle).read(size);
                if (handle === 0 && bytes.length === 0) {
                    stdinEnded = true;
                }
                return bytes;
            },
            close(handle) {
                const reader = readers.get(handle);
                readers.delete(handle);
                if (reader && reader.close) {
                    reader.close();
                }
            },
            write(stream, bytes) {
                if (mute) {
                    return;
                }
                if (source.write) {
                    source.write(stream, bytes);
                } else {
                    (stream === 1 ? out : err).push(bytes);
                }
            },
        };
        try {
            const result = body();
            return { result, out, err, stdinEnded };
        } finally {
            instance.ravitolHost = null;
            for (const handle of readers.keys()) {
                if (handle !== 0) {
                    const reader = readers.get(handle);
                    if (reader.close) {
                        reader.close();
                    }
                }
            }
        }
    }

    // Copies bytes into the module's memory for the length of one call.
    function withBytes(bytes, body) {
        const address = instance._malloc(Math.max(bytes.length, 1));
        instance.HEAPU8.set(bytes, address);
        try {
            return body(address, bytes.length);
        } finally {
            instance._free(address);
        }
    }

    function joined(chunks) {
        const all = new Uint8Array(chunks.reduce((sum, chunk) => sum + chunk.length, 0));
        let at = 0;
        for (const chunk of chunks) {
            all.set(chunk, at);
            at += chunk.length;
        }
        return all;
    }

    const asBytes = (text) => (typeof text === "string" ? encoder.encode(text) : text);

    // Calls an export that takes the report (or the keyboard) and the server's
    // files, as --check and --diff do: the names go as one block, each ended
    // by a NUL. Standard output is not the module's answer and is dropped;
    // standard error comes back as "stderr" beside the export's JSON.
    function withServerFiles(exported, fromKeyboard, name, files, source) {
        const packed = joined(files.map((file) => joined([asBytes(file), new Uint8Array(1)])));
        const err = [];
        const quiet = Object.assign({}, source, { write: (stream, bytes) => stream !== 1 && err.push(bytes) });
        const ran = withHost(quiet, false, () =>
            withBytes(asBytes(name), (report, reportSize) =>
                withBytes(packed, (address, size) =>
                    instance.UTF8ToString(exported(fromKeyboard ? 1 : 0, report, reportSize, address, size)))));
        const outcome = JSON.parse(ran.result);
        outcome.stderr = new TextDecoder().decode(joined(err));
        return outcome;
    }

    return {
        // Runs the console program: { status, stdout (bytes), stderr (text),
        // stdinEnded (whether the run read standard input to its end) }.
        run(args, source) {
            const packed = joined(args.map((arg) => joined([asBytes(arg), new Uint8Array(1)])));
            const ran = withHost(source, false, () =>
                withBytes(packed, (address, size) => instance._ravitolRun(address, size)));
            return {
                status: ran.result,
                stdout: joined(ran.out),
                stderr: new TextDecoder().decode(joined(ran.err)),
                stdinEnded: ran.stdinEnded,
            };
        },
        // Runs one job of the page: the typed figures (fromKeyboard, the
        // five lines on standard input) or the report of the given name,
        // with its DS answer on standard input once answered. Returns the
        // module's account of the run (see ravitolJob in module.cpp) with
        // its stdout (bytes) and stderr (text).
        job(fromKeyboard, name, answered, source) {
            const ran = withHost(source, false, () =>
                withBytes(asBytes(name), (address, size) =>
                    instance.UTF8ToString(
                        instance._ravitolJob(fromKeyboard ? 1 : 0, address, size, answered ? 1 : 0)
                    )
                )
            );
            const report = JSON.parse(ran.result);
            report.stdout = joined(ran.out);
            report.stderr = new TextDecoder().decode(joined(ran.err));
            return report;
        },
        // The five figures as the keyboard entry reads the lines of stdin.
        readFigures(stdin) {
            const ran = withHost({ stdin }, true, () => instance.UTF8ToString(instance._ravitolReadFigures()));
            return JSON.parse(ran.result);
        },
        // The CSV `ravitol --table` writes for these reports, each { name,
        // bytes } as the page knows them (or { name, bytes: null, why }), or
        // a folder, { name, files: [such reports] }: { csv (bytes),
        // someProblem (1 when a row has no advice, 0 when every row has,
        // -1 when the table could not be made), headings }.
        table(reports) {
            const waiting = new Map();
            const folders = new Map();
            const wait = (key, report) => waiting.set(key, (waiting.get(key) || []).concat([report]));
            for (const report of reports) {
                const key = new TextDecoder().decode(asBytes(report.name));
                if (report.files) {
                    // A folder: the table lists it and opens its files by
                    // the folder's name, a slash and theirs.
                    folders.set(key, report.files.map((file) => asBytes(file.name)));
                    const prefix = key.endsWith("/") ? key : key + "/";
                    report.files.forEach((file) => wait(prefix + file.name, file));
                } else {
                    wait(key, report);
                }
            }
            // A name given twice is opened twice: each open takes the next;
            // once none is left, the last is opened again, as a scan that
            // failed may read its report once more. A report the caller
            // could not read (bytes null) opens as why.
            const opened = new Map();
            const source = {
                openFile(nameBytes) {
                    const key = new TextDecoder().decode(nameBytes);
                    const queue = waiting.get(key) || [];
                    const report = queue.length ? queue.shift() : opened.get(key);
                    if (!report) {
                        return "notFound";
                    }
                    opened.set(key, report);
                    return report.bytes ? ravitolBytesReader(asBytes(report.bytes)) : report.why;
                },
                exists: () => false,
                list: (nameBytes) => folders.get(new TextDecoder().decode(nameBytes)) || null,
                stdin: null,
            };
            const packed = joined(
                reports.map((report) => joined([asBytes(report.name), new Uint8Array(1)])));
            const ran = withHost(source, false, () =>
                withBytes(packed, (address, size) => instance._ravitolTable(address, size)));
            const headings = JSON.parse(instance.UTF8ToString(instance._ravitolTableHeadings()));
            return { csv: joined(ran.out), someProblem: ran.result, headings };
        },
        // The comparison of --check for the report (or the keyboard's
        // figures) and the server's files: see web/module_check.cpp. The
        // messages the run gave are its stderr (text); the scan's output is
        // not kept.
        // Whether the table takes a file of a folder as one of its reports.
        reportInFolder(name) {
            return withBytes(asBytes(name), (address, size) => instance._ravitolReportInFolder(address, size) === 1);
        },
        // The kind of server file a name is ("startup.ncf", ...), or "".
        fileKind(name) {
            return withBytes(asBytes(name), (address, size) => instance.UTF8ToString(instance._ravitolFileKind(address, size)));
        },
        // Whether a typed figure is its digits alone, grouped or not.
        plainFigure(text) {
            return withBytes(asBytes(text), (address, size) => instance._ravitolPlainFigure(address, size) === 1);
        },
        // A name as the console shows it.
        shownName(name) {
            return withBytes(asBytes(name), (address, size) => instance.UTF8ToString(instance._ravitolShownName(address, size)));
        },
        check(fromKeyboard, name, files, source) {
            return withServerFiles(instance._ravitolCheck, fromKeyboard, name, files, source);
        },
        // The corrections of --diff for the same arguments as check: see
        // web/module_diff.cpp. The byte fields come back as bytes.
        diff(fromKeyboard, name, files, source) {
            const outcome = withServerFiles(instance._ravitolDiff, fromKeyboard, name, files, source);
            const bytesOf = (text) => Uint8Array.from(text, (c) => c.charCodeAt(0));
            outcome.diff = bytesOf(outcome.diff);
            for (const file of outcome.files) {
                file.bytes = bytesOf(file.bytes);
                file.diff = bytesOf(file.diff);
            }
            return outcome;
        },
    };
}

// A reader over bytes held in memory.
function ravitolBytesReader(bytes) {
    let at = 0;
    return {
        read(size) {
            const part = bytes.subarray(at, at + size);
            at += part.length;
            return part;
        },
    };
}

if (typeof module === "object" && module.exports) {
    module.exports = { ravitolRunner, ravitolBytesReader };
}
