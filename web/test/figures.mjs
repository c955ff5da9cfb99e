// Checks the module's job call, which the page runs, against every golden
// case of one report or "/i": the job prints the console's bytes and ends
// with its status, and what it says of the run agrees with them (the
// outcome, the figure a failed scan lacks, the copy blocks as lines of the
// output and where each stands in it, the settings as printed). Also checks
// the form's reading of a field, which is the keyboard entry's.
// Usage: node figures.mjs BUILD_DIR
import assert from "node:assert/strict";
import fs from "node:fs";
import { createRequire } from "node:module";
import path from "node:path";
import { fileURLToPath } from "node:url";

const buildDir = path.resolve(process.argv[2] || "build/web");
const sourceDir = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");
const casesDir = path.join(sourceDir, "tests/golden/cases");
const fixturesDir = path.join(sourceDir, "tests/golden/fixtures");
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
];

// A case's `fixture NAME` directives as NAME -> the shared file, or null when
// its setup holds another directive, which only the golden runner carries out.
function fixturesOf(setup) {
    const fixtures = new Map();
    for (const line of (setup || "").toString().split("\n").filter((line) => line.trim() !== "")) {
        const words = line.trim().split(/\s+/);
        if (words[0] !== "fixture" || words.length !== 2) {
            return null;
        }
        fixtures.set(words[1], path.join(fixturesDir, words[1]));
    }
    return fixtures;
}

