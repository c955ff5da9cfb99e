// Drives the built page in Debian's headless Chromium against the golden
// cases: reports by file input, by drop and by paste, the form and the DS
// question. Saves a screenshot of each state and prints the page's timings.
// Usage: node browser.mjs BUILD_DIR
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";
import zlib from "node:zlib";
import { chromium } from "playwright-core";

const buildDir = path.resolve(process.argv[2] || "build/web");
const sourceDir = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");
const casesDir = path.join(sourceDir, "tests/golden/cases");
const pageUrl = pathToFileURL(path.join(buildDir, "index.html")).href;
const ownFiles = new Set(["index.html", "page.js", "page.css"].map((name) => pathToFileURL(path.join(buildDir, name)).href));

function goldenCase(name) {
    const folder = path.join(casesDir, name);
    const read = (file) => (fs.existsSync(path.join(folder, file)) ? fs.readFileSync(path.join(folder, file)) : null);
    return {
        folder,
        args: (read("args") || Buffer.alloc(0)).toString("latin1").split("\n").slice(0, -1),
        stdin: read("stdin"),
        stdout: read("stdout") || Buffer.alloc(0),
        status: Number((read("status") || "0").toString()),
        stderr: (read("stderr") || "").toString().trim(),
    };
}

const examples = (file) => file.replace("{examples}", path.join(sourceDir, "examples"));
const shown = (bytes) => bytes.toString("latin1").replaceAll("\r\n", "\n");
const stdinLines = (golden) => golden.stdin.toString("latin1").split(/\r?\n/);
// The DS prompt passes over blank lines, as the field's one line cannot.
const dsAnswer = (golden) => stdinLines(golden).find((line) => line.trim() !== "");
const figure = (text, label) => Number(new RegExp(label + "[^:]*:\\s+([\\d,]+)").exec(text)[1].replaceAll(",", ""));

const failures = [];
let currentCheck = "";
async function check(name, body) {
    currentCheck = name;
    try {
        await body();
        console.log("ok     " + name);
    } catch (error) {
        failures.push(name);
        console.log("FAILED " + name + "\n" + (error.stack || error));
    }
}

const browser = await chromium.launch({
    executablePath: process.env.RAVITOL_CHROMIUM || "/usr/bin/chromium",
    args: process.getuid && process.getuid() === 0 ? ["--no-sandbox"] : [],
});
const context = await browser.newContext({ acceptDownloads: true, viewport: { width: 1200, height: 900 } });
// The clipboard is recorded, not used: a headless browser may have none.
await context.addInitScript(() => {
    window.copied = [];
    Object.defineProperty(navigator, "clipboard", {
        value: { writeText: async (text) => window.copied.push(text) },
    });
});
const page = await context.newPage();
const strayRequests = [];
const consoleErrors = [];
page.on("request", (request) => {
    const url = request.url();
    if (!ownFiles.has(url) && !url.startsWith("blob:")) {
        strayRequests.push(url);
    }
});
page.on("console", (message) => {
    if (message.type() === "error" || message.type() === "warning") {
        consoleErrors.push(currentCheck + ": " + message.text().slice(0, 300));
    }
});
page.on("pageerror", (error) => consoleErrors.push(currentCheck + ": " + error.message));

const timings = {};

async function openPage() {
    await page.goto(pageUrl);
    await page.waitForSelector("body[data-ready]");
}

async function screenshot(name) {
    await page.screenshot({ path: path.join(buildDir, "screenshot-" + name + ".png"), fullPage: true });
}

async function waitForRun() {
    await page.waitForFunction(() => document.body.dataset.state !== undefined);
    return page.evaluate(() => {
        const state = document.body.dataset.state;
        delete document.body.dataset.state;
        return state;
    });
}

async function byFileInput(file) {
    await page.setInputFiles("#file", file);
    return waitForRun();
}

async function byDrop(file, name = path.basename(file)) {
    const bytes = Array.from(fs.readFileSync(file));
    await page.evaluate(
        ([name, content]) => {
            const transfer = new DataTransfer();
            transfer.items.add(new File([new Uint8Array(content)], name, { type: "text/plain" }));
            for (const type of ["dragenter", "dragover", "drop"]) {
                document.body.dispatchEvent(new DragEvent(type, { dataTransfer: transfer, bubbles: true, cancelable: true }));
            }
        },
        [name, bytes]
    );
    return waitForRun();
}

async function byPaste(file) {
    await page.fill("#paste", fs.readFileSync(file, "latin1"));
    await page.click("#paste-run");
    return waitForRun();
}

const outputText = () => page.textContent("#output");
const visible = (selector) => page.isVisible(selector);

