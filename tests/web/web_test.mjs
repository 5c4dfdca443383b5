// The browser build in headless Chromium, driven by clicks on its canvas,
// against the golden screenshots and against the desktop build's own
// in-process run of the same clicks (web_desktop_run).
//
//   node tests/web/web_test.mjs [WEB_DIR [DESKTOP_RUN]]
//
// WEB_DIR is what ./web.sh --build made (build-web), DESKTOP_RUN the
// desktop build's build/tests/web_desktop_run. Exit code 0 when every case
// passes, 1 when one fails.

import {execFileSync} from "node:child_process";
import fs from "node:fs";
import http from "node:http";
import os from "node:os";
import path from "node:path";
import {fileURLToPath} from "node:url";

import puppeteer from "puppeteer-core";

import {serve} from "../../web/serve.mjs";
import {chromiumOnPath, waiter} from "./headless_chromium.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const source = path.resolve(here, "../..");
const webDir = path.resolve(process.argv[2] ?? path.join(source, "build-web"));
const desktopRun = path.resolve(process.argv[3] ?? path.join(source, "build/tests/web_desktop_run"));
// The shared fixtures stand beside the checkout, or beside the folder of
// worktrees it is one of. A clone without them gets a voice file from sox, so
// that the cases still run on a file nobody here wrote.
function sharedFixture(name) {
    for (let dir = path.dirname(source); ; dir = path.dirname(dir)) {
        const candidate = path.join(dir, "shared", "fixtures", name);
        if (fs.existsSync(candidate)) return candidate;
        if (dir === path.dirname(dir)) break;
    }
    const made = path.join(fs.mkdtempSync(path.join(os.tmpdir(), "tonspindel-voice-")), "sine.voc");
    console.log("# no shared fixture " + name + ": using a sine that sox writes");
    execFileSync("sox", ["-n", "-r", "8000", "-b", "8", "-e", "unsigned", "-c", "1", "-D", made,
                         "synth", "0.25", "sine", "440"]);
    return made;
}
const voiceFixture = sharedFixture("monkey.voc");
const voiceName = path.basename(voiceFixture);
const golden = (name) => path.join(source, "tests/ui/golden", name + ".png");

// Generous: a slow machine must never fail a case that would pass.
const deadlineMs = 30000;

// The clicks of the session, in screen pixels; the browser and the desktop
// run get the same ones.
const english = {button: "L", x: 360, y: 290};
const address220 = {button: "L", x: 210, y: 360};
const address210 = {button: "L", x: 140, y: 360};
const selectorCancel = {button: "L", x: 362, y: 270};
const firstFile = {button: "L", x: 400, y: 33};
const loadButton = {button: "L", x: 420, y: 270};
const mark1 = {button: "L", x: 150, y: 100};
const mark2 = {button: "R", x: 450, y: 100};
const echoPart = {button: "L", x: 52, y: 405};
const fileSave = {button: "L", x: 540, y: 465};
const playWholeSquare = {button: "L", x: 112, y: 457};
const play = {button: "L", x: 52, y: 465};
const recordVoice = {button: "L", x: 412, y: 345};
const stopRecording = {button: "R", x: 320, y: 200};
const saveBuffer = {button: "L", x: 412, y: 375};
const exitButton = {button: "L", x: 619, y: 450};
const setupButton = {button: "L", x: 619, y: 390};
const saveFormatUp = {button: "L", x: 592, y: 457};
const setupCancel = {button: "L", x: 231, y: 235};
const volumeUpPart = {button: "L", x: 172, y: 375};
const undoField = {button: "L", x: 548, y: 292};
const redoField = {button: "L", x: 608, y: 292};
const session = [english, address220, firstFile, loadButton, mark1, mark2, echoPart, fileSave];
// A session left unsaved: the loaded file louder and then echoed.
const unsavedSession = [english, address220, firstFile, loadButton, mark1, mark2, volumeUpPart, echoPart];
// The setup dialog's own pixels, as the golden screenshot has them over a
// black screen; the rest of the frame is the main screen under it.
const setupDialogBox = {x1: 120, y1: 30, x2: 519, y2: 250};
// The start dialog's line that names the build, shadow included: the one
// place where the browser's dialog differs from the desktop's.
const editionLine = {x1: 110, y1: 205, x2: 530, y2: 213};
// The selector's line with the current directory's path: the page's drive B
// and the desktop run's directory have other paths.
const selectorPathLine = {x1: 178, y1: 284, x2: 462, y2: 293};
// TONSPINDEL_UPDATE_GOLDEN=1 writes the browser's own golden screenshots
// from the canvas instead of comparing (look at them before committing).
const updateGolden = process.env.TONSPINDEL_UPDATE_GOLDEN === "1";

const home = "/home/web_user";

const waitFor = waiter(deadlineMs);

// The condition's answer once it holds, false when it never does: for a
// check that reports the failure itself.
const eventually = (what, condition) => waitFor(what, condition).catch(() => false);

const failures = [];
function check(name, ok, detail = "") {
    console.log((ok ? "ok   " : "FAIL ") + name + (ok || !detail ? "" : ": " + detail));
    if (!ok) failures.push(name);
}

// Page-side helpers: the canvas's pixels, a PNG decoded by the browser, and
// how far two pictures differ.
async function installPageHelpers(page) {
    await page.evaluate(() => {
        window.canvasPixels = () => {
            const canvas = document.getElementById("screen");
            return canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height).data;
        };
        window.decodePng = async (base64) => {
            const image = new Image();
            image.src = "data:image/png;base64," + base64;
            await image.decode();
            const canvas = document.createElement("canvas");
            canvas.width = image.width;
            canvas.height = image.height;
            const context = canvas.getContext("2d");
            context.drawImage(image, 0, 0);
            return context.getImageData(0, 0, image.width, image.height).data;
        };
        // Differing pixels inside the box (inclusive, the whole screen when
        // there is none) or, with outside set, outside it, and the first few
        // of them, as "x,y".
        window.differingPixels = async (base64, box, outside) => {
            const want = await window.decodePng(base64);
            const have = window.canvasPixels();
            if (want.length !== have.length) return {count: -1, first: []};
            const {x1, y1, x2, y2} = box ?? {x1: 0, y1: 0, x2: 639, y2: 479};
            let count = 0;
            const first = [];
            for (let i = 0; i < want.length; i += 4) {
                const x = (i / 4) % 640;
                const y = Math.floor(i / 4 / 640);
                if ((x < x1 || x > x2 || y < y1 || y > y2) !== (outside === true)) continue;
                if (want[i] !== have[i] || want[i + 1] !== have[i + 1] || want[i + 2] !== have[i + 2]) {
                    if (first.length < 5) first.push(x + "," + y);
                    ++count;
                }
            }
            return {count, first};
        };
    });
}

// Screen pixel to page coordinates, through the canvas's scale.
async function pagePoint(page, x, y) {
    const box = await page.evaluate(() => {
        const rect = document.getElementById("screen").getBoundingClientRect();
        return {left: rect.left, top: rect.top, width: rect.width, height: rect.height};
    });
    return {x: box.left + ((x + 0.5) * box.width) / 640, y: box.top + ((y + 0.5) * box.height) / 480};
}

const idlePolls = (page) => page.evaluate(() => Module.idlePolls ?? 0);

// The editor has handled everything so far and waits for input again: two
// idle polls have ended since.
async function settled(page) {
    const before = await idlePolls(page);
    await waitFor("the editor to wait for input", async () => (await idlePolls(page)) >= before + 2);
}

