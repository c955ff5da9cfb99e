// Drives the built page in Debian's headless Chromium against the golden
// cases: reports by file input, by drop and by paste, the form and the DS
// question, the faults an administrator ran into, and the page's look: each
// state at 1280 x 800 and 390 x 844, light and dark, and printed, with no
// sideways scrolling and every control named. Saves the screenshots in
// BUILD_DIR/screenshots and prints the page's timings.
// Usage: node browser.mjs BUILD_DIR
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import os from "node:os";
import fs from "node:fs";
import http from "node:http";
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
    // A file the run has in its folder: the case's own, or a shared fixture
    // that its setup copies in.
    const fixtures = (read("setup") || "").toString().split("\n")
        .map((line) => line.trim().split(/\s+/))
        .filter((words) => words[0] === "fixture" && words.length === 2)
        .map((words) => words[1]);
    const file = (name) =>
        fixtures.includes(name) ? path.join(casesDir, "../fixtures", name) : path.join(folder, name);
    return {
        folder,
        file,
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
const cliPath = path.join(buildDir, "ravitol-cli.mjs");
// The console program (the node runner) on a file, from its folder.
function console_(file, stdin = "") {
    const ran = spawnSync(process.execPath, [cliPath, path.basename(file)], { cwd: path.dirname(file), input: stdin });
    return { status: ran.status, stdout: ran.stdout, stderr: ran.stderr.toString().trim() };
}
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), "ravitol-browser-"));
const screenshots = path.join(buildDir, "screenshots");
fs.rmSync(screenshots, { recursive: true, force: true });
fs.mkdirSync(screenshots);
const figure = (text, label) => Number(new RegExp(label + "[^:]*:\\s+([\\d,]+)").exec(text)[1].replaceAll(",", ""));

const failures = [];
let currentCheck = "";
// RAVITOL_CHECKS=WORDS runs only the checks whose name holds them, to work
// on one part of the page at a time.
const only = process.env.RAVITOL_CHECKS || "";
async function check(name, body) {
    if (only && !name.includes(only)) {
        return;
    }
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
// The states the page passes through and the reports the module opens are
// recorded too.
await context.addInitScript(() => {
    window.copied = [];
    Object.defineProperty(navigator, "clipboard", {
        value: { writeText: async (text) => window.copied.push(text) },
    });
    window.states = [];
    new MutationObserver(() => {
        const state = document.body && document.body.dataset.state;
        if (state && window.states[window.states.length - 1] !== state) {
            window.states.push(state);
        }
    }).observe(document, { attributes: true, subtree: true, attributeFilter: ["data-state"] });
    window.opens = 0;
    let factory;
    Object.defineProperty(window, "createRavitol", {
        configurable: true,
        get: () => factory,
        set: (made) => {
            factory = (...args) => {
                const module = made(...args);
                module.ready.then((instance) => {
                    let host = null;
                    Object.defineProperty(instance, "ravitolHost", {
                        get: () => host,
                        set: (given) => {
                            if (given) {
                                const open = given.open;
                                given.open = (name) => {
                                    window.opens += 1;
                                    return open(name);
                                };
                            }
                            host = given;
                        },
                    });
                });
                return module;
            };
        },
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

const DESKTOP = { width: 1280, height: 800 };
const PHONE = { width: 390, height: 844 };

async function openPage(viewport = DESKTOP) {
    await page.setViewportSize(viewport);
    await page.emulateMedia({ media: "screen", colorScheme: "light" });
    await page.goto(pageUrl);
    await page.waitForSelector("body[data-ready]");
}

async function screenshot(name) {
    await page.screenshot({ path: path.join(screenshots, name + ".png"), fullPage: true });
}

async function assertNoSidewaysScroll(where) {
    const [scroll, client] = await page.evaluate(() => [
        document.documentElement.scrollWidth,
        document.documentElement.clientWidth,
    ]);
    assert.ok(scroll <= client, `${where}: the page scrolls sideways (${scroll} > ${client})`);
}

// The state shown, as it stands now, at both sizes in both colour schemes:
// a screenshot of each, none scrolling sideways.
async function screens(name) {
    for (const [size, viewport] of [
        ["1280", DESKTOP],
        ["390", PHONE],
    ]) {
        for (const scheme of ["light", "dark"]) {
            await page.setViewportSize(viewport);
            await page.emulateMedia({ media: "screen", colorScheme: scheme });
            await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve))));
            await assertNoSidewaysScroll(`${name} at ${size} (${scheme})`);
            await screenshot(`${name}-${size}-${scheme}`);
        }
    }
    await page.setViewportSize(DESKTOP);
    await page.emulateMedia({ media: "screen", colorScheme: "light" });
}

// Every control a keyboard or a screen reader reaches has a name of its
// own, not its placeholder; so has the picture.
async function assertControlsNamed(where) {
    const unnamed = await page.evaluate(() => {
        const text = (element) => (element ? element.textContent.trim() : "");
        const nameOf = (element) => {
            const labelledBy = element.getAttribute("aria-labelledby");
            if (labelledBy) {
                return labelledBy
                    .split(" ")
                    .map((id) => text(document.getElementById(id)))
                    .join(" ")
                    .trim();
            }
            if (element.getAttribute("aria-label")) {
                return element.getAttribute("aria-label").trim();
            }
            if (element.labels && element.labels.length) {
                return Array.from(element.labels, text).join(" ").trim();
            }
            if (["BUTTON", "SUMMARY", "A"].includes(element.tagName)) {
                return text(element);
            }
            return (element.getAttribute("title") || "").trim();
        };
        const shown = (element) => element.getClientRects().length > 0 || element.closest(".file-button");
        const controls = document.querySelectorAll(
            "button, input, textarea, select, summary, a[href], [tabindex]:not([tabindex='-1']), [role=img]"
        );
        return Array.from(controls)
            .filter((element) => shown(element) && !element.closest("[hidden]"))
            .filter((element) => nameOf(element) === "")
            .map((element) => element.outerHTML.slice(0, 120));
    });
    assert.deepEqual(unnamed, [], where + ": controls without a name");
}

// Clears the state, does what starts a job, and waits for the page to show
// what it came to.
async function act(body) {
    await page.evaluate(() => delete document.body.dataset.state);
    await body();
    await page.waitForFunction(() => document.body.dataset.state !== undefined, null, { timeout: 5000 });
    return page.evaluate(() => document.body.dataset.state);
}

const byFileInput = (file) => act(() => page.setInputFiles("#file", file));

// Drops files ([path, name] each) on the element the selector finds.
function dropFiles(files, on = "body") {
    const contents = files.map(([file, name]) => [name, Array.from(fs.readFileSync(file))]);
    return page.evaluate(
        ([on, contents]) => {
            const transfer = new DataTransfer();
            for (const [name, content] of contents) {
                transfer.items.add(new File([new Uint8Array(content)], name, { type: "text/plain" }));
            }
            const target = document.querySelector(on);
            for (const type of ["dragenter", "dragover", "drop"]) {
                target.dispatchEvent(new DragEvent(type, { dataTransfer: transfer, bubbles: true, cancelable: true }));
            }
        },
        [on, contents]
    );
}

const byDrop = (file, name = path.basename(file)) => act(() => dropFiles([[file, name]]));

async function byPaste(file) {
    await page.fill("#paste", fs.readFileSync(file, "latin1"));
    return act(() => page.click("#paste-run"));
}

// The output as the console wrote it: the answers the page shows after the
// prompts of typed figures, as a terminal echoes them, left out.
const outputText = () =>
    page.$eval("#output", (output) => {
        const copy = output.cloneNode(true);
        copy.querySelectorAll(".typed, .echo-break").forEach((echo) => echo.remove());
        return copy.textContent;
    });
const visible = (selector) => page.isVisible(selector);
const examplesFile = (name) => path.join(sourceDir, "examples", name);

// The picture: each part's width against its share of the physical memory,
// and each part's bytes against the figures the console printed, written
// out in the legend.
async function checkPicture(expected) {
    const text = shown(expected);
    const phys = figure(text, "Physical memory");
    const nlm = figure(text, "NLM Footprint");
    const uas = figure(text, "UAS ");
    const cache = Number(/file cache maximum size=(\d+)/.exec(text)[1]);
    const { parts, width, legend } = await page.evaluate(() => ({
        parts: Array.from(document.querySelectorAll("#memory rect"), (rect) => ({
            key: rect.getAttribute("class").replace(/.*part-/, ""),
            bytes: Number(rect.dataset.bytes),
            width: Number(rect.getAttribute("width")),
        })),
        width: Number(document.getElementById("memory").dataset.width),
        legend: Array.from(document.querySelectorAll("#legend li"), (item) => item.innerText),
    }));
    const byKey = Object.fromEntries(parts.map((part) => [part.key, part]));
    assert.equal(byKey.kept.bytes, Math.floor(phys / 10));
    assert.equal(byKey.nlm.bytes, nlm);
    assert.equal(byKey.cache.bytes, cache);
    if (phys >= 3250 * 1048576) {
        assert.equal(byKey.uas.bytes, uas);
    }
    parts.forEach((part, i) => {
        assert.ok(Math.abs(part.width - (part.bytes / phys) * width) < 0.01, part.key + " width");
        assert.ok(legend[i].includes(part.bytes.toLocaleString("en-US") + " bytes"), part.key + " bytes in the legend");
    });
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

// The contrast of two CSS colours, as WCAG counts it.
function contrast(first, second) {
    const luminance = (color) => {
        const [r, g, b] = color.match(/[\d.]+/g).slice(0, 3).map((c) => {
            const v = Number(c) / 255;
            return v <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4;
        });
        return 0.2126 * r + 0.7152 * g + 0.0722 * b;
    };
    const [light, dark] = [luminance(first), luminance(second)].sort((a, b) => b - a);
    return (light + 0.05) / (dark + 0.05);
}

// A report of the given lines, written to the scratch folder.
function scratchReport(name, lines) {
    const file = path.join(scratch, name);
    fs.writeFileSync(file, lines.join("\r\n") + "\r\n", "latin1");
    return file;
}

await check("page becomes ready, says its version, every control named", async () => {
    await openPage();
    timings.coldReady = await page.evaluate(() => performance.getEntriesByName("ravitol-ready")[0].startTime);
    const version = spawnSync(process.execPath, [cliPath, "--version"]).stdout.toString().trim();
    assert.equal(await page.textContent("#version"), version);
    await assertControlsNamed("ready");
    await screens("ready");
});

const reports = [
    { golden: "examples/segstats_4gb", outcome: "advice" },
    { golden: "examples/segstats_1_5gb", outcome: "noTuning" },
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
            assert.equal(await pick(file), outcome);
            assert.equal(await outputText(), shown(golden.stdout));
            // Read once: opened by one run, not by a run and a second scan.
            assert.equal(await page.evaluate(() => window.opens), 1);
            // Heard by a screen reader, and the focus on the result.
            await page.waitForFunction(() => document.getElementById("announce").textContent !== "");
            const focused = await page.evaluate(() => document.activeElement.id);
            assert.equal(focused, outcome === "failed" ? "failure-title" : "source-name");
            if (how === "file input") {
                await assertControlsNamed(outcome);
                await screens(outcome);
            }
            const base = path.basename(file, ".txt");
            if (outcome === "advice") {
                assert.ok(await visible("#settings"));
                assert.ok(await visible("#explanation li"));
                if (how === "file input") {
                    timings.coldPick = Number(await page.evaluate(() => document.body.dataset.pickMs));
                }
                await checkPicture(golden.stdout);
                await checkCopies(golden.stdout);
                await checkDownload(golden.stdout, base + "-ravitol.txt");
            } else if (outcome === "noTuning") {
                assert.ok(await visible("#no-tuning"));
                assert.ok(!(await visible("#settings")));
                await checkDownload(golden.stdout, base + "-ravitol.txt");
            } else {
                assert.ok(await visible("#failure"));
                const expected = console_(file);
                assert.equal(expected.status, golden.status);
                assert.equal(await page.textContent("#failure-text"), expected.stderr);
                assert.ok((await page.textContent("#failure-words")).includes("user address space"));
                assert.ok((await page.textContent("#status-line")).includes("exit status " + golden.status));
            }
        });
    }
}

