// Checks the module's figures export, which the page draws and explains,
// against the console output of every golden case that runs to its end: the
// settings it returns are the ones the run printed.
// Usage: node figures.mjs BUILD_DIR
import assert from "node:assert/strict";
import fs from "node:fs";
import { createRequire } from "node:module";
import path from "node:path";
import { fileURLToPath } from "node:url";

const buildDir = path.resolve(process.argv[2] || "build/web");
const sourceDir = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");
const casesDir = path.join(sourceDir, "tests/golden/cases");
const require = createRequire(import.meta.url);
const createRavitol = require(path.join(buildDir, "ravitol-module.js"));
const { ravitolRunner, ravitolBytesReader } = require(path.join(buildDir, "host.js"));
const runner = ravitolRunner(await createRavitol().ready);

const SETTINGS = [
    ["fileCacheMax", /^set file cache maximum size=(\d+)\r$/m],
    ["minPages", /^set fs cache pool minimum pages=(\d+)\r$/m],
    ["desiredPages", /^set fs cache pool desired pages=(\d+)\r$/m],
    ["lotsPages", /^set fs cache pool lots of pages=(\d+)\r$/m],
    ["dsCache", /^cache=(\d+)\r$/m],
    ["uas", /"-u(\d+)"/],
];

let checked = 0;
let failed = 0;
for (const group of fs.readdirSync(casesDir)) {
    for (const name of fs.readdirSync(path.join(casesDir, group))) {
        const folder = path.join(casesDir, group, name);
        const read = (file) => (fs.existsSync(path.join(folder, file)) ? fs.readFileSync(path.join(folder, file)) : null);
        const args = (read("args") || Buffer.alloc(0)).toString().split("\n").slice(0, -1);
        // Only plain runs on one report or on the keyboard, to their end.
        if (args.length !== 1 || read("setup") || read("only") || Number(read("status") || 0) !== 0) {
            continue;
        }
        const fromKeyboard = /^\/i$/i.test(args[0]);
        const reportPath = args[0].replace("{examples}", path.join(sourceDir, "examples"));
        const source = () => ({
            openFile: (nameBytes) => {
                const file = path.resolve(folder, Buffer.from(nameBytes).toString());
                return fs.existsSync(file) && fs.statSync(file).isFile()
                    ? ravitolBytesReader(fs.readFileSync(file))
                    : "notFound";
            },
            exists: (nameBytes) => fs.existsSync(path.resolve(folder, Buffer.from(nameBytes).toString())),
            stdin: ravitolBytesReader(read("stdin") || new Uint8Array(0)),
        });
        const output = runner.run(args, source());
        const stdout = Buffer.from(output.stdout).toString("latin1");
        if (output.status !== 0 || !stdout.includes("Calculating settings")) {
            continue;
        }
        try {
            const figures = runner.figures(fromKeyboard, fromKeyboard ? "" : reportPath, source());
            assert.equal(figures.ok, 1, JSON.stringify(figures));
            for (const [field, pattern] of SETTINGS) {
                const printed = pattern.exec(stdout);
                if (printed) {
                    assert.equal(figures[field], Number(printed[1]), field);
                }
            }
            checked += 1;
        } catch (error) {
            failed += 1;
            console.log(`FAILED ${group}/${name}: ${error.message}`);
        }
    }
}
assert.ok(checked > 0, "no case reached the figures");
console.log(`${checked} passed, ${failed} failed`);
process.exitCode = failed ? 1 : 0;