let checked = 0;
let failed = 0;
const outcomes = new Set();
for (const group of fs.readdirSync(casesDir)) {
    for (const name of fs.readdirSync(path.join(casesDir, group))) {
        const folder = path.join(casesDir, group, name);
        const read = (file) => (fs.existsSync(path.join(folder, file)) ? fs.readFileSync(path.join(folder, file)) : null);
        const args = (read("args") || Buffer.alloc(0)).toString().split("\n").slice(0, -1);
        const only = (read("only") || "web").toString();
        // Only plain runs on one named report or on the keyboard: the page's
        // jobs. Of the setup directives, only the shared fixtures, which the
        // run would copy into the case, are understood here.
        const fixtures = fixturesOf(read("setup"));
        if (args.length !== 1 || args[0] === "" || !fixtures || !only.includes("web")) {
            continue;
        }
        const fromKeyboard = args[0] === "/i" || args[0] === "/I";
        if (!fromKeyboard && /^[-/]/.test(args[0])) {
            continue;
        }
        // {xNN} in an argument is the byte 0xNN.
        const reportPath = Buffer.concat(
            args[0]
                .replace("{examples}", path.join(sourceDir, "examples"))
                .split(/(\{x[0-9a-fA-F]{2}\})/)
                .map((part) => (/^\{x..\}$/.test(part) ? Buffer.from([parseInt(part.slice(2, 4), 16)]) : Buffer.from(part)))
        );
        const stdin = read("stdin") || new Uint8Array(0);
        // A name as bytes, for the names that are not UTF-8.
        const inFolder = (nameBytes) =>
            nameBytes[0] === 0x2f
                ? Buffer.from(nameBytes)
                : fixtures.get(Buffer.from(nameBytes).toString()) ||
                  Buffer.concat([Buffer.from(folder + "/"), Buffer.from(nameBytes)]);
        const source = {
            openFile: (nameBytes) => {
                const file = inFolder(nameBytes);
                return fs.existsSync(file) && fs.statSync(file).isFile()
                    ? ravitolBytesReader(fs.readFileSync(file))
                    : "notFound";
            },
            exists: (nameBytes) => fs.existsSync(inFolder(nameBytes)),
            stdin: ravitolBytesReader(stdin),
        };
        try {
            const job = runner.job(fromKeyboard, fromKeyboard ? "" : reportPath, stdin.length > 0, source);
            const stdout = Buffer.from(job.stdout);
            const status = Number(read("status") || 0);
            assert.deepEqual(stdout, read("stdout"), "stdout");
            assert.equal(job.status, status, "status");
            outcomes.add(job.outcome);
            const text = stdout.toString("latin1");
            if (status === 0) {
                const lines = text.split("\r\n");
                const tuned = lines.some((line) => line.startsWith("set "));
                assert.equal(job.outcome, tuned ? "advice" : "noTuning");
                const { consoleCommands, ndsdbIni, serverOption } = job.blocks;
                assert.deepEqual(consoleCommands, lines.filter((line) => line.startsWith("set ")));
                assert.equal(ndsdbIni.length, tuned ? 5 : 0);
                for (const line of ndsdbIni) {
                    assert.ok(lines.includes(line), line);
                }
                assert.deepEqual(serverOption, tuned ? [/"(-u\d+)"/.exec(text)[1]] : []);
                // Each copy place holds its block's text, in the order printed.
                const placed = job.copyPlaces ? job.copyPlaces.map((place) => [place.block, lines[place.line].substr(place.column, place.length)]) : [];
                const blockLines = (block) => job.blocks[block].map((line) => [block, line]);
                assert.deepEqual(placed, [...blockLines("consoleCommands"), ...blockLines("ndsdbIni"), ...blockLines("serverOption")]);
                if (tuned) {
                    const { uas, ...settingLines } = job.lines;
                    for (const line of Object.values(settingLines)) {
                        assert.ok(lines.includes(line), line);
                    }
                    assert.equal(uas, serverOption[0]);
                }
                for (const [field, pattern] of SETTINGS) {
                    const printed = pattern.exec(text);
                    if (printed) {
                        assert.equal(job.settings[field], Number(printed[1]), field);
                    }
                }
            } else if (status === 1) {
                assert.equal(job.outcome, "scanFailed");
                if (job.lackedFigure) {
                    assert.ok(job.stderr.includes("(" + job.lackedFigure + ")"), job.stderr);
                }
                if (job.notAReport) {
                    assert.ok(!job.lackedFigure && job.stderr.includes(": " + job.problem), job.stderr);
                }
            } else {
                assert.equal(job.outcome, stdin.length > 0 ? "inputRefused" : "needsDsAnswer");
                if (job.outcome === "inputRefused") {
                    assert.ok(job.stderr.includes(job.refused + ": " + job.reason), job.stderr);
                }
            }
            checked += 1;
        } catch (error) {
            failed += 1;
            console.log(`FAILED ${group}/${name}: ${error.message}`);
        }
    }
}
assert.ok(checked > 0, "no case was a job of the page");
for (const outcome of ["advice", "noTuning", "scanFailed", "needsDsAnswer", "inputRefused"]) {
    assert.ok(outcomes.has(outcome), "no case came to " + outcome);
}

// A field is read as "/i" reads a typed line: its digits alone.
const encoder = new TextEncoder();
const fields = ["4 GB", "0xFFF00000", "1,048,576", "", "99999999999"];
const figures = runner.readFigures(ravitolBytesReader(encoder.encode(fields.map((field) => field + "\r\n").join(""))));
assert.deepEqual(Object.values(figures), [4, 0, 1048576, 0, 4294967295]);

// A figure the page works out without asking is its digits alone, or grouped
// in threes by one mark: anything else reads as something not typed.
const plain = [
    ["1048576", true],
    ["1,048,576", true],
    ["1.048.576", true],
    [" 1 048 576 ", true],
    ["97,185,792", true],
    ["4 GB", false],
    ["1.5", false],
    ["3.25", false],
    ["1,0485,76", false],
    ["1,048.576", false],
    ["0xFFF00000", false],
    ["", false],
    [",", false],
];
for (const [typed, expected] of plain) {
    assert.equal(runner.plainFigure(typed), expected, JSON.stringify(typed));
}

console.log(`${checked} passed, ${failed} failed`);
process.exitCode = failed ? 1 : 0;