await check("a report whose name is not ASCII", async () => {
    const golden = goldenCase("examples/segstats_4gb");
    await openPage();
    assert.equal(await byDrop(examples(golden.args[0]), "Zürich – FS1.txt"), "advice");
    assert.equal(await outputText(), shown(golden.stdout));
    await checkDownload(golden.stdout, "Zürich – FS1-ravitol.txt");
});

for (const name of ["keyboard/messy_entries_keep_only_digits", "settings/machine_of_3840mb_takes_the_uas_off"]) {
    await check("form: " + name, async () => {
        const golden = goldenCase(name);
        assert.deepEqual(golden.args, ["/i"]);
        await openPage();
        const fields = await page.$$("#figures-form .figure input");
        const lines = stdinLines(golden);
        for (let i = 0; i < fields.length; ++i) {
            await fields[i].fill(lines[i]);
        }
        const state = await act(async () => {
            await page.click("#figures-run");
            // Empty fields are asked about first.
            if (await visible("#empty-fields")) {
                await page.click("#empty-fields-run");
            }
        });
        assert.equal(state, "advice");
        assert.equal(await outputText(), shown(golden.stdout));
        await checkPicture(golden.stdout);
        await checkDownload(golden.stdout, "ravitol-figures.txt");
    });
}

await check("DS question, valid answer (file input)", async () => {
    const golden = goldenCase("scanner/summary_line_prompts_for_ds");
    await openPage();
    assert.equal(await byFileInput(golden.file(golden.args[0])), "question");
    assert.ok(await visible("#ds-question"));
    assert.ok(!(await visible("#download")));
    assert.equal(await page.evaluate(() => document.activeElement.id), "ds-answer");
    await assertControlsNamed("question");
    await screens("question");
    await page.fill("#ds-answer", dsAnswer(golden));
    assert.equal(await act(() => page.click("#ds-go")), shown(golden.stdout).includes("\nset ") ? "advice" : "noTuning");
    assert.equal(await outputText(), shown(golden.stdout));
});

await check("DS question, refused answer (paste): asked again, nothing to download", async () => {
    const golden = goldenCase("scanner/ds_prompt_rejects_letter");
    await openPage();
    assert.equal(await byPaste(golden.file(golden.args[0])), "question");
    await page.fill("#ds-answer", dsAnswer(golden));
    assert.equal(await act(() => page.press("#ds-answer", "Enter")), "refused");
    assert.equal(await outputText(), shown(golden.stdout));
    const shownError = await page.textContent("#ds-error");
    const stderr = golden.stderr.replace(/^ravitol: /, "");
    const [refused, reason] = [stderr.slice(0, stderr.indexOf(": ")), stderr.slice(stderr.indexOf(": ") + 2)];
    assert.ok(shownError.includes(refused) && shownError.includes(reason), shownError);
    assert.ok(!(await visible("#download")), "Download offers the unfinished run");
    await screens("refused");
    // Put right, the run goes on.
    await page.fill("#ds-answer", "97185792");
    assert.ok(["advice", "noTuning"].includes(await act(() => page.click("#ds-go"))));
});

// The faults found by using the page as an administrator would.

await check("fault: a valid DS answer, then no UAS line, ends the run as the console does", async () => {
    const golden = goldenCase("scanner/summary_line_prompts_for_ds");
    const lines = fs.readFileSync(golden.file(golden.args[0]), "latin1").split("\r\n").slice(0, -1);
    const file = scratchReport("no-uas.txt", lines.filter((line) => !line.includes("User Space High Water Mark")));
    const expected = console_(file, "97185792\r\n");
    assert.equal(expected.status, 1);
    await openPage();
    assert.equal(await byFileInput(file), "question");
    await page.fill("#ds-answer", "97185792");
    assert.equal(await act(() => page.click("#ds-go")), "failed");
    assert.equal(await outputText(), shown(expected.stdout));
    assert.equal(await page.textContent("#failure-text"), expected.stderr);
    assert.ok((await page.textContent("#failure-words")).includes("user address space"));
    assert.ok(!(await visible("#ds-question")), "the question comes back");
});