async function press(page, click) {
    const point = await pagePoint(page, click.x, click.y);
    await page.mouse.move(point.x, point.y);
    await page.mouse.down({button: click.button === "L" ? "left" : "right"});
}

async function release(page, click) {
    await page.mouse.up({button: click.button === "L" ? "left" : "right"});
}

async function clickAndSettle(page, click) {
    await press(page, click);
    await release(page, click);
    await settled(page);
}

// Off the canvas, so that the pointer the editor draws is not in the picture.
async function pointerOffCanvas(page) {
    await page.mouse.move(5, 5);
}

// The canvas shows the picture of the PNG file (inside the box, when one is
// given, or outside it) once the editor has presented its latest frame.
async function checkFrame(page, name, pngFile, box, outside = false) {
    const png = base64Of(pngFile);
    let diff = {count: -1, first: []};
    await eventually(name, async () => {
        diff = await page.evaluate((data, area, out) => window.differingPixels(data, area, out), png, box, outside);
        return diff.count === 0;
    });
    check(name, diff.count === 0, diff.count + " pixels differ, first " + diff.first.join(" "));
}

// A golden screenshot of the browser's own, compared as checkFrame does; with
// updateGolden the canvas as it is now is written to it first.
async function checkBrowserFrame(page, name, pngFile) {
    if (updateGolden) {
        const url = await page.evaluate(() => document.getElementById("screen").toDataURL("image/png"));
        fs.writeFileSync(pngFile, Buffer.from(url.substring(url.indexOf(",") + 1), "base64"));
        console.log("# wrote " + pngFile);
    }
    await checkFrame(page, name, pngFile);
}

// The desktop build's in-process run of the clicks, into its own directory
// under work; the directory.
function runOnDesktop(work, name, clicks) {
    const out = path.join(work, name);
    execFileSync(desktopRun, [voiceFixture, out, ...clicks.map((click) => click.button + ":" + click.x + "," + click.y)],
                 {stdio: "inherit"});
    return out;
}

// The samples of a voice file's sound-data blocks (types 1 and 2), and the
// time constant of its first block.
function voiceSamples(bytes) {
    const samples = [];
    let timeConstant = -1;
    let at = bytes[20] | (bytes[21] << 8);
    while (at + 4 <= bytes.length && bytes[at] !== 0) {
        const length = bytes[at + 1] | (bytes[at + 2] << 8) | (bytes[at + 3] << 16);
        const body = bytes.subarray(at + 4, at + 4 + length);
        if (bytes[at] === 1) {
            if (timeConstant < 0) timeConstant = body[0];
            samples.push(...body.subarray(2));
        }
        if (bytes[at] === 2) samples.push(...body);
        at += 4 + length;
    }
    return {samples, timeConstant};
}

// The correlation coefficient of two runs of samples over the length they
// have in common.
function correlation(a, b) {
    const n = Math.min(a.length, b.length);
    let meanA = 0;
    let meanB = 0;
    for (let i = 0; i < n; ++i) {
        meanA += a[i] / n;
        meanB += b[i] / n;
    }
    let ab = 0;
    let aa = 0;
    let bb = 0;
    for (let i = 0; i < n; ++i) {
        ab += (a[i] - meanA) * (b[i] - meanB);
        aa += (a[i] - meanA) ** 2;
        bb += (b[i] - meanB) ** 2;
    }
    return ab / Math.sqrt(aa * bb);
}

// What soxi says of a file (-r rate, -c channels, -b bits, -s samples, -e
// encoding, -t type).
const soxi = (file, what) => execFileSync("soxi", [what, file]).toString().trim();

// The samples played as one run, with nothing but silence (128) around it.
function playedExactly(played, samples) {
    const firstSound = played.findIndex((v) => v !== 128);
    const ownFirst = samples.findIndex((v) => v !== 128);
    const start = firstSound - ownFirst;
    if (firstSound < 0 || start < 0 || start + samples.length > played.length) return false;
    for (let i = 0; i < played.length; ++i) {
        const want = i >= start && i < start + samples.length ? samples[i - start] : 128;
        if (played[i] !== want) return false;
    }
    return true;
}

// What the page answers, or null when it does not answer in time.
function answerWithin(page, question, ms) {
    return Promise.race([page.evaluate(question), new Promise((resolve) => setTimeout(() => resolve(null), ms))]);
}

// The page's three files, which web.sh also compresses.
const pageFiles = ["index.html", "tonspindel.js", "tonspindel.wasm"];

// A request that names no encoding: the status, the headers and the body.
function plainGet(port, name) {
    return new Promise((resolve, reject) => {
        http.get({host: "127.0.0.1", port, path: "/" + name}, (response) => {
            const chunks = [];
            response.on("data", (chunk) => chunks.push(chunk));
            response.on("end", () => resolve({status: response.statusCode, headers: response.headers, body: Buffer.concat(chunks)}));
        }).on("error", reject);
    });
}

// What the page says once the editor has ended, or null while it runs.
const endShown = (page) => page.evaluate(() => {
    const box = document.getElementById("ended");
    if (box.hidden) return null;
    return {
        code: window.editorExitCode,
        text: document.getElementById("ended-text").textContent,
        message: document.getElementById("ended-message").textContent,
        button: document.getElementById("start-again").textContent,
        cursor: getComputedStyle(document.getElementById("screen")).cursor,
    };
});

// The page's Start again, then the fresh editor's first wait for input.
async function startAgain(page) {
    await page.click("#start-again");
    await waitFor("a fresh editor", () => page.evaluate(() => (window.Module.idlePolls ?? 0) > 0));
}

const base64Of = (file) => fs.readFileSync(file).toString("base64");
const fsBytes = (page, file) =>
    page.evaluate((name) => (Module.FS.analyzePath(name).exists ? Array.from(Module.FS.readFile(name)) : null), file);
const sameBytes = (bytes, file) => bytes !== null && Buffer.from(bytes).equals(fs.readFileSync(file));

// Changes of a file's length, each followed by the file's bytes: cut
// shorter by a little and by more than half, made longer again, and written
// past its end, in the page's memory and on this machine's file system.
const lengthSteps = [
    {write: 0, count: 5000},
    {truncate: 3000},
    {truncate: 4500},
    {write: 6000, count: 10},
    {truncate: 5990},
    {write: 7000, count: 300},
    {truncate: 1000},
    {truncate: 2500},
    {write: 2400, count: 200},
];
// The bytes a step writes: none of them zero, so that a zero is a hole.
const stepBytes = (step) => Array.from({length: step.count}, (_, i) => 1 + ((step.write + i) % 251));

function lengthStepsOnDisk(file) {
    const descriptor = fs.openSync(file, "w+");
    const after = [];
    for (const step of lengthSteps) {
        if ("truncate" in step) fs.ftruncateSync(descriptor, step.truncate);
        else fs.writeSync(descriptor, Buffer.from(stepBytes(step)), 0, step.count, step.write);
        after.push(Array.from(fs.readFileSync(file)));
    }
    fs.closeSync(descriptor);
    return after;
}

const lengthStepsInPage = (page, file) =>
    page.evaluate((name, steps, written) => {
        const stream = Module.FS.open(name, "w+");
        const after = steps.map((step, i) => {
            if ("truncate" in step) Module.FS.ftruncate(stream.fd, step.truncate);
            else Module.FS.write(stream, new Uint8Array(written[i]), 0, step.count, step.write);
            return Array.from(Module.FS.readFile(name));
        });
        Module.FS.close(stream);
        Module.FS.unlink(name);
        return after;
    }, file, lengthSteps, lengthSteps.map((step) => ("count" in step ? stepBytes(step) : [])));

