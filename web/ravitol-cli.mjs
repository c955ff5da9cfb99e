// The web build as a console program: `node ravitol-cli.mjs ARGS...` runs the
// module on files from disk and standard input, as the native program does.
import fs from "node:fs";
import { createRequire } from "node:module";

const require = createRequire(import.meta.url);
const createRavitol = require("./ravitol-module.js");
const { ravitolRunner } = require("./host.js");

const REASONS = {
    ENOENT: "notFound",
    EACCES: "Permission denied",
    ENOTDIR: "Not a directory",
    ELOOP: "Too many levels of symbolic links",
    ENAMETOOLONG: "File name too long",
};

// Reads a descriptor a block at a time, so that no file is ever held whole.
// One buffer serves every read: the module copies each block out at once.
function descriptorReader(fd, owned) {
    let buffer = Buffer.alloc(0);
    return {
        read(size) {
            if (buffer.length < size) {
                buffer = Buffer.allocUnsafe(size);
            }
            for (;;) {
                try {
                    return buffer.subarray(0, fs.readSync(fd, buffer, 0, size, null));
                } catch (error) {
                    // Standard input may come non-blocking from whoever
                    // started us; wait for it rather than fail.
                    if (error.code === "EAGAIN") {
                        Atomics.wait(new Int32Array(new SharedArrayBuffer(4)), 0, 0, 10);
                        continue;
                    }
                    if (error.code === "EOF" || error.code === "EPIPE") {
                        return buffer.subarray(0, 0);
                    }
                    throw error;
                }
            }
        },
        close() {
            if (owned) {
                fs.closeSync(fd);
            }
        },
    };
}

function openFile(nameBytes) {
    let fd;
    try {
        fd = fs.openSync(Buffer.from(nameBytes), fs.constants.O_RDONLY | fs.constants.O_NONBLOCK);
    } catch (error) {
        return REASONS[error.code] || error.message;
    }
    if (fs.fstatSync(fd).isDirectory()) {
        fs.closeSync(fd);
        return "isDirectory";
    }
    return descriptorReader(fd, true);
}

// A folder's files (links to files too), or null for what is not a folder.
function list(nameBytes) {
    const folder = Buffer.from(nameBytes);
    try {
        if (!fs.statSync(folder).isDirectory()) {
            return null;
        }
        const prefix = Buffer.concat([folder, Buffer.from("/")]);
        // As the console lists a folder: its files, and the entries that
        // cannot be looked at, so that their opening says why.
        return fs.readdirSync(folder, { encoding: "buffer" }).filter((name) => {
            try {
                return fs.statSync(Buffer.concat([prefix, name])).isFile();
            } catch {
                return true;
            }
        });
    } catch (error) {
        return error.code === "ENOENT" ? null : REASONS[error.code] || error.message;
    }
}

function writeAll(fd, bytes) {
    let at = 0;
    while (at < bytes.length) {
        at += fs.writeSync(fd, bytes, at, bytes.length - at);
    }
}

const instance = await createRavitol().ready;
const { status } = ravitolRunner(instance).run(process.argv.slice(2), {
    openFile,
    exists: (nameBytes) => fs.existsSync(Buffer.from(nameBytes)),
    list,
    stdin: descriptorReader(0, false),
    write: (stream, bytes) => writeAll(stream, bytes),
});
process.exitCode = status;