await check("fault: the same file picked again is read again", async () => {
    const file = examplesFile("segstats-4gb.txt");
    await openPage();
    assert.equal(await byFileInput(file), "advice");
    // A file input that keeps its value fires no change for the same file.
    assert.equal(await page.inputValue("#file"), "");
    assert.equal(await byFileInput(file), "advice");
});

await check("fault: no page scrolls sideways from 360 to 820 pixels wide", async () => {
    for (const width of [360, 390, 414, 600, 720, 768, 820]) {
        await openPage({ width, height: 800 });
        await assertNoSidewaysScroll("ready at " + width);
        const spilled = await page.$$eval(".card, #result", (cards) =>
            cards.filter((card) => card.scrollWidth > card.clientWidth).map((card) => card.id || card.className)
        );
        assert.deepEqual(spilled, [], "spilled out of their card at " + width);
        assert.equal(await byFileInput(examplesFile("segstats-4gb.txt")), "advice");
        await assertNoSidewaysScroll("advice at " + width);
    }
});

await check("fault: Enter goes to the next field; empty fields are asked about; each field's reading shown", async () => {
    await openPage();
    await page.fill("#physMemory", "4 GB");
    await page.fill("#nlmFootprint", "0xFFF00000");
    await page.fill("#nlmHighWater", "1,048,576");
    const readings = await page.$$eval("#figures-form output", (outputs) => outputs.map((output) => output.textContent));
    assert.deepEqual(readings, ["reads as 4", "reads as 0", "reads as 1048576", "empty: reads as 0", "empty: reads as 0"]);

    await page.fill("#physMemory", "4,294,967,295");
    await page.evaluate(() => delete document.body.dataset.state);
    await page.focus("#physMemory");
    await page.keyboard.press("Enter");
    await page.waitForTimeout(300);
    assert.equal(await page.evaluate(() => document.body.dataset.state), undefined, "Enter ran the form");
    assert.equal(await page.evaluate(() => document.activeElement.id), "nlmFootprint");

    await page.click("#figures-run");
    assert.ok(await visible("#empty-fields"));
    const words = await page.textContent("#empty-fields-words");
    assert.ok(words.includes("User address space, DS footprint"), words);
    assert.equal(await page.evaluate(() => document.body.dataset.state), undefined, "ran without asking");
    await assertControlsNamed("empty fields");
    await screens("empty-fields");

    const fields = await page.$$eval("#figures-form .figure input", (inputs) => inputs.map((input) => input.value));
    const expected = spawnSync(process.execPath, [cliPath, "/i"], { input: fields.join("\r\n") + "\r\n" });
    assert.equal(await act(() => page.click("#empty-fields-run")), "advice");
    assert.equal(await outputText(), shown(expected.stdout));
});

await check("fault: a report over 2 GiB says it is too large for the page", async () => {
    const file = path.join(scratch, "huge-segstats.txt");
    const handle = fs.openSync(file, "w");
    fs.ftruncateSync(handle, 2 ** 31 + 4096);
    fs.closeSync(handle);
    try {
        await openPage();
        assert.equal(await byFileInput(file), "failed");
        assert.ok((await page.textContent("#failure-title")).includes("too large"));
        const words = await page.textContent("#failure-words");
        assert.ok(words.includes("whole") && words.includes("console program reads reports of any size"), words);
        assert.ok(!(await visible("#output")));
        await screens("too-large");
    } finally {
        fs.rmSync(file);
    }
});

await check("fault: printing gives the output, the picture and the working, dark on white, nothing to press", async () => {
    await openPage();
    assert.equal(await byFileInput(examplesFile("segstats-4gb.txt")), "advice");
    for (const scheme of ["light", "dark"]) {
        await page.emulateMedia({ media: "print", colorScheme: scheme });
        const looks = await page.evaluate(() => {
            const style = (selector) => getComputedStyle(document.querySelector(selector));
            const shownControls = Array.from(document.querySelectorAll("button, input, textarea, .file-button")).filter(
                (element) => element.getClientRects().length > 0
            );
            return {
                // Against the paper: a browser prints no background unless told.
                output: [style("#output").color, "rgb(255, 255, 255)"],
                mark: [style("#output .mark").color, "rgb(255, 255, 255)"],
                body: [style("body").color, "rgb(255, 255, 255)"],
                working: [style("#explanation .applied").color, "rgb(255, 255, 255)"],
                swatch: style(".swatch").printColorAdjust,
                bar: style("#memory rect").printColorAdjust,
                controls: shownControls.map((element) => element.id || element.className),
                shown: ["#output", "#memory", "#explanation"].every((selector) => document.querySelector(selector).getClientRects().length),
            };
        });
        assert.ok(contrast(...looks.output) >= 7, "output " + looks.output);
        assert.ok(contrast(...looks.mark) >= 7, "marked lines " + looks.mark);
        assert.ok(contrast(...looks.body) >= 7, "text " + looks.body);
        assert.ok(contrast(...looks.working) >= 7, "working " + looks.working);
        assert.equal(looks.swatch, "exact");
        assert.equal(looks.bar, "exact");
        assert.deepEqual(looks.controls, []);
        assert.ok(looks.shown);
        await screenshot("print-" + scheme);
    }
    await page.emulateMedia({ media: "screen", colorScheme: "light" });
});

// The rough edges.

await check("the file button shows its focus, the paste box and the DS field are labelled", async () => {
    await openPage();
    await page.focus("#file");
    const outline = await page.$eval(".file-button", (label) => getComputedStyle(label).outlineStyle);
    assert.notEqual(outline, "none");
    const labels = await page.evaluate(() =>
        ["paste", "ds-answer"].map((id) => Array.from(document.getElementById(id).labels, (label) => label.textContent))
    );
    assert.ok(labels.every((names) => names.length === 1), JSON.stringify(labels));
});

await check("the bar's labels are legible and unsqueezed, light and dark, at both widths", async () => {
    for (const viewport of [DESKTOP, PHONE]) {
        await openPage(viewport);
        assert.equal(await byFileInput(examplesFile("segstats-4gb.txt")), "advice");
        for (const scheme of ["light", "dark"]) {
            await page.emulateMedia({ media: "screen", colorScheme: scheme });
            const bar = await page.evaluate(() => {
                const svg = document.getElementById("memory");
                const labels = Array.from(svg.querySelectorAll("text"), (text) => {
                    const key = text.getAttribute("class").replace(/.*on-/, "");
                    return [getComputedStyle(text).fill, getComputedStyle(svg.querySelector(".part-" + key)).fill];
                });
                return { labels, drawn: Number(svg.dataset.width), shown: svg.getBoundingClientRect().width };
            });
            assert.ok(bar.labels.length >= 2);
            for (const [ink, fill] of bar.labels) {
                assert.ok(contrast(ink, fill) >= 4.5, `${scheme}: ${ink} on ${fill}`);
            }
            assert.ok(Math.abs(bar.drawn - bar.shown) <= 1, "the bar is drawn squeezed");
        }
        // The option stays whole, and no button breaks its words.
        const optionLines = await page.$eval("#output .option", (option) => option.getClientRects().length);
        assert.equal(optionLines, 1, "-u option broken");
        const broken = await page.$$eval("button", (buttons) =>
            buttons
                .filter((button) => button.getClientRects().length > 0)
                .filter((button) => {
                    const range = document.createRange();
                    range.selectNodeContents(button);
                    return new Set(Array.from(range.getClientRects(), (rect) => Math.round(rect.top))).size > 1;
                })
                .map((button) => button.id)
        );
        assert.deepEqual(broken, []);
    }
});