// The picture: each part's width against its share of the physical memory,
// and each part's bytes against the figures the console printed.
async function checkPicture(expected) {
    const text = shown(expected);
    const phys = figure(text, "Physical memory");
    const nlm = figure(text, "NLM Footprint");
    const uas = figure(text, "UAS ");
    const cache = Number(/file cache maximum size=(\d+)/.exec(text)[1]);
    const parts = await page.$$eval("#memory rect", (rects) =>
        rects.map((rect) => ({
            key: rect.getAttribute("class").replace(/.*part-/, ""),
            bytes: Number(rect.dataset.bytes),
            width: Number(rect.getAttribute("width")),
            title: rect.querySelector("title").textContent,
        }))
    );
    const byKey = Object.fromEntries(parts.map((part) => [part.key, part]));
    assert.equal(byKey.kept.bytes, Math.floor(phys / 10));
    assert.equal(byKey.nlm.bytes, nlm);
    assert.equal(byKey.cache.bytes, cache);
    if (phys >= 3250 * 1048576) {
        assert.equal(byKey.uas.bytes, uas);
    }
    for (const part of parts) {
        assert.ok(Math.abs(part.width - (part.bytes / phys) * 1000) < 0.01, part.key + " width");
        assert.ok(part.title.includes(part.bytes.toLocaleString("en-US") + " bytes"), part.key + " hover");
    }
}

async function checkCopies(expected) {
    const lines = shown(expected).split("\n");
    const setLines = lines.filter((line) => line.startsWith("set "));
    const iniStart = lines.findIndex((line) => line.includes("ndsdb.ini")) + 2;
    const iniLines = lines.slice(iniStart, lines.indexOf("", iniStart));
    const option = /"(-u\d+)"/.exec(shown(expected))[1];
    await page.evaluate(() => (window.copied = []));
    for (const id of ["#copy-set", "#copy-ini", "#copy-option"]) {
        await page.click(id);
    }
    const copied = await page.evaluate(() => window.copied);
    assert.deepEqual(copied, [setLines.join("\r\n") + "\r\n", iniLines.join("\r\n") + "\r\n", option]);
    assert.equal(setLines.length, 7);
    assert.equal(iniLines.length, 5);
}

async function checkDownload(expected, name) {
    const [download] = await Promise.all([page.waitForEvent("download"), page.click("#download")]);
    assert.equal(download.suggestedFilename(), name);
    assert.deepEqual(fs.readFileSync(await download.path()), expected);
}

await check("page becomes ready", async () => {
    await openPage();
    timings.coldReady = await page.evaluate(() => performance.getEntriesByName("ravitol-ready")[0].startTime);
    await screenshot("ready");
});

const reports = [
    { golden: "examples/segstats_4gb", outcome: "tuned" },
    { golden: "examples/segstats_1_5gb", outcome: "not tuned" },
    { golden: "examples/segstats_missing", outcome: "failed" },
];
for (const { golden: name, outcome } of reports) {
    const golden = goldenCase(name);
    const file = examples(golden.args[0]);
    for (const [how, pick] of [
        ["file input", byFileInput],
        ["drop", byDrop],
    ]) {
        await check(`${path.basename(file)} by ${how}: ${outcome}`, async () => {
            await openPage();
            const state = await pick(file);
            assert.equal(await outputText(), shown(golden.stdout));
            assert.equal(state, golden.status === 0 ? "done" : "failed");
            const base = path.basename(file, ".txt");
            await screenshot(base + "-by-" + how.replace(" ", "-"));
            if (outcome === "tuned") {
                assert.ok(await visible("#settings"));
                assert.ok(await visible("#explanation li"));
                if (how === "file input") {
                    timings.coldPick = Number(await page.evaluate(() => document.body.dataset.pickMs));
                }
                await checkPicture(golden.stdout);
                await checkCopies(golden.stdout);
                await checkDownload(golden.stdout, base + "-ravitol.txt");
            } else if (outcome === "not tuned") {
                assert.ok(await visible("#no-tuning"));
                assert.ok(!(await visible("#settings")));
                await checkDownload(golden.stdout, base + "-ravitol.txt");
            } else {
                assert.ok(await visible("#failure"));
                // The standard error line, as the node runner prints it, less
                // the program's name.
                const console = spawnSync(process.execPath, [path.join(buildDir, "ravitol-cli.mjs"), path.basename(file)], {
                    cwd: path.dirname(file),
                });
                assert.equal(console.status, golden.status);
                const expectedError = console.stderr.toString().trim().replace(/^ravitol: /, "");
                assert.ok(expectedError.length > 0);
                assert.equal(await page.textContent("#failure-text"), expectedError);
                assert.ok((await page.textContent("#status-line")).includes("exit status " + golden.status));
            }
        });
    }
}

