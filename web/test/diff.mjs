// The change after the check, in Debian's headless Chromium: for server
// files against the 4 GB sample, the page shows the console's changes line
// by line, "Download as a diff" saves the bytes `ravitol --diff` writes, and
// "Download the corrected files" saves exactly the files that the console's
// diff, applied by patch, makes. Leaves a screenshot in
// BUILD_DIR/screenshots/diff.png.
// Usage: node diff.mjs BUILD_DIR
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";
import { chromium } from "playwright-core";

const buildDir = path.resolve(process.argv[2] || "build/web");
const sourceDir = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");
const examples = path.join(sourceDir, "examples");
const cases = path.join(sourceDir, "tests/golden/cases/diff");
const REPORT = "segstats-4gb.txt";

// Sets of server files: [folder, names]. Line ends, ends of files and what
// cannot be mended, each as a golden case holds them.
const SETS = [
    [path.join(examples, "check-4gb-differs"), ["startup.ncf", "autoexec.ncf", "_ndsdb.ini", "autoexec.bat"]],
    [path.join(cases, "trailing_ctrl_z_stays_last"), ["startup.ncf", "_ndsdb.ini", "autoexec.bat"]],
    [path.join(cases, "no_final_line_end_is_kept"), ["startup.ncf", "_ndsdb.ini", "autoexec.bat"]],
    [path.join(cases, "lf_line_ends_are_kept"), ["startup.ncf", "autoexec.bat"]],
    [path.join(cases, "cr_line_ends_are_kept"), ["startup.ncf"]],
];

function run(command, args, cwd) {
    const ran = spawnSync(command, args, { cwd });
    if (ran.error) {
        throw ran.error;
    }
    return ran;
}

// The console's diff (the node runner) in a folder of its own, and the files
// once patch has applied it there.
function consoleDiff(folder, names) {
    const scratch = fs.mkdtempSync(path.join(os.tmpdir(), "ravitol-diff-"));
    fs.copyFileSync(path.join(examples, REPORT), path.join(scratch, REPORT));
    for (const name of names) {
        fs.copyFileSync(path.join(folder, name), path.join(scratch, name));
    }
    const ran = run(process.execPath, [path.join(buildDir, "ravitol-cli.mjs"), "--diff", REPORT, ...names], scratch);
    assert.equal(ran.status, 3, ran.stderr.toString());
    fs.writeFileSync(path.join(scratch, "changes.diff"), ran.stdout);
    const patched = run("patch", ["-p0", "--quiet", "-i", "changes.diff"], scratch);
    assert.equal(patched.status, 0, patched.stdout.toString() + patched.stderr.toString());
    const files = new Map(names.map((name) => [name, fs.readFileSync(path.join(scratch, name))]));
    fs.rmSync(scratch, { recursive: true, force: true });
    return { diff: ran.stdout, stderr: ran.stderr.toString(), files };
}

const browser = await chromium.launch({
    executablePath: process.env.RAVITOL_CHROMIUM || "/usr/bin/chromium",
    args: process.getuid && process.getuid() === 0 ? ["--no-sandbox"] : [],
});
const context = await browser.newContext({ acceptDownloads: true, viewport: { width: 1200, height: 900 } });
const page = await context.newPage();
const pageErrors = [];
page.on("pageerror", (error) => pageErrors.push(String(error)));

let failed = 0;
for (const [folder, names] of SETS) {
    const label = path.basename(folder);
    try {
        const expected = consoleDiff(folder, names);
        await page.goto(pathToFileURL(path.join(buildDir, "index.html")).href);
        await page.setInputFiles("#file", path.join(examples, REPORT));
        await page.waitForSelector("#check:not([hidden])", { timeout: 10000 });
        await page.setInputFiles(
            "#check-files",
            names.map((name) => path.join(folder, name))
        );
        await page.waitForSelector("#diff:not([hidden])", { timeout: 10000 });
        // Opened, the change is made and shown.
        await page.click("#diff-title");
        await page.waitForSelector("#diff[open] .diff-lines, #diff[open] #diff-unmendable:not([hidden])", { timeout: 10000 });

        // The changes shown: the console's hunk lines, removed and added.
        const shownKinds = await page.$$eval("#diff .diff-lines > span", (spans) => spans.map((span) => span.className));
        const consoleKinds = expected.diff
            .toString("latin1")
            .split("\n")
            .filter((line) => /^[-+ @]/.test(line) && !/^(---|\+\+\+) /.test(line))
            .map((line) => ({ "-": "diff-removed", "+": "diff-added", " ": "diff-context", "@": "diff-hunk" })[line[0]]);
        assert.deepEqual(shownKinds, consoleKinds, "the lines shown");
        const unmendable = await page.$$eval("#diff-unmendable li", (items) => items.length);
        assert.equal(unmendable, expected.stderr.split("\n").filter((line) => line.startsWith("ravitol: ")).length);

        const [diffDownload] = await Promise.all([page.waitForEvent("download"), page.click("#diff-download-diff")]);
        assert.deepEqual(fs.readFileSync(await diffDownload.path()), expected.diff, "Download as a diff");

        const changed = [...expected.files].filter(([name]) => expected.diff.includes(Buffer.from("+++ " + name + "\n")));
        const downloads = [];
        page.on("download", (download) => downloads.push(download));
        await page.click("#diff-download-files");
        for (let waited = 0; downloads.length < changed.length && waited < 50; waited += 1) {
            await new Promise((resolve) => setTimeout(resolve, 100));
        }
        page.removeAllListeners("download");
        assert.deepEqual(downloads.map((download) => download.suggestedFilename()), changed.map(([name]) => name));
        for (const [i, [name, bytes]] of changed.entries()) {
            assert.deepEqual(fs.readFileSync(await downloads[i].path()), bytes, name + ", corrected");
        }
        if (label === "check-4gb-differs") {
            fs.mkdirSync(path.join(buildDir, "screenshots"), { recursive: true });
            await page.locator("#diff").screenshot({ path: path.join(buildDir, "screenshots", "diff.png") });
        }
        console.log("ok     " + label);
    } catch (error) {
        failed += 1;
        console.log("FAILED " + label + "\n" + (error.stack || error));
    }
}
try {
    // Files that hold the advice: nothing is offered to change.
    await page.goto(pathToFileURL(path.join(buildDir, "index.html")).href);
    await page.setInputFiles("#file", path.join(examples, REPORT));
    await page.waitForSelector("#check:not([hidden])", { timeout: 10000 });
    await page.setInputFiles("#check-files", ["startup.ncf", "autoexec.ncf", "_ndsdb.ini", "autoexec.bat"].map((name) => path.join(examples, "check-4gb-match", name)));
    await page.waitForSelector("#check-result:not([hidden])", { timeout: 10000 });
    assert.equal(await page.$eval("#diff", (part) => part.hidden), true);
    console.log("ok     check-4gb-match: nothing to change");
} catch (error) {
    failed += 1;
    console.log("FAILED check-4gb-match\n" + (error.stack || error));
}
await browser.close();
if (pageErrors.length) {
    console.log("page errors:\n" + pageErrors.join("\n"));
    failed += 1;
}
console.log(`${SETS.length + 1 + (pageErrors.length ? 1 : 0) - failed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