await check("odd file names: long, starting with '-', with control characters", async () => {
    const missing = examplesFile("segstats-missing.txt");
    const longName = "-" + "server-report-".repeat(17) + "é.txt";
    assert.ok(Buffer.byteLength(longName) > 240);
    await openPage(PHONE);
    assert.equal(await byDrop(missing, longName), "failed");
    await assertNoSidewaysScroll("long name");
    assert.ok((await page.textContent("#failure-text")).startsWith("ravitol: " + longName + ":"));
    const [download] = await Promise.all([page.waitForEvent("download"), page.click("#download")]);
    assert.ok(Buffer.byteLength(download.suggestedFilename()) <= 255, download.suggestedFilename());
    assert.ok(download.suggestedFilename().endsWith("-ravitol.txt"));

    await openPage();
    assert.equal(await byDrop(examplesFile("segstats-4gb.txt"), "fs1\u001b[31m\u0007.txt"), "advice");
    assert.equal(await page.textContent("#source-name"), "Report: fs1?[31m?.txt");
});

await check("a blank DS answer says what to type; the question can be cancelled; start over", async () => {
    const golden = goldenCase("scanner/summary_line_prompts_for_ds");
    await openPage();
    assert.equal(await byFileInput(golden.file(golden.args[0])), "question");
    await page.fill("#ds-answer", "   ");
    assert.equal(await act(() => page.click("#ds-go")), "refused");
    assert.ok((await page.textContent("#ds-error")).startsWith("Type the DS footprint in bytes"));
    assert.equal(await page.evaluate(() => window.opens), 1, "a blank answer ran the report");
    assert.equal(await act(() => page.click("#ds-cancel")), "ready");
    assert.ok(!(await visible("#result")));
    assert.equal(await byFileInput(examplesFile("segstats-4gb.txt")), "advice");
    assert.equal(await act(() => page.click("#start-over")), "ready");
    assert.ok(!(await visible("#result")));
});

await check("an empty paste runs nothing and says so", async () => {
    await openPage();
    await page.fill("#paste", "  \n ");
    await page.click("#paste-run");
    assert.ok(await visible("#paste-note"));
    assert.equal(await page.evaluate(() => document.body.dataset.state), "ready");
    assert.equal(await page.evaluate(() => window.opens), 0);
});

await check("a large report shows its progress and is read once", async () => {
    // 24 MB of lines before the 4 GB sample's.
    const sample = fs.readFileSync(examplesFile("segstats-4gb.txt"));
    const file = path.join(scratch, "large-segstats.txt");
    fs.writeFileSync(file, Buffer.concat([Buffer.alloc(24 * 1048576, "filler line of the large report\r\n"), sample]));
    await openPage();
    await page.evaluate(() => (window.states = []));
    // The page may be done reading before its state is asked for: the
    // record of the states it passed through holds the reading.
    await byFileInput(file);
    await page.waitForFunction(() => document.body.dataset.state === "advice", null, { timeout: 10000 });
    assert.deepEqual(await page.evaluate(() => window.states), ["reading", "advice"]);
    assert.equal(await page.evaluate(() => window.opens), 1);
    assert.equal(await outputText(), shown(goldenCase("examples/segstats_4gb").stdout));
});

// The check of the server's files and the table of several reports.

const SERVER_FILES = ["startup.ncf", "autoexec.ncf", "_ndsdb.ini", "autoexec.bat"];
const checkFiles = (set) => SERVER_FILES.map((name) => path.join(sourceDir, "examples", set, name));
const checkShown = () =>
    page.waitForSelector("#check-result:not([hidden]), #check-failure:not([hidden])", { timeout: 5000 });

// `ravitol --check` at the console (the node runner) on the 4 GB sample and
// the files: its status, and the state line printed under each recommended
// line, in order.
function consoleCheck(files) {
    const ran = spawnSync(process.execPath, [cliPath, "--check", examplesFile("segstats-4gb.txt"), ...files]);
    const lines = ran.stdout.toString("latin1").split("\r\n");
    const stateLines = lines
        .map((line, i) => (SERVER_FILES.some((file) => line.startsWith(file + ": ")) ? lines[i + 1].trim() : null))
        .filter((line) => line !== null);
    return { status: ran.status, stateLines, stderr: ran.stderr.toString().trim() };
}

// The page's table of the check: each row's state line as the console
// prints it, from the words and the detail shown.
const pageStateLines = () =>
    page.$$eval("#check-table tbody tr:not(.group)", (rows) =>
        rows.map((row) => {
            const words = row.querySelector(".state-words").textContent;
            const detail = row.querySelector(".state-detail");
            return words + (detail ? ": " + detail.textContent.trim() : "");
        })
    );

await check("check: the four matching example files, picked, are all in place, as at the console", async () => {
    await openPage();
    assert.equal(await byFileInput(examplesFile("segstats-4gb.txt")), "advice");
    assert.ok(await visible("#check"));
    assert.ok(!(await visible("#check-result")));
    const opensBefore = await page.evaluate(() => window.opens);
    await page.setInputFiles("#check-files", checkFiles("check-4gb-match"));
    await checkShown();
    const expected = consoleCheck(checkFiles("check-4gb-match"));
    assert.equal(expected.status, 0);
    assert.deepEqual(await pageStateLines(), expected.stateLines);
    assert.ok((await page.textContent("#check-status")).includes("exit status " + expected.status + " "));
    assert.ok((await page.getAttribute("#check-verdict", "class")).includes("state-good"));
    // The report once more and each file once: nothing read twice.
    assert.equal((await page.evaluate(() => window.opens)) - opensBefore, 1 + SERVER_FILES.length);
    await assertControlsNamed("check in place");
    await screens("check-match");
});

await check("check: the differing files, dropped anywhere, say what must change, as at the console", async () => {
    await openPage();
    assert.equal(await byFileInput(examplesFile("segstats-4gb.txt")), "advice");
    await dropFiles(checkFiles("check-4gb-differs").map((file) => [file, path.basename(file)]));
    await checkShown();
    assert.equal(await page.evaluate(() => document.body.dataset.state), "advice", "the drop was taken as a report");
    const expected = consoleCheck(checkFiles("check-4gb-differs"));
    assert.equal(expected.status, 3);
    assert.deepEqual(await pageStateLines(), expected.stateLines);
    assert.ok((await page.textContent("#check-status")).includes("exit status " + expected.status + " "));
    assert.ok((await page.textContent("#check-verdict")).includes("must change"));
    // Each state in its colour, legible on its ground, light and dark.
    for (const scheme of ["light", "dark"]) {
        await page.emulateMedia({ media: "screen", colorScheme: scheme });
        const pills = await page.$$eval("#check-table .state", (states) =>
            states.map((state) => [state.className, getComputedStyle(state).color, getComputedStyle(state).backgroundColor])
        );
        const colours = new Map(pills.map(([kind, ink]) => [kind, ink]));
        assert.ok(colours.size >= 2 && new Set(colours.values()).size === colours.size, JSON.stringify(pills));
        for (const [kind, ink, ground] of pills) {
            assert.ok(contrast(ink, ground) >= 4.5, `${scheme} ${kind}: ${ink} on ${ground}`);
        }
    }
    await page.emulateMedia({ media: "screen", colorScheme: "light" });
    await assertControlsNamed("check differs");
    await screens("check-differs");
    // On paper: the table in its colours, nothing to press.
    for (const scheme of ["light", "dark"]) {
        await page.emulateMedia({ media: "print", colorScheme: scheme });
        const looks = await page.evaluate(() => ({
            adjust: getComputedStyle(document.querySelector("#check-table .state")).printColorAdjust,
            pills: Array.from(document.querySelectorAll("#check-table .state"), (state) => [
                getComputedStyle(state).color,
                getComputedStyle(state).backgroundColor,
            ]),
            table: document.getElementById("check-table").getClientRects().length > 0,
            controls: Array.from(document.querySelectorAll("button, input, .file-button"))
                .filter((element) => element.getClientRects().length > 0)
                .map((element) => element.id || element.className),
        }));
        assert.equal(looks.adjust, "exact");
        assert.ok(looks.table);
        assert.deepEqual(looks.controls, []);
        for (const [ink, ground] of looks.pills) {
            assert.ok(contrast(ink, ground) >= 4.5, `print ${scheme}: ${ink} on ${ground}`);
        }
        await screenshot("print-check-" + scheme);
    }
    await page.emulateMedia({ media: "screen", colorScheme: "light" });
});