// What the browser's storage holds of drive B, read from IndexedDB as the
// browser has it: the names of all its files (key null), or one file's
// bytes, null where it holds none.
const stored = (page, key) => page.evaluate((wanted) => new Promise((resolve, reject) => {
    const opened = indexedDB.open("/home/web_user");
    opened.onerror = () => reject(opened.error);
    opened.onsuccess = () => {
        const db = opened.result;
        try {
            const files = db.transaction(["FILE_DATA"], "readonly").objectStore("FILE_DATA");
            const asked = wanted === null ? files.getAllKeys() : files.get(wanted);
            asked.onsuccess = () => {
                db.close();
                if (wanted === null) resolve(asked.result.map((name) => name.substring(name.lastIndexOf("/") + 1)));
                else resolve(asked.result && asked.result.contents ? Array.from(asked.result.contents) : null);
            };
        } catch (error) {
            db.close();
            reject(error);
        }
    };
}), key);
const storedNames = (page) => stored(page, null);
const storedBytes = (page, name) => stored(page, home + "/" + name);

// The names of drive B's files that the browser's storage does not hold with
// the bytes the page's file system has.
const unkept = (page) => page.evaluate((dir) => new Promise((resolve, reject) => {
    const opened = indexedDB.open(dir);
    opened.onerror = () => reject(opened.error);
    opened.onsuccess = () => {
        const db = opened.result;
        const files = db.transaction(["FILE_DATA"], "readonly").objectStore("FILE_DATA");
        const keys = files.getAllKeys();
        const entries = files.getAll();
        entries.onsuccess = () => {
            db.close();
            const kept = new Map(keys.result.map((key, i) => [key, entries.result[i].contents]));
            const same = (a, b) => a !== undefined && a.length === b.length && a.every((v, i) => v === b[i]);
            resolve(Module.FS.readdir(dir).filter((name) => {
                const file = dir + "/" + name;
                return Module.FS.isFile(Module.FS.stat(file).mode) && !same(kept.get(file), Module.FS.readFile(file));
            }));
        };
        entries.onerror = () => {
            db.close();
            reject(entries.error);
        };
    };
}), home);

// Ctrl with a key, on the page as the user types it.
async function ctrlKey(page, key, shift = false) {
    await page.keyboard.down("Control");
    if (shift) await page.keyboard.down("Shift");
    await page.keyboard.press(key);
    if (shift) await page.keyboard.up("Shift");
    await page.keyboard.up("Control");
    await settled(page);
}

// The start dialog answered with English and address 220.
async function startDialog(page) {
    await clickAndSettle(page, english);
    await clickAndSettle(page, address220);
}

// The page reloaded, and the fresh editor's first wait for input.
async function reloadPage(page) {
    await page.reload();
    await waitFor("the editor after the reload", () => page.evaluate(() => (window.Module?.idlePolls ?? 0) > 0));
    await installPageHelpers(page);
}

