// The Echo over the whole view of a work area of the largest length, in the
// browser build running in headless Chromium: the time from the press on
// the Echo button to the editor's next wait for input, median of five
// echoes, each on a freshly loaded file. The redraw after it is timed too.
// With volume-up, Volume Up over the same view instead (a rebuild of the
// whole work area in its order, where the Echo writes from the end).
//
//   node bench/web_echo.mjs [WEB_DIR] [echo|volume-up]   (default: build-web, as ./web.sh --build makes it; echo)
//
// Needs the browser tests' npm packages (cd tests/web && npm ci).

import {createRequire} from "node:module";
import path from "node:path";
import {fileURLToPath} from "node:url";

import {serve} from "../web/serve.mjs";
import {chromiumOnPath, waiter} from "../tests/web/headless_chromium.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const source = path.resolve(here, "..");
const puppeteer = createRequire(path.join(source, "tests/web/package.json"))("puppeteer-core");
const webDir = path.resolve(process.argv[2] ?? path.join(source, "build-web"));
const runs = 5;
const volumeUp = process.argv[3] === "volume-up";
const echoDelay = 3200;
const growth = volumeUp ? 0 : echoDelay;
const samples = 16777213 - echoDelay;  // the echo grows the work area by its delay

const clicks = {
    english: {button: "left", x: 360, y: 290},
    address220: {button: "left", x: 210, y: 360},
    firstFile: {button: "left", x: 400, y: 33},
    load: {button: "left", x: 420, y: 270},
    mark1: {button: "left", x: 0, y: 100},
    mark2: {button: "right", x: 639, y: 100},
    echo: volumeUp ? {button: "left", x: 170, y: 375} : {button: "left", x: 52, y: 405},
    fileLoad: {button: "left", x: 520, y: 428},
};

const waitFor = waiter(120000);

async function click(page, {button, x, y}) {
    const box = await page.evaluate(() => {
        const rect = document.getElementById("screen").getBoundingClientRect();
        return {left: rect.left, top: rect.top, width: rect.width, height: rect.height};
    });
    await page.mouse.move(box.left + ((x + 0.5) * box.width) / 640, box.top + ((y + 0.5) * box.height) / 480);
    await page.mouse.down({button});
    await page.mouse.up({button});
}

// The ends of the idle polls since the last press on the canvas.
const pollsSincePress = (page) =>
    page.evaluate(() => window.idlePollEnds.filter((t) => t > window.presses[window.presses.length - 1]));

// Clicks and waits until two idle polls have ended since the press: the
// editor has handled the click and waits for input again. (The page answers
// also in the middle of a long operation, which gives the tab back now and
// then, but no idle poll ends then.)
async function clickAndSettle(page, where) {
    await click(page, where);
    await waitFor("the editor to wait for input", async () => (await pollsSincePress(page)).length >= 2);
}

async function main() {
    const server = await serve(webDir);
    const args = ["--headless=new", "--disable-gpu", "--no-first-run", "--disable-background-networking"];
    if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
    const browser = await puppeteer.launch({executablePath: chromiumOnPath(), headless: "new", args});
    try {
        const page = await browser.newPage();
        await page.setViewport({width: 1400, height: 1100});
        await page.goto("http://127.0.0.1:" + server.address().port + "/");
        await waitFor("the start dialog", () => page.evaluate(() => (window.Module?.idlePolls ?? 0) > 0));
        // A voice file of noise in drive B, made in the page; the time of
        // each idle poll's end, and of each press on the canvas.
        await page.evaluate((count) => {
            const header = [...new TextEncoder().encode("Creative Voice File"), 0x1a, 0x1a, 0x00, 0x0a, 0x01, 0x29, 0x11];
            const length = count + 2;
            const file = new Uint8Array(header.length + 6 + count + 1);
            file.set(header);
            file.set([1, length & 0xff, (length >> 8) & 0xff, length >> 16, 165, 0], header.length);
            let state = 12345;
            for (let i = 0; i < count; ++i) {
                state = (Math.imul(state, 1664525) + 1013904223) >>> 0;
                file[header.length + 6 + i] = state >>> 24;
            }
            Module.FS.writeFile("/home/web_user/noise.voc", file);
            let polls = Module.idlePolls ?? 0;
            window.idlePollEnds = [];
            Object.defineProperty(Module, "idlePolls", {
                get: () => polls,
                set: (value) => {
                    polls = value;
                    window.idlePollEnds.push(performance.now());
                },
            });
            window.presses = [];
            document.getElementById("screen").addEventListener("mousedown", () => window.presses.push(performance.now()), true);
        }, samples);
        await clickAndSettle(page, clicks.english);
        await clickAndSettle(page, clicks.address220);
        const times = [];
        for (let run = 0; run < runs; ++run) {
            if (run > 0) {
                // The echo before left changes: "Save changes?" is answered
                // with N, and the file selector comes.
                await clickAndSettle(page, clicks.fileLoad);
                const polls = await page.evaluate(() => window.idlePollEnds.length);
                await page.keyboard.press("KeyN");
                await waitFor("the file selector", async () =>
                    (await page.evaluate(() => window.idlePollEnds.length)) >= polls + 2);
            }
            await clickAndSettle(page, clicks.firstFile);
            await clickAndSettle(page, clicks.load);
            await clickAndSettle(page, clicks.mark1);
            await clickAndSettle(page, clicks.mark2);
            await clickAndSettle(page, clicks.echo);
            // The press reaches the editor at the end of the idle poll it
            // waits in (10 ms at most); the first idle poll after the echo
            // ends 10 ms after it began.
            const ended = await pollsSincePress(page);
            times.push(ended[1] - ended[0] - 10);
        }
        const grown = await page.evaluate(() => Module.FS.stat("/home/web_user/daten.tmp").size);
        if (grown !== 26 + 6 + samples + growth + 1) throw new Error("the work area is not as the edit leaves it: " + grown);
        times.sort((a, b) => a - b);
        console.log((volumeUp ? "volume up" : "echo") + " over the whole view of " + samples + " samples in the page: " + times.map((t) => t.toFixed(0)).join(", ") +
                    " ms; median " + times[Math.floor(runs / 2)].toFixed(0) + " ms");
    } finally {
        await browser.close();
        server.close();
    }
}

await main();