await check("check: a file of no known kind is refused with the console's words; typed figures are checked too", async () => {
    await openPage();
    assert.equal(await byFileInput(examplesFile("segstats-4gb.txt")), "advice");
    const wrong = examplesFile("segstats-1_5gb.txt");
    await page.setInputFiles("#check-files", [wrong, ...checkFiles("check-4gb-match").slice(0, 1)]);
    await checkShown();
    const ran = spawnSync(process.execPath, [cliPath, "--check", examplesFile("segstats-4gb.txt"), "segstats-1_5gb.txt"]);
    assert.ok(await visible("#check-failure"));
    assert.ok((await page.textContent("#check-failure-words")).includes("exit status " + ran.status + " "));
    assert.ok(ran.stderr.toString().includes(await page.textContent("#check-failure-text")));
    await screens("check-refused");

    // The form's figures, checked as `ravitol --check /i` checks them.
    await openPage();
    const printed = shown(goldenCase("examples/segstats_4gb").stdout);
    const figures = ["Physical memory", "NLM Footprint", "NLM High Water", "UAS ", "DS Foot"].map((label) =>
        String(figure(printed, label))
    );
    const fields = await page.$$("#figures-form .figure input");
    for (let i = 0; i < fields.length; ++i) {
        await fields[i].fill(figures[i]);
    }
    assert.equal(await act(() => page.click("#figures-run")), "advice");
    await page.setInputFiles("#check-files", checkFiles("check-4gb-match"));
    await checkShown();
    const expected = consoleCheck(checkFiles("check-4gb-match"));
    assert.deepEqual(await pageStateLines(), expected.stateLines);
});

// Three reports and a file that is none, in a scratch folder under the
// names the page knows them by.
function tableFiles() {
    const folder = fs.mkdtempSync(path.join(scratch, "table-"));
    const files = [
        ["fs1-4gb.txt", examplesFile("segstats-4gb.txt")],
        ["fs2-1_5gb.txt", examplesFile("segstats-1_5gb.txt")],
        ["fs3, no DS line.txt", path.join(sourceDir, "tests/golden/fixtures/ds-prompt-report.txt")],
    ].map(([name, from]) => {
        fs.copyFileSync(from, path.join(folder, name));
        return path.join(folder, name);
    });
    const bad = path.join(folder, "photo.jpg");
    fs.writeFileSync(bad, Buffer.from([0xff, 0xd8, 0xff, 0xe0, 0, 16, 0x4a, 0x46, 0x49, 0x46, 0, 1, 0x0d, 0x0a, 0x1a, 0]));
    return { folder, files: [...files, bad] };
}

// Each row's text by column; a cell that spans columns stands in the last.
const tableRows = () =>
    page.$$eval("#reports tbody tr", (rows) =>
        rows.map((row) => {
            const fields = [];
            for (const cell of row.children) {
                fields.push(...Array(cell.colSpan - 1).fill(""), cell.textContent);
            }
            return fields;
        })
    );

await check("table: three reports and a bad file dropped; sorted by a column; the CSV is the console's; a row shows its advice", async () => {
    const { folder, files } = tableFiles();
    const names = files.map((file) => path.basename(file));
    const expected = spawnSync(process.execPath, [cliPath, "--table", ...names], { cwd: folder });
    assert.equal(expected.status, 1);
    await openPage();
    assert.equal(await act(() => dropFiles(files.map((file) => [file, path.basename(file)]))), "table");
    assert.ok(!(await visible("#result")));
    assert.equal(await page.evaluate(() => document.activeElement.id), "table-title");
    const rows = await tableRows();
    assert.deepEqual(rows.map((row) => row[0]), names);
    // Problems in words: the console's, in the row.
    const csv = expected.stdout.toString();
    for (const row of rows.slice(2)) {
        assert.ok(row[row.length - 1].length > 20 && csv.includes(row[row.length - 1].replaceAll('"', '""')), row.join("|"));
    }
    const [download] = await Promise.all([page.waitForEvent("download"), page.click("#table-download")]);
    assert.equal(download.suggestedFilename(), "ravitol-table.csv");
    assert.deepEqual(fs.readFileSync(await download.path()), expected.stdout);
    await assertControlsNamed("table");
    await screens("table");

    // Sorted by physical memory: up, then down, the empty cells last.
    const sortBy = async (heading) => {
        await page.click(`#reports thead button:text-is("${heading}")`);
        return (await tableRows()).map((row) => row[1]);
    };
    const memory = (shown) => shown.filter((cell) => cell !== "").map((cell) => Number(cell.replaceAll(",", "")));
    const up = await sortBy("Physical memory");
    assert.deepEqual(memory(up), memory(up).slice().sort((a, b) => a - b));
    assert.equal(up[up.length - 1], "");
    assert.equal(await page.getAttribute("#reports thead th:nth-child(2)", "aria-sort"), "ascending");
    const down = await sortBy("Physical memory");
    assert.deepEqual(memory(down), memory(up).slice().reverse());
    assert.equal(down[down.length - 1], "");
    // Sorted by name, the reports are in name order.
    await sortBy("Report");
    assert.deepEqual((await tableRows()).map((row) => row[0]), names.slice().sort((a, b) => a.localeCompare(b)));

    // A row's name shows its full advice, the table kept above it.
    assert.equal(await act(() => page.click('#reports button.link:text-is("fs1-4gb.txt")')), "advice");
    assert.equal(await outputText(), shown(goldenCase("examples/segstats_4gb").stdout));
    assert.ok(await visible("#table-part"));
    assert.equal(await page.textContent("#source-name"), "Report: fs1-4gb.txt");
    await screens("table-advice");
    // The report without a DS line asks for it, as ever.
    assert.equal(await act(() => page.click('#reports button.link:text-is("fs3, no DS line.txt")')), "question");
    await page.fill("#ds-answer", "97185792");
    assert.ok(["advice", "noTuning"].includes(await act(() => page.click("#ds-go"))));
    assert.equal(await act(() => page.click("#table-start-over")), "ready");
    assert.ok(!(await visible("#table-part")));
});

await check("table: several reports picked at once; one report alone is read as ever; printed, the table is words", async () => {
    const { files } = tableFiles();
    await openPage(PHONE);
    assert.equal(await act(() => page.setInputFiles("#file", files.slice(0, 3))), "table");
    assert.equal((await tableRows()).length, 3);
    await assertNoSidewaysScroll("table on a phone");
    // One report after the table: the table goes.
    assert.equal(await byFileInput(examplesFile("segstats-4gb.txt")), "advice");
    assert.ok(!(await visible("#table-part")));

    await openPage();
    assert.equal(await act(() => page.setInputFiles("#file", files)), "table");
    for (const scheme of ["light", "dark"]) {
        await page.emulateMedia({ media: "print", colorScheme: scheme });
        const looks = await page.evaluate(() => ({
            heading: [getComputedStyle(document.querySelector("#reports button.sort")).color, "rgb(255, 255, 255)"],
            name: [getComputedStyle(document.querySelector("#reports button.link")).color, "rgb(255, 255, 255)"],
            problem: [getComputedStyle(document.querySelector("#reports .problem-words")).color, "rgb(255, 255, 255)"],
            shown: document.getElementById("reports").getClientRects().length > 0,
        }));
        assert.ok(looks.shown);
        for (const [what, [ink, paper]] of Object.entries(looks).filter(([what]) => what !== "shown")) {
            assert.ok(contrast(ink, paper) >= 7, `${what}: ${ink}`);
        }
        await screenshot("print-table-" + scheme);
    }
    await page.emulateMedia({ media: "screen", colorScheme: "light" });
});

// The page as an administrator's workflow: a server's report and its files
// picked together, a table to come back to, figures it never guesses.