async function main() {
    const work = fs.mkdtempSync(path.join(os.tmpdir(), "tonspindel-web-"));
    const downloads = path.join(work, "downloads");
    fs.mkdirSync(downloads);
    const selectorRun = runOnDesktop(work, "file_selector", [english, address220, firstFile]);
    const sessionRun = runOnDesktop(work, "session", session);
    const setupRun = runOnDesktop(work, "setup", [...session, setupButton]);
    const unsavedRun = runOnDesktop(work, "unsaved", unsavedSession);
    const server = await serve(webDir);
    const pageUrl = "http://127.0.0.1:" + server.address().port + "/";
    const args = ["--headless=new", "--disable-gpu", "--disable-background-networking", "--disable-component-update",
                  "--disable-sync", "--no-first-run",
                  // A microphone that beeps, allowed without asking.
                  "--use-fake-device-for-media-stream", "--use-fake-ui-for-media-stream", "--user-data-dir=" + path.join(work, "profile")];
    if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
    const browser = await puppeteer.launch({executablePath: chromiumOnPath(), headless: "new", args});
    try {
        const page = await browser.newPage();
        page.on("pageerror", (error) => console.log("page error: " + error.message));
        // Room for a whole scale of 2, so that clicks go through the scaling.
        await page.setViewport({width: 1400, height: 1100});
        const cdp = await page.createCDPSession();
        await cdp.send("Browser.setDownloadBehavior", {behavior: "allow", downloadPath: downloads});
        // Every audio node the page makes, by kind, and what the browser
        // says about deprecated ones.
        await page.evaluateOnNewDocument(() => {
            window.audioNodesMade = [];
            const scriptProcessor = BaseAudioContext.prototype.createScriptProcessor;
            BaseAudioContext.prototype.createScriptProcessor = function (...settings) {
                window.audioNodesMade.push("ScriptProcessorNode");
                return scriptProcessor.apply(this, settings);
            };
            const WorkletNode = window.AudioWorkletNode;
            window.AudioWorkletNode = class extends WorkletNode {
                constructor(context, name, options) {
                    super(context, name, options);
                    window.audioNodesMade.push(name);
                }
            };
        });
        const deprecations = [];
        page.on("console", (message) => {
            if (/deprecat/i.test(message.text())) deprecations.push(message.text());
        });
        const responses = new Map();
        page.on("response", (response) => responses.set(path.basename(new URL(response.url()).pathname) || "index.html", response));
        await page.goto(pageUrl);
        await waitFor("the start dialog", () => page.evaluate(() => (window.Module?.idlePolls ?? 0) > 0));
        await installPageHelpers(page);
        // Served as by any static server: no shared memory, one thread.
        check("the editor starts in a page that is not cross-origin isolated",
              await page.evaluate(() => self.crossOriginIsolated === false));

        // A file in the page's memory ends up as on a real file system
        // after every change of its length, holes reading as zeros.
        const onDisk = lengthStepsOnDisk(path.join(work, "lengths.bin"));
        const inPage = await lengthStepsInPage(page, "/tmp/lengths.bin");
        const firstOff = inPage.findIndex((bytes, i) => JSON.stringify(bytes) !== JSON.stringify(onDisk[i]));
        check("a file in the page's memory reads as on disk after each change of its length", firstOff < 0,
              "step " + firstOff + ": " + JSON.stringify(lengthSteps[firstOff]));

        // The browser, which accepts gzip, gets each file compressed, and the
        // bytes it unpacks are the file's; a client that names no encoding
        // gets the file itself. Both answers say that they depend on it.
        for (const name of pageFiles) {
            const plain = fs.readFileSync(path.join(webDir, name));
            const response = await waitFor("the answer for " + name, () => responses.get(name));
            const headers = response.headers();
            const unpacked = await response.buffer();
            check("the browser gets " + name + " compressed with gzip",
                  headers["content-encoding"] === "gzip" && /accept-encoding/i.test(headers["vary"] ?? "") &&
                      unpacked.equals(plain) && fs.statSync(path.join(webDir, name + ".gz")).size < plain.length,
                  JSON.stringify(headers));
            const bare = await plainGet(server.address().port, name);
            check("a client that takes no gzip gets " + name + " as it is",
                  bare.status === 200 && bare.headers["content-encoding"] === undefined &&
                      /accept-encoding/i.test(bare.headers["vary"] ?? "") && bare.body.equals(plain),
                  JSON.stringify(bare.headers));
        }

        // The open control puts the file into drive B's directory.
        const input = await page.$("#open-files");
        await input.uploadFile(voiceFixture);
        const put = await waitFor("the opened file", () => fsBytes(page, home + "/" + voiceName));
        check("the open control copies the file into drive B", Buffer.from(put).equals(fs.readFileSync(voiceFixture)));

        // A file dropped on the page lands there too (a .sam file, which the
        // selector does not list among the voice files); one that is no
        // sound file, named as the work area, does not, and neither does a
        // WAV file that holds none.
        await page.evaluate((bytes) => {
            const transfer = new DataTransfer();
            transfer.items.add(new File([new Uint8Array(bytes)], "dropped.sam"));
            transfer.items.add(new File([new Uint8Array(bytes)], "daten.tmp"));
            transfer.items.add(new File([new Uint8Array(bytes)], "voice.wav"));
            document.body.dispatchEvent(new DragEvent("drop", {dataTransfer: transfer, bubbles: true, cancelable: true}));
        }, Array.from(fs.readFileSync(voiceFixture)));
        const dropped = await waitFor("the dropped file", () => fsBytes(page, home + "/dropped.sam"));
        check("a file dropped on the page is copied into drive B",
              Buffer.from(dropped).equals(fs.readFileSync(voiceFixture)));
        const refused = await page.evaluate((dir) => ({
            there: Module.FS.analyzePath(dir + "/daten.tmp").exists,
            said: document.getElementById("status").textContent,
        }), home);
        check("a dropped file that is no sound file is left out, and the page says so",
              !refused.there && refused.said.includes("daten.tmp"), JSON.stringify(refused));
        const bothLanguages = "voice.wav: File nicht dekodierbar ! / File cannot be decoded !";
        const saidBoth = await eventually("the page's word on the undecodable file", () => page.evaluate(() =>
            document.getElementById("status").textContent).then((said) => (said.includes("voice.wav") ? said : null)));
        const voiceLanded = await page.evaluate((dir) => Module.FS.readdir(dir).filter((name) => name.startsWith("voice")), home);
        check("before a language is chosen, a file the browser cannot decode gets the message in both, and nothing lands",
              saidBoth === "Only sound files are opened, not: daten.tmp; " + bothLanguages && voiceLanded.length === 0,
              JSON.stringify({saidBoth, voiceLanded}));

        // Drive B lives in the browser's storage: the editor, waiting for
        // input, writes what came in there, and a reload of the page (which
        // asks nothing, the work area holding no unsaved changes) finds the
        // files again; the file selector below lists the opened one as the
        // desktop's does.
        const keptAtFirst = await eventually("the opened and dropped files in the storage", async () =>
            sameBytes(await storedBytes(page, voiceName), voiceFixture) &&
            sameBytes(await storedBytes(page, "dropped.sam"), voiceFixture));
        check("the files opened and dropped on the page are written to the browser's storage", keptAtFirst);
        const dialogs = [];
        let leaveWhenAsked = false;
        page.on("dialog", (dialog) => {
            dialogs.push(dialog.type());
            (leaveWhenAsked ? dialog.accept() : dialog.dismiss()).catch(() => {});
        });
        await page.reload();
        await waitFor("the editor after the reload", () => page.evaluate(() => (window.Module?.idlePolls ?? 0) > 0));
        await installPageHelpers(page);
        const openedAgain = await fsBytes(page, home + "/" + voiceName);
        const droppedAgain = await fsBytes(page, home + "/dropped.sam");
        check("a reload asks nothing while the work area holds no unsaved changes, and finds drive B's files again",
              dialogs.length === 0 && sameBytes(openedAgain, voiceFixture) && sameBytes(droppedAgain, voiceFixture),
              JSON.stringify({dialogs, opened: openedAgain?.length, dropped: droppedAgain?.length}));

        // Changes that leave a file's time of change as it was reach the
        // storage too: a file written again within the millisecond of the
        // write before (the page's clock held still meanwhile), and two files
        // that change places by renames, as an undo exchanges the work area
        // with a step's file. Files that go, go from the storage.
        const same = (name) => home + "/same-" + name + ".sam";
        const storedAre = (want) => eventually("the storage to hold " + JSON.stringify(want), async () => {
            for (const [name, bytes] of Object.entries(want)) {
                if (JSON.stringify(await storedBytes(page, "same-" + name + ".sam")) !== JSON.stringify(bytes)) return false;
            }
            return true;
        });
        await page.evaluate((a, b) => {
            const now = Date.now();
            window.clockAsItWas = Date.now;
            Date.now = () => now;
            Module.FS.writeFile(a, new Uint8Array([1]));
            Module.FS.writeFile(b, new Uint8Array([2]));
        }, same("a"), same("b"));
        const firstWrite = await storedAre({a: [1], b: [2]});
        await page.evaluate((a) => Module.FS.writeFile(a, new Uint8Array([3])), same("a"));
        const sameMillisecond = await storedAre({a: [3], b: [2]});
        await page.evaluate(() => { Date.now = window.clockAsItWas; });
        await settled(page);
        await page.evaluate((a, b) => {
            Module.FS.rename(a, a + ".x");
            Module.FS.rename(b, a);
            Module.FS.rename(a + ".x", b);
        }, same("a"), same("b"));
        const exchanged = await storedAre({a: [2], b: [3]});
        await page.evaluate((a, b) => { Module.FS.unlink(a); Module.FS.unlink(b); }, same("a"), same("b"));
        const removed = await storedAre({a: null, b: null});
        check("a file written again within a millisecond, files exchanged by renames and files removed reach the storage",
              firstWrite && sameMillisecond && exchanged && removed,
              JSON.stringify({firstWrite, sameMillisecond, exchanged, removed}));

        // A second tab of the editor works on a copy in its own memory: it
        // neither takes the stored files nor writes over them, and says so.
        const secondTab = await browser.newPage();
        await secondTab.goto(pageUrl);
        await waitFor("the editor in a second tab", () => secondTab.evaluate(() => (window.Module?.idlePolls ?? 0) > 0));
        await secondTab.evaluate((bytes) => {
            const transfer = new DataTransfer();
            transfer.items.add(new File([new Uint8Array(bytes)], "second.sam"));
            document.body.dispatchEvent(new DragEvent("drop", {dataTransfer: transfer, bubbles: true, cancelable: true}));
        }, [1, 2, 3]);
        await waitFor("the file dropped in the second tab", () => fsBytes(secondTab, home + "/second.sam"));
        await settled(secondTab);
        const secondSees = await secondTab.evaluate((dir) => ({
            names: Module.FS.readdir(dir),
            said: document.getElementById("status").textContent,
        }), home);
        await secondTab.close();
        const storedBesideSecond = await storedNames(page);
        check("a second tab of the editor keeps no files, leaves the first one's alone and says so",
              !secondSees.names.includes(voiceName) && secondSees.said.includes("another tab") &&
                  storedBesideSecond.includes(voiceName) && storedBesideSecond.includes("dropped.sam") &&
                  !storedBesideSecond.includes("second.sam"),
              JSON.stringify({secondSees, storedBesideSecond}));

        // The keys the editor takes are kept from the browser, no others,
        // and none while one of the page's own controls has the focus. Here
        // the start dialog waits, which acts on no key.
        const keyCases = [
            {key: " ", kept: true}, {key: "Escape", kept: true}, {key: "Enter", kept: true},
            {key: "n", kept: true}, {key: "Y", shiftKey: true, kept: true}, {key: "j", kept: true},
            {key: "s", ctrlKey: true, kept: true}, {key: "O", ctrlKey: true, shiftKey: true, kept: true},
            {key: "z", ctrlKey: true, kept: true}, {key: "Z", ctrlKey: true, shiftKey: true, kept: true},
            {key: "y", ctrlKey: true, kept: true},
            {key: "q", ctrlKey: true, kept: false}, {key: "a", kept: false}, {key: "a", ctrlKey: true, kept: false},
            {key: "s", altKey: true, kept: false}, {key: "s", ctrlKey: true, altKey: true, kept: false},
            {key: "z", kept: false}, {key: " ", ctrlKey: true, kept: false}, {key: "n", metaKey: true, kept: false},
            {key: "F5", kept: false}, {key: "Tab", kept: false},
        ];
        const keysWrong = await page.evaluate((cases) => {
            const kept = (target, {kept: _, ...settings}) =>
                !target.dispatchEvent(new KeyboardEvent("keydown", {...settings, bubbles: true, cancelable: true}));
            const wrong = cases.filter((settings) => kept(document.body, settings) !== settings.kept);
            const field = document.createElement("input");
            document.body.append(field);
            field.focus();
            const inField = cases.filter((settings) => kept(field, settings));
            field.remove();
            return {wrong, inField};
        }, keyCases);
        check("the keys the editor takes are kept from the browser, no others, and none while a page control has the focus",
              keysWrong.wrong.length === 0 && keysWrong.inField.length === 0, JSON.stringify(keysWrong));

        // English, the first press on the canvas: the page's audio context
        // is made in it, while the browser counts it as the user's gesture.
        // Then the address held down: the dialog as the golden screenshot
        // has it, pressed button and all.
        const contextBeforePress = await page.evaluate(() => Module.audioContext !== undefined);
        await clickAndSettle(page, english);
        const audioRunning =
            await eventually("the page's audio", () => page.evaluate(() => Module.audioContext?.state === "running"));
        check("the page's audio starts with the first press on the canvas", !contextBeforePress && audioRunning,
              "a context before the press: " + contextBeforePress + ", running after it: " + audioRunning);
        await press(page, address220);
        await pointerOffCanvas(page);
        await checkFrame(page, "the start dialog equals the desktop's but for the line that names the build",
                         golden("dialog_start_english"), editionLine, true);
        await checkBrowserFrame(page, "the start dialog equals its golden screenshot", golden("dialog_start_english_browser"));
        const desktopLine = await page.evaluate((data, area) => window.differingPixels(data, area),
                                                base64Of(golden("dialog_start_english")), editionLine);
        check("the start dialog names the browser's build, not the desktop's", desktopLine.count > 0);
        await release(page, address220);
        await settled(page);

        // The selector over drive B, the first file chosen.
        await clickAndSettle(page, firstFile);
        await pointerOffCanvas(page);
        await checkFrame(page, "the file selector equals the desktop frame but for the directory's path",
                         path.join(selectorRun, "main_screen.png"), selectorPathLine, true);
        await clickAndSettle(page, loadButton);
        const loaded = await fsBytes(page, home + "/daten.tmp");
        check("the file chosen in the selector is loaded", loaded !== null && loaded.length > 26);
        const workAreaKept = await eventually("the work area in the storage", async () => {
            const kept = await storedBytes(page, "daten.tmp");
            return kept !== null && Buffer.from(kept).equals(Buffer.from(loaded));
        });
        check("the loaded work area, a scratch file of the editor, is written to the browser's storage", workAreaKept);

        await clickAndSettle(page, mark1);
        await clickAndSettle(page, mark2);
        await clickAndSettle(page, echoPart);
        const workArea = Buffer.from((await fsBytes(page, home + "/daten.tmp")) ?? []);

        // Leaving the page asks first exactly while the work area holds
        // unsaved changes (set here where the editor keeps that flag): the
        // browser's own question, and the page stays when it is dismissed.
        const flagAt = await page.evaluate(() => Module._web_unsaved_changes());
        const setFlag = (value) => page.evaluate((at, to) => { Module.HEAPU8[at] = to; }, flagAt, value);
        const leavingAsks = () => page.evaluate(() => !window.dispatchEvent(new Event("beforeunload", {cancelable: true})));
        const flagAsItWas = await page.evaluate((at) => Module.HEAPU8[at], flagAt);
        await setFlag(0);
        const askedWithout = await leavingAsks();
        await setFlag(1);
        const askedWith = await leavingAsks();
        await page.evaluate(() => { window.sameDocument = true; });
        page.evaluate(() => location.reload()).catch(() => {});
        const question = await eventually("the question before leaving", () => dialogs.includes("beforeunload"));
        await settled(page);
        const stayed = await page.evaluate(() => window.sameDocument === true);
        await setFlag(flagAsItWas);
        check("leaving the page asks first exactly while the work area holds unsaved changes, and a dismissed question keeps it",
              !askedWithout && askedWith && question && stayed, JSON.stringify({askedWithout, askedWith, dialogs, stayed}));

        await clickAndSettle(page, fileSave);
        const downloaded = path.join(downloads, voiceName);
        await waitFor("the download of the saved file", () => fs.existsSync(downloaded));
        await pointerOffCanvas(page);
        await settled(page);

        const desktopWorkArea = fs.readFileSync(path.join(sessionRun, "work_area.voc"));
        check("the echoed work area equals the desktop run's, byte for byte", workArea.equals(desktopWorkArea),
              workArea.length + " bytes against " + desktopWorkArea.length);
        check("the echo changed the work area", !workArea.equals(Buffer.from(loaded ?? [])));
        const desktopSaved = fs.readFileSync(path.join(sessionRun, "saved.voc"));
        check("File Save's download equals the desktop's saved file", fs.readFileSync(downloaded).equals(desktopSaved));

        await checkFrame(page, "the main screen equals the desktop frame", path.join(sessionRun, "main_screen.png"));

        // What the tab shows: every screen pixel as a crisp 2x2 block.
        const box = await page.evaluate(() => {
            const rect = document.getElementById("screen").getBoundingClientRect();
            return {x: rect.left, y: rect.top, width: rect.width, height: rect.height};
        });
        const shot = await page.screenshot({clip: box, encoding: "base64"});
        const blocky = await page.evaluate(async (png) => {
            const shown = await window.decodePng(png);
            const frame = window.canvasPixels();
            let wrong = 0;
            for (let y = 0; y < 960; ++y) {
                for (let x = 0; x < 1280; ++x) {
                    const s = (y * 1280 + x) * 4;
                    const f = (Math.floor(y / 2) * 640 + Math.floor(x / 2)) * 4;
                    if (shown[s] !== frame[f] || shown[s + 1] !== frame[f + 1] || shown[s + 2] !== frame[f + 2]) ++wrong;
                }
            }
            return {wrong, length: shown.length};
        }, shot);
        check("the tab shows the frame at twice its size with crisp pixels",
              box.width === 1280 && box.height === 960 && blocky.length === 1280 * 960 * 4 && blocky.wrong === 0,
              JSON.stringify({box, ...blocky}));

        // The setup dialog over the main screen: its own pixels as golden,
        // the whole frame as the desktop's; Cancel leaves the settings.
        await clickAndSettle(page, setupButton);
        await pointerOffCanvas(page);
        await checkFrame(page, "the setup dialog equals its golden screenshot", golden("dialog_setup_english"), setupDialogBox);
        await checkFrame(page, "the setup dialog over the main screen equals the desktop frame",
                         path.join(setupRun, "main_screen.png"));
        await clickAndSettle(page, setupCancel);

        // Play, whole file: every sample reaches Web Audio once, at the
        // true rate of the file's time constant.
        await clickAndSettle(page, playWholeSquare);
        await page.evaluate(() => {
            Module.playedSamples = [];
            Module.playedRates = [];
        });
        const {samples, timeConstant} = voiceSamples(workArea);
        // The button held down a while: the tab goes on answering and playing.
        await press(page, play);
        const soundWhileHeld = await eventually("sound while Play is held", () =>
            answerWithin(page, () => Module.playedSamples.some((v) => v !== 128), 1000));
        check("the tab goes on answering and playing while Play is held down", soundWhileHeld);
        await release(page, play);
        const playedAll = await eventually("the played samples", () =>
            page.evaluate(() => Module.playedSamples).then((played) => playedExactly(played, samples)));
        check("Play plays every sample of the file once", playedAll);
        await waitFor("the end of the playback", () => page.evaluate(() => !Module.audioOutput));
        await settled(page);
        const rates = await page.evaluate(() => Module.playedRates);
        check("Play opens Web Audio at the time constant's true rate",
              rates.length === 1 && rates[0] === Math.floor(1000000 / (256 - timeConstant)), "rates " + rates.join(" "));

        // Space from the keyboard plays as Play does, and the browser does
        // not act on it (as a listener sees that runs after the editor's).
        // While the sound plays nothing goes to the storage, where the work
        // area would be missing: the whole sample plays under the play
        // file's name.
        await page.evaluate(() => {
            Module.playedSamples = [];
            window.keysKept = [];
            window.addEventListener("keydown", (event) => window.keysKept.push(event.defaultPrevented));
            window.storageWrites = [];
            for (const kind of ["put", "delete"]) {
                const original = IDBObjectStore.prototype[kind];
                IDBObjectStore.prototype[kind] = function (...settings) {
                    window.storageWrites.push(kind + " " + settings[kind === "put" ? 1 : 0]);
                    return original.apply(this, settings);
                };
            }
        });
        await page.keyboard.press("Space");
        const playedByKey = await eventually("the samples Space played", () =>
            page.evaluate(() => Module.playedSamples).then((played) => playedExactly(played, samples)));
        await waitFor("the end of the playback", () => page.evaluate(() => !Module.audioOutput));
        await settled(page);
        const spaceKept = await page.evaluate(() => window.keysKept);
        const writesWhilePlaying = await page.evaluate((playFile) =>
            window.storageWrites.filter((write) => write.endsWith(playFile) || write === "delete /home/web_user/daten.tmp"),
            "/14041212.tmp");
        check("Space on the page plays the sample as Play does, and the browser does not act on it",
              playedByKey && spaceKept.length === 1 && spaceKept[0], JSON.stringify({playedByKey, spaceKept}));
        check("while the sound plays, the storage neither loses the work area nor takes the play file",
              writesWhilePlaying.length === 0, writesWhilePlaying.join(" "));

        // A browser that keeps the sound off holds the page's audio context
        // suspended, so its callbacks never come: a right click still ends
        // the playback.
        await page.evaluate(() => Module.audioContext.suspend());
        await press(page, play);
        await release(page, play);
        await waitFor("the silent playback", () => page.evaluate(() => !!Module.audioOutput));
        await clickAndSettle(page, stopRecording);
        const stopped = await eventually("the end of the silent playback", () => page.evaluate(() => !Module.audioOutput));
        check("a right click ends a playback the browser keeps silent", stopped);
        await page.evaluate(() => Module.audioContext.resume());

        // Record Voice from the microphone into buffer 1 until the right
        // button: at least one whole block, with the fake microphone's beeps
        // in it.
        await press(page, recordVoice);
        await release(page, recordVoice);
        const fileLength = (name) => page.evaluate((file) => (Module.FS.analyzePath(file).exists ? Module.FS.stat(file).size : -1), name);
        await waitFor("a recorded block", async () => (await fileLength(home + "/2616.voc")) > 26 + 6 + 16378);
        await clickAndSettle(page, stopRecording);
        const recorded = (await fsBytes(page, home + "/001.tmp")) ?? [];
        check("Record Voice fills the buffer with what the microphone heard",
              recorded.length >= 16378 && recorded.filter((v) => Math.abs(v - 128) > 32).length > recorded.length / 100,
              recorded.length + " samples from " + Math.min(...recorded) + " to " + Math.max(...recorded));

        const nodes = await page.evaluate(() => window.audioNodesMade);
        check("playing and recording run through audio worklets, no script processor",
              nodes.includes("tonspindel-output") && nodes.includes("tonspindel-capture") &&
                  nodes.every((name) => name.startsWith("tonspindel-")) && deprecations.length === 0,
              JSON.stringify({nodes, deprecations}));

        // Save Buffer: the recording comes down as PUFF_001.VOC.
        await clickAndSettle(page, saveBuffer);
        const bufferDownload = path.join(downloads, "PUFF_001.VOC");
        await waitFor("the download of the saved buffer", () => fs.existsSync(bufferDownload));
        const savedBuffer = voiceSamples(fs.readFileSync(bufferDownload)).samples;
        check("Save Buffer's download holds the recorded buffer",
              savedBuffer.length === recorded.length && savedBuffer.every((v, i) => v === recorded[i]),
              savedBuffer.length + " samples against " + recorded.length);

        // Other kinds of sound: the open control and drops take the endings
        // the desktop's selector lists, and a file of one of them lands in
        // drive B as a plain voice file, decoded by the browser at the
        // editor's rate (the loaded file's), as sox would convert it.
        const accepted = await page.evaluate(() => document.getElementById("open-files").accept);
        check("the open control takes voice, .sam and the other sound files the desktop lists",
              accepted === ".voc,.sam,.wav,.wave,.aif,.aiff,.aifc,.flac,.ogg,.oga,.opus,.mp3", accepted);
        const take = path.join(work, "take.wav");
        execFileSync("sox", ["-D", "-n", "-r", "44100", "-b", "16", "-e", "signed", "-c", "2", take,
                             "synth", "2", "sine", "300-2500", "pinknoise", "sine", "200", "sine", "700", "vol", "0.7"]);
        const rateHz = Math.floor(1000000 / (256 - timeConstant));
        const soxConversion = path.join(work, "take.u8");
        execFileSync("sox", [take, "-t", "raw", "-r", String(rateHz), "-b", "8", "-e", "unsigned", "-c", "1", soxConversion]);
        const reference = Array.from(fs.readFileSync(soxConversion));
        await (await page.$("#open-files")).uploadFile(take);
        const converted = await waitFor("the converted file", () => fsBytes(page, home + "/take.VOC"));
        const decoded = voiceSamples(Buffer.from(converted));
        const ratioLength = (Number(soxi(take, "-s")) * rateHz) / 44100;
        const similarity = correlation(decoded.samples, reference);
        check("a WAV given to the page lands in drive B as a voice file at the editor's rate, close to sox's conversion",
              decoded.timeConstant === timeConstant && Math.abs(decoded.samples.length - ratioLength) <= 2 &&
                  similarity > 0.99,
              JSON.stringify({timeConstant: decoded.timeConstant, want: timeConstant, length: decoded.samples.length,
                              ratioLength, similarity}));
        // sox gives a voice file's rate as 1,000,000 / (256 - time constant)
        // unrounded.
        const convertedFile = path.join(work, "take.VOC");
        fs.writeFileSync(convertedFile, Buffer.from(converted));
        const soxSamples = path.join(work, "take_samples.u8");
        execFileSync("sox", [convertedFile, "-t", "raw", "-e", "unsigned", "-b", "8", soxSamples]);
        check("sox reads the converted file as 8-bit unsigned mono at the time constant's true rate",
              Math.floor(Number(soxi(convertedFile, "-r"))) === rateHz && soxi(convertedFile, "-c") === "1" &&
                  soxi(convertedFile, "-b") === "8" && fs.readFileSync(soxSamples).equals(Buffer.from(decoded.samples)),
              ["-r", "-c", "-b"].map((what) => soxi(convertedFile, what)).join(" "));

        // The same sound as FLAC, dropped, takes the next free name and gives
        // the same bytes; a file the browser cannot decode gets the editor's
        // message, and nothing of it lands.
        const takeFlac = path.join(work, "take.flac");
        execFileSync("sox", [take, takeFlac]);
        const listedBefore = await page.evaluate((dir) => Module.FS.readdir(dir), home);
        await page.evaluate((bytes) => {
            const transfer = new DataTransfer();
            transfer.items.add(new File([new Uint8Array(bytes)], "take.flac"));
            transfer.items.add(new File([new TextEncoder().encode("no sound in here, only words\n".repeat(40))], "broken.mp3"));
            document.body.dispatchEvent(new DragEvent("drop", {dataTransfer: transfer, bubbles: true, cancelable: true}));
        }, Array.from(fs.readFileSync(takeFlac)));
        const again = await waitFor("the second converted file", () => fsBytes(page, home + "/take-2.VOC"));
        check("a dropped FLAC of the same sound lands under the next free name, with the same bytes",
              Buffer.from(again).equals(Buffer.from(converted)));
        const undecodable = await eventually("the page's word on the undecodable file", () => page.evaluate(() => {
            const said = document.getElementById("status").textContent;
            return said.includes("broken.mp3") ? said : null;
        }));
        const listedAfter = await page.evaluate((dir) => Module.FS.readdir(dir), home);
        const landed = listedAfter.filter((name) => !listedBefore.includes(name));
        check("a file the browser cannot decode gets the editor's message, and nothing of it lands in drive B",
              undecodable === "broken.mp3: File cannot be decoded !" && landed.length === 1 && landed[0] === "take-2.VOC",
              JSON.stringify({undecodable, landed}));

        // Voice files that the editor loads only converted, of the same
        // sound: ffmpeg's 16-bit stereo (block type 9) and sox's 8-bit
        // stereo (blocks 8 and 1). The page hands their frames to the
        // browser's decoder, and each lands as a plain voice file of its
        // own name at the editor's rate, close to sox's conversion of the
        // same file (the 8-bit one's time constant gives 44107.5 Hz).
        const newer = path.join(work, "newer.voc");
        execFileSync("ffmpeg", ["-nostdin", "-loglevel", "error", "-y", "-i", take, "-f", "voc", newer]);
        const stereo = path.join(work, "stereo.voc");
        execFileSync("sox", [take, "-b", "8", "-e", "unsigned", "-c", "2", stereo]);
        for (const [file, block] of [[newer, 9], [stereo, 8]]) {
            check(path.basename(file) + " holds blocks of type " + block, fs.readFileSync(file)[26] === block);
        }
        await (await page.$("#open-files")).uploadFile(newer, stereo);
        for (const [name, file] of [["newer", newer], ["stereo", stereo]]) {
            const landedVoice = await waitFor("the converted " + name + ".voc", () => fsBytes(page, home + "/" + name + ".VOC"));
            const samples = voiceSamples(Buffer.from(landedVoice));
            const soxOfIt = path.join(work, name + ".u8");
            execFileSync("sox", [file, "-t", "raw", "-r", String(rateHz), "-b", "8", "-e", "unsigned", "-c", "1", soxOfIt]);
            const soxSamplesOfIt = Array.from(fs.readFileSync(soxOfIt));
            const likeSox = correlation(samples.samples, soxSamplesOfIt);
            // sox tells no frame count of a voice file; its conversion's
            // length is the ratio's.
            const length = soxSamplesOfIt.length;
            check("a voice file of " + name + " blocks given to the page lands as a plain voice file at the editor's rate, close to sox's conversion",
                  samples.timeConstant === timeConstant && Math.abs(samples.samples.length - length) <= 2 && likeSox > 0.99,
                  JSON.stringify({timeConstant: samples.timeConstant, length: samples.samples.length, want: length, likeSox}));
        }
        const leftOver = await page.evaluate(() => Module.FS.readdir("/tmp"));
        check("nothing of the voice files the page converted is left beside the editor's drives",
              leftOver.every((name) => name === "." || name === ".."), JSON.stringify(leftOver));

        // File Save with PC.WAV, two steps up from PC.VOC: the download is
        // NAME.wav, a RIFF file that sox reads as the work area's samples at
        // the time constant's true rate.
        await clickAndSettle(page, saveFormatUp);
        await clickAndSettle(page, saveFormatUp);
        await clickAndSettle(page, fileSave);
        const wavName = voiceName.replace(/\.voc$/i, "") + ".wav";
        const wavDownload = path.join(downloads, wavName);
        await waitFor("the download of the WAVE file", () => fs.existsSync(wavDownload));
        const wavBytes = fs.readFileSync(wavDownload);
        const soxRead = path.join(work, "wav_samples.u8");
        execFileSync("sox", [wavDownload, "-t", "raw", "-e", "unsigned", "-b", "8", soxRead]);
        check("File Save as PC.WAV downloads NAME.wav, a RIFF file that sox reads as the work area's samples",
              wavBytes.subarray(0, 4).toString() === "RIFF" && wavBytes.subarray(8, 12).toString() === "WAVE" &&
                  soxi(wavDownload, "-t") === "wav" && soxi(wavDownload, "-r") === String(rateHz) &&
                  soxi(wavDownload, "-c") === "1" && soxi(wavDownload, "-b") === "8" &&
                  fs.readFileSync(soxRead).equals(Buffer.from(samples)),
              ["-t", "-r", "-c", "-b", "-s"].map((what) => soxi(wavDownload, what)).join(" "));

        // EXIT ends the editor with 0 and takes its scratch files along.
        await press(page, exitButton);
        await release(page, exitButton);
        const code = await waitFor("the end of the editor", () =>
            page.evaluate(() => (window.editorExitCode === undefined ? null : String(window.editorExitCode))));
        const left = await page.evaluate((dir) => Module.FS.readdir(dir).filter((name) => name.endsWith(".tmp")), home);
        check("EXIT ends the editor with 0 and removes its scratch files", code === "0" && left.length === 0,
              "code " + code + ", left " + left.join(" "));
        await pointerOffCanvas(page);
        const exitEnd = await waitFor("the page's word on the end", () => endShown(page));
        check("after EXIT the page says the editor has ended with 0, in English, and offers a fresh start",
              exitEnd.text === "The editor has ended with exit code 0." && exitEnd.message === "" &&
                  exitEnd.button === "Start again" && exitEnd.cursor !== "none",
              JSON.stringify(exitEnd));

        // Started again: a fresh editor in the same page, which finds drive
        // B as the storage kept it at the end, without the scratch files the
        // end removed (but for its own lock). Address 210 does not answer:
        // its message in the window, and after a click the page says so in
        // English.
        await page.evaluate(() => Module.filesLetGo);
        const keptAtEnd = await storedNames(page);
        await startAgain(page);
        const freshB = await page.evaluate((dir) => Module.FS.readdir(dir).filter((name) => name[0] !== "."), home);
        check("Start again starts a fresh editor that finds drive B as the browser kept it, no scratch file of the one before",
              [voiceName, "dropped.sam", "take.VOC", "take-2.VOC"].every((name) => keptAtEnd.includes(name)) &&
                  !keptAtEnd.some((name) => name.endsWith(".tmp")) &&
                  freshB.filter((name) => name !== "sperre.tmp").sort().join(" ") === keptAtEnd.sort().join(" "),
              JSON.stringify({keptAtEnd, freshB}));
        await clickAndSettle(page, english);
        await clickAndSettle(page, address210);
        await press(page, english);
        await release(page, english);
        await pointerOffCanvas(page);
        const cardEnd = await waitFor("the page's word on the end", () => endShown(page));
        check("an address that does not answer ends with 2, and the page says so in English",
              cardEnd.code === 2 && cardEnd.text === "The editor has ended with exit code 2." &&
                  cardEnd.message === "No Sound Blaster, or the I/O address is wrong !" &&
                  cardEnd.button === "Start again" && cardEnd.cursor !== "none",
              JSON.stringify(cardEnd));

        // Once more: the fresh editor takes files and works, the dialog as the
        // golden screenshot has it.
        await startAgain(page);
        const input2 = await page.$("#open-files");
        await input2.uploadFile(voiceFixture);
        // Drive B holds the file File Save wrote before, which the opened one
        // replaces.
        const putAgain = await eventually("the opened file", async () =>
            sameBytes(await fsBytes(page, home + "/" + voiceName), voiceFixture));
        check("the editor started again takes opened files", putAgain);
        await clickAndSettle(page, english);
        await press(page, address220);
        await pointerOffCanvas(page);
        await checkFrame(page, "the editor started again shows the start dialog", golden("dialog_start_english_browser"));
        await release(page, address220);
        await settled(page);
        // Cancel in the selector ends the run (1) with no message.
        await press(page, selectorCancel);
        await release(page, selectorCancel);
        const cancelEnd = await waitFor("the page's word on the end", () => endShown(page));
        check("Cancel in the first selector ends with 1, and the page says so",
              cancelEnd.code === 1 && cancelEnd.text === "The editor has ended with exit code 1.", JSON.stringify(cancelEnd));

        // Undo and Redo in the page, over drive B as the first selection had
        // it, so that the selector is the desktop's: the keys and the fields
        // exchange the work area with the step's file and back.
        await reloadPage(page);
        await page.evaluate((dir, keep) => {
            for (const name of Module.FS.readdir(dir)) {
                const file = dir + "/" + name;
                if (!keep.includes(name) && Module.FS.isFile(Module.FS.stat(file).mode)) Module.FS.unlink(file);
            }
        }, home, [voiceName, "dropped.sam", "sperre.tmp"]);
        await startDialog(page);
        for (const click of [firstFile, loadButton, mark1, mark2]) await clickAndSettle(page, click);
        const beforeEdit = await fsBytes(page, home + "/daten.tmp");
        await clickAndSettle(page, volumeUpPart);
        const afterEdit = await fsBytes(page, home + "/daten.tmp");
        const steps = [
            {name: "Ctrl+Z", run: () => ctrlKey(page, "z"), want: beforeEdit},
            {name: "Ctrl+Y", run: () => ctrlKey(page, "y"), want: afterEdit},
            {name: "the Undo field", run: () => clickAndSettle(page, undoField), want: beforeEdit},
            {name: "Ctrl+Shift+Z", run: () => ctrlKey(page, "Z", true), want: afterEdit},
            {name: "the Undo field again", run: () => clickAndSettle(page, undoField), want: beforeEdit},
            {name: "the Redo field", run: () => clickAndSettle(page, redoField), want: afterEdit},
        ];
        const stepsWrong = [];
        for (const step of steps) {
            await step.run();
            const now = await fsBytes(page, home + "/daten.tmp");
            if (JSON.stringify(now) !== JSON.stringify(step.want)) stepsWrong.push(step.name);
        }
        check("in the page Undo and Redo, by their keys and their fields, give the work area back byte for byte",
              beforeEdit !== null && JSON.stringify(afterEdit) !== JSON.stringify(beforeEdit) && stepsWrong.length === 0,
              "wrong after " + stepsWrong.join(", "));

        // A reload over unsaved changes, its question accepted: the next
        // editor offers the session back after the start dialog, and Return
        // takes it, the work area as it was, unsaved, and the history with it.
        await clickAndSettle(page, echoPart);
        const echoed = await fsBytes(page, home + "/daten.tmp");
        const driveKept = async () => (await unkept(page)).length === 0;
        const keptBeforeReload = await eventually("drive B in the storage", driveKept);
        leaveWhenAsked = true;
        const asksBefore = dialogs.length;
        await reloadPage(page);
        const askedToLeave = dialogs.slice(asksBefore).includes("beforeunload");
        await startDialog(page);
        await pointerOffCanvas(page);
        await checkFrame(page, "after a reload over unsaved changes the editor asks to recover the session",
                         golden("question_recover_english"));
        await page.keyboard.press("Enter");
        await settled(page);
        const recovered = await fsBytes(page, home + "/daten.tmp");
        const markedUnsaved = await page.evaluate(() => Module.HEAPU8[Module._web_unsaved_changes()]);
        check("Return takes the session back: the work area as before the reload, its changes unsaved",
              keptBeforeReload && askedToLeave && JSON.stringify(recovered) === JSON.stringify(echoed) &&
                  markedUnsaved === 1,
              JSON.stringify({keptBeforeReload, askedToLeave, same: JSON.stringify(recovered) === JSON.stringify(echoed),
                              markedUnsaved}));
        await checkFrame(page, "the recovered session shows the main screen as the desktop left it, no file selector",
                         path.join(unsavedRun, "main_screen.png"));
        await ctrlKey(page, "z");
        check("the recovered session's Ctrl+Z takes back the echo",
              JSON.stringify(await fsBytes(page, home + "/daten.tmp")) === JSON.stringify(afterEdit));

        // Reloaded once more and answered with N: the editor starts clean,
        // the scratch files gone and the selector shown.
        const keptAgain = await eventually("drive B in the storage", driveKept);
        await reloadPage(page);
        const scratchFiles = () => page.evaluate((dir) =>
            Module.FS.readdir(dir).filter((name) => name.endsWith(".tmp") && name !== "sperre.tmp"), home);
        const scratchFound = await scratchFiles();
        await startDialog(page);
        await pointerOffCanvas(page);
        await checkFrame(page, "the session recovered and left unsaved is offered again after the next reload",
                         golden("question_recover_english"));
        await page.keyboard.press("n");
        await settled(page);
        const scratchLeft = await scratchFiles();
        check("N lets the session go: its scratch files are gone",
              keptAgain && scratchFound.includes("daten.tmp") && scratchLeft.length === 0,
              JSON.stringify({keptAgain, scratchFound, scratchLeft}));
        await clickAndSettle(page, firstFile);
        await pointerOffCanvas(page);
        await checkFrame(page, "after N the file selector shows as at a clean start",
                         path.join(selectorRun, "main_screen.png"), selectorPathLine, true);
        leaveWhenAsked = false;
        await press(page, selectorCancel);
        await release(page, selectorCancel);
        const cleanEnd = await waitFor("the page's word on the end", () => endShown(page));
        check("Cancel in that selector ends with 1", cleanEnd.code === 1, JSON.stringify(cleanEnd));
    } finally {
        await browser.close();
        server.close();
        fs.rmSync(work, {recursive: true, force: true});
    }
}

main().then(
    () => process.exit(failures.length === 0 ? 0 : 1),
    (error) => {
        console.log("FAIL " + error.message);
        process.exit(1);
    });
