// The module's table export against the console: for each golden --table
// case whose reports are all files of the case, the CSV the page would
// offer for download must be the case's standard output, byte for byte.
//   node table.mjs BUILD_DIR CASES_DIR
import fs from "node:fs";
import path from "node:path";
import { createRequire } from "node:module";

const [build, cases] = process.argv.slice(2);
const require = createRequire(import.meta.url);
const createRavitol = require(path.resolve(build, "ravitol-module.js"));
const { ravitolRunner } = require(path.resolve(build, "host.js"));
const runner = ravitolRunner(await createRavitol().ready);

let compared = 0;
let failed = 0;
for (const name of fs.readdirSync(cases).sort()) {
    const folder = path.join(cases, name);
    const args = fs.readFileSync(path.join(folder, "args"), "utf8").split("\n").filter((a) => a);
    const files = args.slice(1);
    if (args[0] !== "--table" || files.length === 0 || fs.existsSync(path.join(folder, "setup")) ||
        !files.every((file) => fs.statSync(path.join(folder, file), { throwIfNoEntry: false })?.isFile())) {
        continue;
    }
    const reports = files.map((file) => ({ name: file, bytes: fs.readFileSync(path.join(folder, file)) }));
    const { csv, someProblem } = runner.table(reports);
    const expected = fs.readFileSync(path.join(folder, "stdout"));
    const status = fs.existsSync(path.join(folder, "status"))
        ? Number(fs.readFileSync(path.join(folder, "status"), "utf8")) : 0;
    compared++;
    if (!Buffer.from(csv).equals(expected) || (someProblem === 1) !== (status === 1)) {
        failed++;
        console.log(`${name}: the module's table differs from the console's`);
        console.log(new TextDecoder().decode(csv));
    }
}
console.log(`${compared - failed} passed, ${failed} failed`);
process.exitCode = failed > 0 || compared === 0 ? 1 : 0;