await check("workflow: a report picked or dropped with its files is its advice and their check", async () => {
    const set = [examplesFile("segstats-4gb.txt"), ...checkFiles("check-4gb-differs")];
    const expected = consoleCheck(checkFiles("check-4gb-differs"));
    for (const how of ["pick", "drop"]) {
        await openPage();
        const state = await act(() =>
            how === "pick" ? page.setInputFiles("#file", set) : dropFiles(set.map((file) => [file, path.basename(file)]))
        );
        assert.equal(state, "advice", how);
        assert.equal(await outputText(), shown(goldenCase("examples/segstats_4gb").stdout));
        await checkShown();
        assert.deepEqual(await pageStateLines(), expected.stateLines, how);
        assert.ok(!(await visible("#table-part")), how);
    }
    // Several reports with files are the table of the reports.
    const { files } = tableFiles();
    await openPage();
    assert.equal(await act(() => page.setInputFiles("#file", [...files.slice(0, 2), ...checkFiles("check-4gb-match")])), "table");
    assert.deepEqual((await tableRows()).map((row) => row[0]), files.slice(0, 2).map((file) => path.basename(file)));
});

await check("workflow: a check given only startup.ncf names what was not given and leaves it open", async () => {
    await openPage();
    assert.equal(await byFileInput(examplesFile("segstats-4gb.txt")), "advice");
    await page.setInputFiles("#check-files", checkFiles("check-4gb-match").slice(0, 1));
    await checkShown();
    const verdict = await page.textContent("#check-verdict");
    for (const missing of ["autoexec.ncf", "_ndsdb.ini", "autoexec.bat"]) {
        assert.ok(verdict.includes(missing), verdict);
    }
    assert.ok(!(await page.getAttribute("#check-verdict", "class")).includes("state-good"), "a partial check shown as all good");
    assert.ok(!(await page.textContent("#check-status")).endsWith("nothing to change."), await page.textContent("#check-status"));
    await screens("check-partial");
});

await check("workflow: a figure typed as '4 GB' stops the form and says what it reads as", async () => {
    await openPage();
    const typed = ["4 GB", "584 MB", "702,545,920", "1,073,741,824", "97185792"];
    const fields = await page.$$("#figures-form .figure input");
    for (let i = 0; i < fields.length; ++i) {
        await fields[i].fill(typed[i]);
    }
    await page.click("#figures-run");
    await page.waitForTimeout(200);
    assert.equal(await page.evaluate(() => document.body.dataset.state), "ready", "worked out without a question");
    assert.ok(await visible("#empty-fields"));
    const words = await page.textContent("#empty-fields-words");
    assert.ok(words.includes("4 GB") && words.includes("reads as 4") && words.includes("584 MB"), words);
    await screens("odd-figures");
    // Asked, the administrator may still go on with the figures as read.
    const expected = spawnSync(process.execPath, [cliPath, "/i"], { input: typed.join("\r\n") + "\r\n" });
    assert.equal(await act(() => page.click("#empty-fields-run")), "noTuning");
    assert.equal(await outputText(), shown(expected.stdout));
});

await check("workflow: start over empties the typed figures and the pasted text; no server's figures stay for the next", async () => {
    await openPage();
    await page.fill("#physMemory", "4294967295");
    await page.fill("#paste", fs.readFileSync(examplesFile("segstats-4gb.txt"), "latin1"));
    assert.equal(await act(() => page.click("#paste-run")), "advice");
    assert.equal(await act(() => page.click("#start-over")), "ready");
    const left = await page.$$eval("#figures-form input, #paste", (inputs) => inputs.map((input) => input.value).filter((value) => value !== ""));
    assert.deepEqual(left, []);
    assert.equal(await page.textContent("#physMemory-reads"), "empty: reads as 0");
    // Nor does the next server's report, if it has no figures to give.
    assert.equal(await byFileInput(examplesFile("segstats-4gb.txt")), "advice");
    assert.equal(await byFileInput(examplesFile("segstats-missing.txt")), "failed");
    assert.equal(await page.inputValue("#physMemory"), "");
});

await check("workflow: a file that is no report says what it is; an unreadable one is one row of a table", async () => {
    const folder = fs.mkdtempSync(path.join(scratch, "none-"));
    const cases = [
        ["empty.txt", Buffer.alloc(0)],
        ["photo.jpg", Buffer.from([0xff, 0xd8, 0xff, 0xe0, 0, 16, 0x4a, 0x46, 0x49, 0x46, 0, 1])],
        ["notes.txt", Buffer.from("Server FS1: memory upgrade planned\r\n")],
    ];
    for (const [name, bytes] of cases) {
        const file = path.join(folder, name);
        fs.writeFileSync(file, bytes);
        const expected = console_(file);
        await openPage();
        assert.equal(await byFileInput(file), "failed", name);
        assert.equal(await outputText(), shown(expected.stdout), name);
        assert.equal(await page.textContent("#failure-text"), expected.stderr, name);
        const words = await page.textContent("#failure-words");
        const problem = expected.stderr.slice(("ravitol: " + name + ": ").length);
        assert.ok(!words.includes("NLM footprint") && words.includes(problem), words);
    }
    await screens("not-a-report");
    // Too large to read, in a table: its row says so, the others stand.
    const huge = path.join(folder, "huge-segstats.txt");
    const handle = fs.openSync(huge, "w");
    fs.ftruncateSync(handle, 2 ** 31 + 4096);
    fs.closeSync(handle);
    try {
        await openPage();
        assert.equal(await act(() => page.setInputFiles("#file", [examplesFile("segstats-4gb.txt"), huge, examplesFile("segstats-1_5gb.txt")])), "table");
        const rows = await tableRows();
        assert.deepEqual(rows.map((row) => row[0]), ["segstats-4gb.txt", "huge-segstats.txt", "segstats-1_5gb.txt"]);
        assert.ok(rows[1][rows[1].length - 1].startsWith("huge-segstats.txt: "), rows[1].join("|"));
        assert.notEqual(rows[0][1], "");
    } finally {
        fs.rmSync(huge);
    }
});

await check("workflow: the table is kept: only a name opens a report, and closing it returns to the table where it was", async () => {
    const { files } = tableFiles();
    await openPage({ width: 1280, height: 500 });
    assert.equal(await act(() => page.setInputFiles("#file", files)), "table");
    // A figure cell opens nothing.
    await page.evaluate(() => delete document.body.dataset.state);
    await page.click("#reports tbody tr:first-child td.number");
    await page.waitForTimeout(200);
    assert.equal(await page.evaluate(() => document.body.dataset.state), undefined, "a figure cell opened the report");
    assert.ok(!(await visible("#result")));

    await page.$eval('#reports button.link:text-is("fs1-4gb.txt")', (name) => name.scrollIntoView({ block: "center" }));
    const before = await page.evaluate(() => window.scrollY);
    assert.ok(before > 0);
    assert.equal(await act(() => page.click('#reports button.link:text-is("fs1-4gb.txt")')), "advice");
    const startOvers = await page.$$eval("button", (buttons) =>
        buttons.filter((button) => button.getClientRects().length > 0 && /start over/i.test(button.textContent)).length
    );
    assert.equal(startOvers, 1, "two Start over buttons");
    assert.equal(await act(() => page.click("#start-over")), "table");
    assert.equal((await tableRows()).length, files.length);
    assert.ok(!(await visible("#result")));
    const after = await page.evaluate(() => window.scrollY);
    assert.ok(Math.abs(after - before) <= 2, `the table moved from ${before} to ${after}`);
    assert.equal(await page.evaluate(() => document.activeElement.textContent), "fs1-4gb.txt");

    // The question's Cancel goes back to the table too.
    assert.equal(await act(() => page.click('#reports button.link:text-is("fs3, no DS line.txt")')), "question");
    assert.equal(await act(() => page.click("#ds-cancel")), "table");
    assert.equal((await tableRows()).length, files.length);
});