await check("a report whose name is not ASCII", async () => {
    const golden = goldenCase("examples/segstats_4gb");
    await openPage();
    assert.equal(await byDrop(examples(golden.args[0]), "Zürich – FS1.txt"), "done");
    assert.equal(await outputText(), shown(golden.stdout));
    await checkDownload(golden.stdout, "Zürich – FS1-ravitol.txt");
});

for (const name of ["keyboard/messy_entries_keep_only_digits", "settings/machine_of_3840mb_takes_the_uas_off"]) {
    await check("form: " + name, async () => {
        const golden = goldenCase(name);
        assert.deepEqual(golden.args, ["/i"]);
        await openPage();
        const fields = await page.$$("#figures-form input");
        const lines = stdinLines(golden);
        for (let i = 0; i < fields.length; ++i) {
            await fields[i].fill(lines[i]);
        }
        await page.click("#figures-run");
        assert.equal(await waitForRun(), "done");
        assert.equal(await outputText(), shown(golden.stdout));
        await screenshot("form-" + path.basename(name));
        await checkPicture(golden.stdout);
        await checkDownload(golden.stdout, "ravitol-figures.txt");
    });
}

await check("DS question, valid answer (file input)", async () => {
    const golden = goldenCase("scanner/summary_line_prompts_for_ds");
    await openPage();
    assert.equal(await byFileInput(path.join(golden.folder, golden.args[0])), "ds-question");
    assert.ok(await visible("#ds-question"));
    await screenshot("ds-question");
    await page.fill("#ds-answer", dsAnswer(golden));
    await page.click("#ds-question button");
    assert.equal(await waitForRun(), "done");
    assert.equal(await outputText(), shown(golden.stdout));
    await screenshot("ds-answered");
});

await check("DS question, invalid answer (paste)", async () => {
    const golden = goldenCase("scanner/ds_prompt_rejects_letter");
    await openPage();
    assert.equal(await byPaste(path.join(golden.folder, golden.args[0])), "ds-question");
    await page.fill("#ds-answer", dsAnswer(golden));
    await page.click("#ds-question button");
    await page.waitForFunction(() => document.body.dataset.state === "ds-invalid");
    assert.equal(await outputText(), shown(golden.stdout));
    const shownError = await page.textContent("#ds-error");
    assert.ok(shownError.startsWith(golden.stderr.replace(/^ravitol: /, "")));
    assert.ok(shownError.endsWith("(exit status " + golden.status + ")"));
    await screenshot("ds-invalid");
});

// The figures: the median of a few fresh loads, each picking the 4 GB sample.
await check("timings", async () => {
    const samples = [];
    for (let i = 0; i < 7; ++i) {
        await openPage();
        const ready = await page.evaluate(() => performance.getEntriesByName("ravitol-ready")[0].startTime);
        await byFileInput(path.join(sourceDir, "examples/segstats-4gb.txt"));
        await page.waitForFunction(() => document.body.dataset.pickMs);
        const [pick, run] = await page.evaluate(() => [document.body.dataset.pickMs, document.body.dataset.runMs]);
        samples.push({ ready, pick: Number(pick), run: Number(run) });
    }
    const median = (key) => samples.map((sample) => sample[key]).sort((a, b) => a - b)[samples.length >> 1];
    timings.ready = median("ready");
    timings.pick4gb = median("pick");
    timings.run4gb = median("run");
});

await check("no request beyond the page's own files", async () => assert.deepEqual(strayRequests, []));
await check("no error on the console", async () => assert.deepEqual(consoleErrors, []));
await browser.close();

const module = fs.readFileSync(path.join(buildDir, "ravitol-module.js"));
console.log("\nFigures (headless Chromium, this machine, median of 7 loads):");
console.log(`  navigation to a ready page:        ${timings.ready?.toFixed(1)} ms (target 300); first load of a new browser ${timings.coldReady?.toFixed(1)} ms`);
console.log(`  4 GB sample picked to its output:  ${timings.pick4gb?.toFixed(1)} ms (target 50); first pick ${timings.coldPick?.toFixed(1)} ms`);
console.log(`    of which the run and the drawing: ${timings.run4gb?.toFixed(1)} ms`);
console.log(`  module gzipped:                    ${(zlib.gzipSync(module, { level: 9 }).length / 1024).toFixed(1)} KB (target 100)`);
console.log(`\n${failures.length ? "FAILED: " + failures.join(", ") : "all browser checks passed"}`);
process.exitCode = failures.length ? 1 : 0;
