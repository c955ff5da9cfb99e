// Checks the module's check export, which the page will show as a table,
// against the console output of every golden --check case that gets as far
// as comparing: each line's file, recommended text and state are the ones
// the run printed.
// Usage: node check.mjs BUILD_DIR
import assert from "node:assert/strict";
import fs from "node:fs";
import { createRequire } from "node:module";
import path from "node:path";
import { fileURLToPath } from "node:url";

const buildDir = path.resolve(process.argv[2] || "build/web");
const sourceDir = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");
const casesDir = path.join(sourceDir, "tests/golden/cases/check");
const require = createRequire(import.meta.url);
const createRavitol = require(path.join(buildDir, "ravitol-module.js"));
const { ravitolRunner, ravitolBytesReader } = require(path.join(buildDir, "host.js"));
const runner = ravitolRunner(await createRavitol().ready);

let checked = 0;
for (const name of fs.readdirSync(casesDir)) {
    const folder = path.join(casesDir, name);
    const read = (file) => (fs.existsSync(path.join(folder, file)) ? fs.readFileSync(path.join(folder, file)) : null);
    const status = Number(read("status") || 0);
    const args = read("args").toString().split("\n").slice(0, -1)
        .map((arg) => arg.replace("{examples}", path.join(sourceDir, "examples")));
    if (args[0] !== "--check" || (status !== 0 && status !== 3) || fs.existsSync(path.join(folder, "--check"))) {
        continue;
    }
    const inFolder = (nameBytes) => path.resolve(folder, Buffer.from(nameBytes).toString());
    const source = () => ({
        openFile: (nameBytes) =>
            fs.existsSync(inFolder(nameBytes)) ? ravitolBytesReader(fs.readFileSync(inFolder(nameBytes))) : "notFound",
        exists: (nameBytes) => fs.existsSync(inFolder(nameBytes)),
        stdin: ravitolBytesReader(read("stdin") || new Uint8Array(0)),
    });
    const fromKeyboard = /^\/i$/i.test(args[1]);
    const outcome = runner.check(fromKeyboard, args[1], args.slice(2), source());
    const ran = runner.run(args, source());
    const printed = Buffer.from(ran.stdout).toString("latin1");
    assert.equal(outcome.ok, 1, name);
    assert.equal(outcome.status, ran.status, name);
    assert.equal(outcome.allInPlace, status === 0 ? 1 : 0, name);
    const { lines, inPlace, toChange, notChecked } = outcome.counts;
    if (outcome.tuning) {
        const tally = `Of the ${lines} recommended lines: ${inPlace} in place, ${toChange} to change, ${notChecked} not checked.`;
        assert.ok(printed.includes(tally), `${name}: the run did not print ${JSON.stringify(tally)}`);
    }
    assert.equal(lines, outcome.results.length, name);
    for (const result of outcome.results) {
        const block = `${result.file}: ${result.recommended}\r\n  ${result.stateText}`;
        assert.ok(printed.includes(block), `${name}: the run did not print ${JSON.stringify(block)}`);
        for (const found of [result.found, result.override].filter(Boolean)) {
            assert.ok(printed.includes(` line ${found.line}: ${found.text}\r\n`), `${name}: line ${found.line}`);
        }
    }
    checked++;
}
assert.ok(checked >= 10, `only ${checked} cases checked`);
console.log(`${checked} --check cases: the module's comparison is the one printed`);