await check("smaller: a small server's notice and its check say one thing; check headings name the files given", async () => {
    await openPage();
    assert.equal(await byFileInput(examplesFile("segstats-1_5gb.txt")), "noTuning");
    const folder = fs.mkdtempSync(path.join(scratch, "srv1-"));
    const given = checkFiles("check-4gb-match").map((file) => {
        const named = path.join(folder, "srv1-" + path.basename(file));
        fs.copyFileSync(file, named);
        return named;
    });
    await page.setInputFiles("#check-files", given);
    await checkShown();
    const notice = await page.textContent("#no-tuning");
    const verdict = await page.textContent("#check-verdict");
    assert.ok(!notice.includes("best left as they are"), notice);
    assert.ok(notice.includes("none of these settings should be set") && verdict.includes("none should be set"), notice + verdict);
    const headings = await page.$$eval("#check-table tr.group th", (cells) => cells.map((cell) => cell.textContent));
    assert.ok(headings.length > 0 && headings.every((heading) => heading.startsWith("srv1-")), headings.join("|"));
});

await check("smaller: the DS question says it takes the digits alone, and why an answer was refused", async () => {
    const golden = goldenCase("scanner/summary_line_prompts_for_ds");
    await openPage();
    assert.equal(await byFileInput(golden.file(golden.args[0])), "question");
    assert.ok((await page.textContent("#ds-words")).includes("without commas"));
    await page.fill("#ds-answer", "97,185,792");
    assert.equal(await act(() => page.click("#ds-go")), "refused");
    const said = await page.textContent("#ds-error");
    assert.ok(said.includes("97,185,792") && said.includes("without commas"), said);
    // On paper the question is there with the output so far.
    await page.emulateMedia({ media: "print", colorScheme: "light" });
    assert.ok(await visible("#ds-words"), "the question is not printed");
    assert.ok(await visible("#output"));
    await screenshot("print-question");
    await page.emulateMedia({ media: "screen", colorScheme: "light" });
});

await check("smaller: the table's problems keep the console's blanks, its controls are named in words, rows of one name differ", async () => {
    const folder = fs.mkdtempSync(path.join(scratch, "same-"));
    const lacking = path.join(folder, "lacking.txt");
    fs.copyFileSync(path.join(casesDir, "scanner/missing_nlm_footprint/r.txt"), lacking);
    const other = fs.mkdtempSync(path.join(scratch, "other-"));
    const twins = [folder, other].map((into, i) => {
        const file = path.join(into, "segstats.txt");
        fs.copyFileSync(examplesFile(i ? "segstats-1_5gb.txt" : "segstats-4gb.txt"), file);
        return file;
    });
    await openPage();
    assert.equal(await act(() => page.setInputFiles("#file", [lacking, ...twins])), "table");
    const problem = await page.$eval("#reports .problem-words", (cell) => cell.innerText);
    const expected = console_(lacking).stderr.replace(/^ravitol: /, "");
    assert.equal(problem, expected);
    const names = await page.$$eval("#reports th[scope=row]", (cells) => cells.map((cell) => cell.innerText));
    assert.equal(new Set(names).size, names.length, names.join("|"));
    const controls = await page.$$eval("#reports button.sort", (buttons) => buttons.map((button) => button.title + " " + button.textContent));
    assert.deepEqual(controls.filter((text) => text.includes("_") || text.includes("Tuned ")), []);
    // A single report's problem keeps its blanks too.
    await openPage();
    assert.equal(await byFileInput(lacking), "failed");
    assert.equal(await page.$eval("#failure-text", (text) => text.innerText), console_(lacking).stderr);
});

await check("smaller: printed, the table takes a landscape page", async () => {
    const { files } = tableFiles();
    await openPage();
    assert.equal(await act(() => page.setInputFiles("#file", files)), "table");
    await page.emulateMedia({ media: "print", colorScheme: "light" });
    const pdf = (await page.pdf({ preferCSSPageSize: true })).toString("latin1");
    const [, , , width, height] = /\/MediaBox \[([\d.]+) ([\d.]+) ([\d.]+) ([\d.]+)\]/.exec(pdf).map(Number);
    assert.ok(width > height, `a ${width} x ${height} page`);
    // Within the page's width less its margins (96 pixels an inch, 72 points
    // one), so it is not shrunk to fit.
    await page.setViewportSize({ width: Math.floor(((width - 72) * 96) / 72), height: 700 });
    const [table, room] = await page.evaluate(() => [document.getElementById("reports").scrollWidth, document.documentElement.clientWidth]);
    assert.ok(table <= room, `the table is ${table} pixels wide, the page ${room}`);
    await page.setViewportSize(DESKTOP);
    await page.emulateMedia({ media: "screen", colorScheme: "light" });
});

await check("smaller: the drop overlay is legible and says what a drop does where it is", async () => {
    await openPage();
    const overlay = async () => {
        await page.evaluate(() => document.dispatchEvent(new DragEvent("dragenter", { bubbles: true, cancelable: true })));
        const looks = await page.$eval(".drop-hint p", (text) => [
            text.textContent,
            getComputedStyle(text).color,
            getComputedStyle(text).backgroundColor,
        ]);
        await page.evaluate(() => document.dispatchEvent(new DragEvent("dragleave", { bubbles: true })));
        return looks;
    };
    const [before, ink, ground] = await overlay();
    assert.ok(contrast(ink, ground) >= 4.5, `${ink} on ${ground}`);
    assert.equal(await byFileInput(examplesFile("segstats-4gb.txt")), "advice");
    const [after] = await overlay();
    assert.notEqual(after, before);
    assert.ok(after.includes("server's files"), after);
});

await check("smaller: modules larger than the memory are drawn whole, and the SET commands are not offered as they are", async () => {
    await openPage();
    const typed = ["4294967295", "4000000000", "4000000000", "1073741824", "97185792"];
    const fields = await page.$$("#figures-form .figure input");
    for (let i = 0; i < fields.length; ++i) {
        await fields[i].fill(typed[i]);
    }
    assert.equal(await act(() => page.click("#figures-run")), "advice");
    const drawn = await page.evaluate(() => {
        const svg = document.getElementById("memory");
        const rects = Array.from(svg.querySelectorAll("rect.part"), (rect) => Number(rect.getAttribute("x")) + Number(rect.getAttribute("width")));
        return { right: Math.max(...rects), width: Number(svg.dataset.width), nlm: Number(svg.querySelector(".part-nlm").getAttribute("width")) };
    });
    const total = 4294967295 / 10 + 4000000000 * 1 + 1073741824;
    assert.ok(drawn.right <= drawn.width + 0.01, "cut off");
    assert.ok(Math.abs(drawn.nlm - (4000000000 / total) * drawn.width) < 1, "the modules not drawn whole " + JSON.stringify(drawn));
    assert.ok(await visible("#memory-overflow"));
    assert.equal(await page.getAttribute("#copy-set", "aria-disabled"), "true");
    await screens("overflow");
});

await check("addition: what-if: the report's figures fill the form; one changed shows what it moves, marked as typed", async () => {
    const golden = goldenCase("examples/segstats_4gb");
    const printed = shown(golden.stdout);
    await openPage();
    assert.equal(await byFileInput(examplesFile("segstats-4gb.txt")), "advice");
    const inForm = await page.$$eval("#figures-form .figure input", (inputs) => inputs.map((input) => input.value));
    const reported = ["Physical memory", "NLM Footprint", "NLM High Water", "UAS ", "DS Foot"].map((label) => String(figure(printed, label)));
    assert.deepEqual(inForm, reported);
    // A planned memory upgrade: the most the program takes.
    await page.fill("#physMemory", "4294967295");
    assert.equal(await act(() => page.click("#figures-run")), "advice");
    const typed = ["4294967295", ...reported.slice(1)];
    const expected = spawnSync(process.execPath, [cliPath, "/i"], { input: typed.join("\r\n") + "\r\n" });
    assert.ok((await page.textContent("#source-name")).startsWith("What if: segstats-4gb.txt"));
    const said = await page.textContent("#what-if-words");
    assert.ok(said.includes("Physical memory 4,293,918,720 in the report, 4,294,967,295 here"), said);
    assert.ok(!said.includes("NLM"), said);
    assert.ok((await page.textContent("#memory-total")).includes("4,294,967,295"));
    // Each prompt on its line with its figure after it, as a terminal shows
    // them; the download is the console's bytes.
    const lines = (await page.$eval("#output", (output) => output.innerText)).split("\n");
    assert.deepEqual(lines.slice(0, 2), ["Physical memory (Bytes) : 4294967295", "NLM Footprint   (Bytes) : " + reported[1]]);
    assert.equal(await page.$$eval("#output .typed", (marks) => marks.length), 5);
    await checkDownload(expected.stdout, "ravitol-figures.txt");
    await checkCopies(expected.stdout);
    await screens("what-if");
});

await check("addition: a folder, picked or dropped, is read as --table reads it; one report in it is checked against its files", async () => {
    const parent = fs.mkdtempSync(path.join(scratch, "folders-"));
    const reports = path.join(parent, "reports");
    fs.mkdirSync(reports);
    fs.copyFileSync(examplesFile("segstats-4gb.txt"), path.join(reports, "fs1.txt"));
    fs.copyFileSync(examplesFile("segstats-1_5gb.txt"), path.join(reports, "FS2.TXT"));
    fs.copyFileSync(examplesFile("segstats-missing.txt"), path.join(reports, "fs3.txt"));
    fs.writeFileSync(path.join(reports, "notes.log"), "not a report\r\n");
    fs.mkdirSync(path.join(reports, "old"));
    fs.copyFileSync(examplesFile("segstats-4gb.txt"), path.join(reports, "old", "fs1.txt"));
    const expected = spawnSync(process.execPath, [cliPath, "--table", "reports"], { cwd: parent });
    await openPage();
    assert.equal(await act(() => page.setInputFiles("#folder", reports)), "table");
    const [download] = await Promise.all([page.waitForEvent("download"), page.click("#table-download")]);
    assert.deepEqual(fs.readFileSync(await download.path()), expected.stdout);
    assert.equal(await act(() => page.click('#reports button.link:text-is("reports/fs1.txt")')), "advice");
    assert.equal(await outputText(), shown(goldenCase("examples/segstats_4gb").stdout));

    // Dropped, the folder comes as an entry whose files are read in
    // batches; the browser's entries are stood in for, since no test can
    // drop a real folder.
    await openPage();
    const folderFiles = ["fs1.txt", "FS2.TXT", "fs3.txt", "notes.log"].map((name) => [name, Array.from(fs.readFileSync(path.join(reports, name)))]);
    const state = await act(() =>
        page.evaluate((folderFiles) => {
            const fileEntry = ([name, bytes]) => ({
                isFile: true,
                isDirectory: false,
                name,
                file: (done) => done(new File([new Uint8Array(bytes)], name)),
            });
            const batches = [folderFiles.slice(0, 2).map(fileEntry), folderFiles.slice(2).map(fileEntry), []];
            const folder = {
                isFile: false,
                isDirectory: true,
                name: "reports",
                createReader: () => ({ readEntries: (done) => done(batches.shift() || []) }),
            };
            const drop = new Event("drop", { bubbles: true, cancelable: true });
            Object.defineProperty(drop, "dataTransfer", { value: { items: [{ webkitGetAsEntry: () => folder }], files: [] } });
            document.body.dispatchEvent(drop);
        }, folderFiles)
    );
    assert.equal(state, "table");
    const [dropped] = await Promise.all([page.waitForEvent("download"), page.click("#table-download")]);
    assert.deepEqual(fs.readFileSync(await dropped.path()), expected.stdout);

    // One report and the server's files: its advice and their check.
    const server = path.join(parent, "fs1");
    fs.mkdirSync(server);
    fs.copyFileSync(examplesFile("segstats-4gb.txt"), path.join(server, "segstats.txt"));
    for (const file of checkFiles("check-4gb-differs")) {
        fs.copyFileSync(file, path.join(server, path.basename(file)));
    }
    await openPage();
    assert.equal(await act(() => page.setInputFiles("#folder", server)), "advice");
    await checkShown();
    assert.deepEqual(await pageStateLines(), consoleCheck(checkFiles("check-4gb-differs")).stateLines);
});

// Served from a web server: installable, and working offline after a first
// visit. A server of the build's files on a port of its own, and a browser
// context of its own, whose requests are its own business.
await check("addition: served, the page can be installed and works offline after its first visit", async () => {
    const types = { ".html": "text/html", ".js": "text/javascript", ".css": "text/css", ".webmanifest": "application/manifest+json", ".svg": "image/svg+xml", ".png": "image/png" };
    const served = new Set(["index.html", "page.js", "page.css", "sw.js", "manifest.webmanifest", "icon.svg", "icon-192.png"]);
    const server = http.createServer((request, response) => {
        const name = new URL(request.url, "http://localhost").pathname.slice(1) || "index.html";
        if (!served.has(name)) {
            response.writeHead(404).end();
            return;
        }
        response.writeHead(200, { "Content-Type": types[path.extname(name)] });
        response.end(fs.readFileSync(path.join(buildDir, name)));
    });
    await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
    const served_ = await browser.newContext({ viewport: DESKTOP });
    try {
        const web = await served_.newPage();
        const url = `http://127.0.0.1:${server.address().port}/index.html`;
        await web.goto(url);
        await web.waitForSelector("body[data-ready]");
        await web.waitForFunction(() => navigator.serviceWorker.controller !== null, null, { timeout: 10000 });
        const cdp = await served_.newCDPSession(web);
        const { installabilityErrors } = await cdp.send("Page.getInstallabilityErrors");
        // A test's browser context is a private window, where nothing installs.
        assert.deepEqual(installabilityErrors.filter((error) => error.errorId !== "in-incognito"), []);

        await served_.setOffline(true);
        await web.reload();
        await web.waitForSelector("body[data-ready]");
        await web.evaluate(() => delete document.body.dataset.state);
        await web.setInputFiles("#file", examplesFile("segstats-4gb.txt"));
        await web.waitForFunction(() => document.body.dataset.state === "advice");
        assert.equal(await web.textContent("#output"), shown(goldenCase("examples/segstats_4gb").stdout));
    } finally {
        await served_.close();
        server.close();
    }
});

// The figures: the median of a few fresh loads, each picking the 4 GB sample.
await check("timings", async () => {
    const samples = [];
    for (let i = 0; i < 7; ++i) {
        await openPage();
        const ready = await page.evaluate(() => performance.getEntriesByName("ravitol-ready")[0].startTime);
        await byFileInput(examplesFile("segstats-4gb.txt"));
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
fs.rmSync(scratch, { recursive: true, force: true });

const module = fs.readFileSync(path.join(buildDir, "ravitol-module.js"));
console.log("\nFigures (headless Chromium, this machine, median of 7 loads):");
console.log(`  navigation to a ready page:        ${timings.ready?.toFixed(1)} ms (target 300); first load of a new browser ${timings.coldReady?.toFixed(1)} ms`);
console.log(`  4 GB sample picked to its output:  ${timings.pick4gb?.toFixed(1)} ms (target 50); first pick ${timings.coldPick?.toFixed(1)} ms`);
console.log(`    of which the run and the drawing: ${timings.run4gb?.toFixed(1)} ms`);
console.log(`  module gzipped:                    ${(zlib.gzipSync(module, { level: 9 }).length / 1024).toFixed(1)} KB`);
const shipped = ["index.html", "page.js", "page.css", "sw.js", "manifest.webmanifest", "icon.svg", "icon-192.png"];
const gzipped = shipped.reduce((sum, file) => sum + zlib.gzipSync(fs.readFileSync(path.join(buildDir, file)), { level: 9 }).length, 0);
console.log(`  everything shipped, gzipped:       ${(gzipped / 1024).toFixed(1)} KB (target 110): ${shipped.join(", ")}`);
console.log(`\n${failures.length ? "FAILED: " + failures.join(", ") : "all browser checks passed"}`);
process.exitCode = failures.length ? 1 : 0;
