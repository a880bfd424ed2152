// The web build in a real browser: Debian's chromium, headless, drawing in software, at a phone's viewport
// with touch, against the page served on 127.0.0.1. Each check prints "ok" or "FAIL" with what it saw;
// the last line is "N passed, N failed".
//
//   node browser_test.mjs [--bin build-web/bin] [--shots DIR] [--bench [--bench-out FILE]]
//
// --shots DIR writes the phone-size pictures there; --bench only measures: the first level's first frame
// after the page began to load (the best of five loads in a warm browser, and the first in a fresh one), then
// the frame time the page reports while the autoplay plays (median, against the 60 Hz budget); --bench-out
// keeps the five loads' figures in FILE, as a benchmark program writes its own (for the bench summary). The browser is the chromium on PATH, or
// FORMHAND_CHROMIUM.
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import http from "node:http";
import os from "node:os";
import path from "node:path";

const here = path.dirname(new URL(import.meta.url).pathname);
const argv = process.argv.slice(2);
const option = (name, fallback) => {
  const i = argv.indexOf(name);
  return i >= 0 ? argv[i + 1] : fallback;
};
const binDir = path.resolve(option("--bin", path.join(here, "../../build-web/bin")));
const shotsDir = option("--shots", null);
const bench = argv.includes("--bench");
const benchOut = option("--bench-out", null);
// A phone held upright.
const phone = { width: 390, height: 844, deviceScaleFactor: 2, isMobile: true, hasTouch: true };

let passed = 0, failed = 0;
function check(ok, what, seen) {
  if (ok) passed++;
  else failed++;
  console.log(`${ok ? "ok  " : "FAIL"} ${what}${seen === undefined ? "" : ": " + JSON.stringify(seen)}`);
}

function findChromium() {
  if (process.env.FORMHAND_CHROMIUM) return process.env.FORMHAND_CHROMIUM;
  for (const name of ["chromium", "chromium-browser", "google-chrome"]) {
    try {
      return execFileSync("sh", ["-c", `command -v ${name}`], { encoding: "utf8" }).trim();
    } catch {}
  }
  throw new Error("no chromium on PATH (scripts/install-deps.sh installs it; FORMHAND_CHROMIUM names another)");
}

// The build's folder over HTTP, on 127.0.0.1 and a free port.
const types = { ".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm" };
function serve(dir) {
  const server = http.createServer((req, res) => {
    let name = path.normalize(decodeURIComponent(new URL(req.url, "http://x").pathname)).replace(/^\/+/, "");
    // Below /generic/ the same files, the program under a generic type, as a host that knows no wasm serves it.
    const generic = name.startsWith("generic/");
    if (generic) name = name.slice("generic/".length);
    const file = path.join(dir, name || "index.html");
    if (!file.startsWith(dir) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      res.writeHead(404).end();
      return;
    }
    // As scripts/web/serve.py serves it: the browser keeps each file and asks each time whether it changed.
    const modified = fs.statSync(file).mtime.toUTCString();
    if (req.headers["if-modified-since"] === modified) {
      res.writeHead(304).end();
      return;
    }
    const type = generic && path.extname(file) === ".wasm" ? null : types[path.extname(file)];
    res.writeHead(200, { "Content-Type": type || "application/octet-stream",
      "Last-Modified": modified, "Cache-Control": "no-cache" });
    fs.createReadStream(file).pipe(res);
  });
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve(server)));
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
async function waitFor(page, what, test, seconds) {
  const end = Date.now() + seconds * 1000;
  let state = null;
  while (Date.now() < end) {
    state = await page.evaluate(() => window.formhandState && window.formhandState());
    if (state && test(state)) return state;
    await sleep(100);
  }
  const errors = await page.evaluate(() => document.getElementById("error").textContent);
  console.log(`  (waited ${seconds} s for ${what}; last state ${JSON.stringify(state)}; page errors ${JSON.stringify(errors)})`);
  return null;
}

// How many distinct colours the page shows (a blank or single-colour page shows one or two).
async function colours(page) {
  const png = await page.screenshot({ encoding: "base64" });
  return page.evaluate(async (data) => {
    const img = new Image();
    img.src = "data:image/png;base64," + data;
    await img.decode();
    const c = document.createElement("canvas");
    c.width = img.width;
    c.height = img.height;
    const g = c.getContext("2d");
    g.drawImage(img, 0, 0);
    const px = g.getImageData(0, 0, c.width, c.height).data;
    const seen = new Set();
    for (let i = 0; i < px.length; i += 4 * 37) seen.add((px[i] << 16) | (px[i + 1] << 8) | px[i + 2]);
    return seen.size;
  }, png);
}

async function shot(page, name) {
  if (!shotsDir) return;
  fs.mkdirSync(shotsDir, { recursive: true });
  await page.screenshot({ path: path.join(shotsDir, name) });
}

// Touches through the browser's own touch input: several fingers at once, as on a phone.
async function touch(cdp, type, points) {
  await cdp.send("Input.dispatchTouchEvent", {
    type,
    touchPoints: points.map(([x, y, id]) => ({ x, y, id, radiusX: 4, radiusY: 4, force: 1 })),
  });
}

async function main() {
  if (!fs.existsSync(path.join(binDir, "formhand.wasm"))) {
    console.log(`${binDir} holds no web build: \`make web\` builds it`);
    process.exit(process.env.CI ? 1 : 77);
  }
  // Loaded only now, so that a tree without the web build skips the test before needing the npm packages.
  const { default: puppeteer } = await import("puppeteer-core");
  const server = await serve(binDir);
  const url = `http://127.0.0.1:${server.address().port}/`;
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "formhand-chromium-"));
  const args = ["--enable-unsafe-swiftshader", "--use-angle=swiftshader", "--disable-quic", "--no-first-run",
    "--disable-background-networking", "--disable-component-update", "--disable-sync",
    "--autoplay-policy=no-user-gesture-required"];
  // Chromium refuses to start as root without it; it turns off the browser's own protection.
  if (process.getuid?.() === 0) args.push("--no-sandbox");
  const browser = await puppeteer.launch({ executablePath: findChromium(), headless: true, args,
    userDataDir: profile });
  try {
    const page = await browser.newPage();
    await page.emulate({ viewport: phone,
      userAgent: "Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) Mobile" });
    const errors = [];
    page.on("pageerror", (e) => errors.push(e.message));
    const cdp = await page.createCDPSession();

    if (bench) {
      // The first level's first frame, in milliseconds after the page began to load: once in the fresh
      // browser (nothing of the page in its caches), then five times again (the browser's caches warm, as for
      // a player coming back), the best of those five counting, their spread beside it.
      const loads = [];
      for (let i = 0; i < 6; i++) {
        const each = await browser.newPage();
        await each.emulate({ viewport: phone, userAgent: await page.evaluate(() => navigator.userAgent) });
        await each.goto(url, { waitUntil: "load" });
        const s = await waitFor(each, "the first level's first frame", (t) => t.page_startup_ms > 0, 60);
        if (!s) throw new Error("the first level never showed");
        // Where the time went: the page's own marks and when each file had arrived.
        s.marks = await each.evaluate(() => Object.fromEntries([
          ...performance.getEntriesByType("resource").filter((e) => /formhand\.(js|wasm|data)$/.test(e.name))
            .map((e) => [e.name.replace(/.*\//, "") + " arrived", e.responseEnd]),
          ...performance.getEntriesByType("mark").map((e) => [e.name.replace(/^formhand: /, ""), e.startTime])]));
        loads.push(s);
        await each.close();
      }
      const [cold, ...warm] = loads;
      const best = warm.reduce((a, b) => (b.page_startup_ms < a.page_startup_ms ? b : a));
      const worst = Math.max(...warm.map((s) => s.page_startup_ms));
      const goal = 250;
      console.log(`the page's first frame of the first level ${best.page_startup_ms.toFixed(0)} ms ` +
        `±${(100 * (worst / best.page_startup_ms - 1)).toFixed(0)} % after the page began to load, ` +
        `${best.startup_ms.toFixed(0)} ms after the program started (in a fresh browser ` +
        `${cold.page_startup_ms.toFixed(0)} ms) (goal <= ${goal} ms) ${best.page_startup_ms <= goal ? "ok" : "MISSED"}`);
      const steps = (s) => Object.entries(s.marks).concat([["first level frame", s.page_startup_ms]])
        .sort((a, b) => a[1] - b[1]).map(([what, ms]) => `${ms.toFixed(0)} ${what}`).join(", ");
      console.log(`  the best warm load, in ms after the page began to load: ${steps(best)}`);
      console.log(`  the load in a fresh browser: ${steps(cold)}`);
      if (benchOut)
        fs.writeFileSync(benchOut, JSON.stringify({ benchmarks: warm.map((s) => ({
          name: "BM_WebPageFirstFrame", run_type: "iteration", time_unit: "ms", cpu_time: s.page_startup_ms,
          real_time: s.page_startup_ms, page_startup_ms: s.page_startup_ms, startup_ms: s.startup_ms,
          cold_page_startup_ms: cold.page_startup_ms })) }, null, 1));

      await page.goto(url + "?args=--autoplay", { waitUntil: "load" });
      await waitFor(page, "the level", (s) => s.game.player, 60);
      await sleep(10000); // ten seconds of play at the phone's viewport
      const s = await page.evaluate(() => window.formhandState());
      const budget = 1000 / 60;
      console.log(`in the browser at ${phone.width}x${phone.height} (pixel ratio ${phone.deviceScaleFactor}), ` +
        `${s.frames} frames: a frame's step (the game and the issuing of its drawing) takes ` +
        `${s.step_wall_ms.toFixed(2)} ms on the wall clock at the median (goal: within the ${budget.toFixed(1)} ` +
        `ms of 60 Hz) ${s.step_wall_ms <= budget ? "ok" : "MISSED"}; the browser shows a frame ` +
        `every ${s.frame_interval_ms.toFixed(1)} ms at the median`);
      return;
    }

    // Loads and draws.
    await page.goto(url, { waitUntil: "load" });
    let state = await waitFor(page, "the first level", (s) => s.game.player && s.frames > 30, 60);
    check(state !== null, "the page loads and plays the first level", state && state.game);
    check(state !== null && state.startup_ms > 0 && state.page_startup_ms >= state.startup_ms,
      "the page says when the first level's first frame showed, after the program's and the page's start",
      state && [state.startup_ms, state.page_startup_ms]);
    // The page's timeline names each thing main waits for, each before main starts.
    const marks = await page.evaluate(() => Object.fromEntries(performance.getEntriesByType("mark")
      .map((e) => [e.name.replace(/^formhand: /, ""), e.startTime])));
    const awaited = ["program's script ran", "program instantiated", "packed assets in place", "stored progress read"];
    check(marks["main starts"] > 0 && awaited.every((what) => marks[what] > 0 && marks[what] <= marks["main starts"]),
      "the page marks when the program was instantiated, the packed assets were in place and the stored " +
      "progress was read, each before main starts", marks);
    // The sound starts once the first level has shown (this browser needs no touch for it).
    const sound = await page.evaluate(() => Module.SDL2 && Module.SDL2.audioContext &&
      Module.SDL2.audioContext.state);
    check(sound === "running", "the sound has started after the first level's first frame", sound);
    const shown = await colours(page);
    check(shown > 20, "the page draws the game (distinct colours on the screen)", shown);
    const layout = await page.evaluate(() => {
      const c = document.getElementById("canvas");
      const r = c.getBoundingClientRect();
      return { css: [r.width, r.height], pixels: [c.width, c.height], scroll: [scrollX, scrollY],
        loading: getComputedStyle(document.getElementById("loading")).display };
    });
    check(layout.css[0] === phone.width && layout.css[1] === phone.height &&
      layout.pixels[0] === phone.width * phone.deviceScaleFactor &&
      layout.pixels[1] === phone.height * phone.deviceScaleFactor && layout.loading === "none",
      "the canvas fills the screen at the device's pixel ratio, the loading bar gone", layout);
    await shot(page, "web-level-start.png");

    // A finger on the joystick drags forward while a second one taps the scissors button.
    const before = state.game.player;
    const at = (f) => [f[0] * phone.width, f[1] * phone.height];
    const [sx, sy] = at(state.buttons.Scissors);
    const [jx, jy] = [phone.width * 0.5, phone.height * 0.62];
    await touch(cdp, "touchStart", [[jx, jy, 1]]);
    for (let i = 1; i <= 5; i++) {
      await touch(cdp, "touchMove", [[jx, jy - 12 * i, 1]]);
      await sleep(30);
    }
    await touch(cdp, "touchStart", [[jx, jy - 60, 1], [sx, sy, 2]]);
    await sleep(150);
    await touch(cdp, "touchEnd", [[sx, sy, 2]]); // the scissors finger lifts, the other runs on
    await sleep(600);
    state = await page.evaluate(() => window.formhandState());
    await shot(page, "web-scissors-run.png");
    await touch(cdp, "touchEnd", [[jx, jy - 60, 1]]);
    const moved = state.game.player.position[2] - before.position[2];
    check(state.game.player.form === "Scissors", "a tap on the scissors button while the other finger runs " +
      "turns the hand to scissors", state.game.player.form);
    check(moved > 0.5, "the drag on the joystick runs the hand forward (units along z)", moved);
    const scroll = await page.evaluate(() => [scrollX, scrollY, visualViewport.scale]);
    check(scroll[0] === 0 && scroll[1] === 0 && scroll[2] === 1, "the touches neither scroll nor zoom the page", scroll);

    // Hidden behind another tab the game stands still, and it goes on when shown again.
    const seconds = () => page.evaluate(() => [document.visibilityState, window.formhandState().seconds]);
    const other = await browser.newPage();
    await other.bringToFront();
    await sleep(300);
    const hidden = await seconds();
    await sleep(1000);
    const stillHidden = await seconds();
    await page.bringToFront();
    await sleep(500);
    const shownAgain = await seconds();
    await other.close();
    check(hidden[0] === "hidden" && stillHidden[1] === hidden[1] && shownAgain[0] === "visible" &&
      shownAgain[1] > hidden[1] && shownAgain[1] - hidden[1] < 0.9,
      "no game time passes while the page is hidden, and play goes on when it is shown",
      [hidden, stillHidden, shownAgain]);

    // The autoplay wins the first level in the browser; the next level's start is stored.
    await page.goto(url + "?args=--autoplay", { waitUntil: "load" });
    const saves = await page.evaluate(() => window.formhandSaves);
    if (await waitFor(page, "the duel", (s) => s.game.interaction === "Opponent_hand" ||
        (s.game.player && s.game.player.interaction === "Opponent_hand"), 60))
      await shot(page, "web-duel.png");
    state = await waitFor(page, "the first level won",
      (s) => s.levels.length > 0 && s.levels[0].result === "won", 90);
    check(state !== null, "the autoplay wins the first level", state && state.levels);
    state = await waitFor(page, "the second level started and stored",
      (s) => s.game.level === 2 && s.game.player, 30);
    const stored = await page.evaluate(async (n) => {
      for (let i = 0; i < 50 && window.formhandSaves <= n; i++) await new Promise((r) => setTimeout(r, 100));
      return window.formhandSaves;
    }, saves);
    check(state !== null && stored > saves, "the second level starts and the progress is stored", stored);

    // A reload starts where the stored progress says.
    await page.goto(url, { waitUntil: "load" });
    state = await waitFor(page, "the stored level after a reload", (s) => s.game.player, 60);
    check(state !== null && state.game.level === 2 && state.game.scene === 1,
      "after a reload the game goes on at the stored level", state && state.game);
    await shot(page, "web-after-reload.png");

    // A host that serves the program under a generic type: it is compiled from its bytes instead, and plays.
    await page.goto(url + "generic/", { waitUntil: "load" });
    state = await waitFor(page, "the level, the program served under a generic type", (s) => s.game.player, 60);
    check(state !== null, "served as application/octet-stream instead of application/wasm, the program still " +
      "loads and plays", state && state.game);
    check(errors.length === 0, "no script errors on the page", errors);

    // A program error shows on the page, as the desktop prints it.
    await page.goto(url + "?args=--level 99", { waitUntil: "load" });
    const shownError = await page.waitForFunction(() => {
      const box = document.getElementById("error");
      return getComputedStyle(box).display !== "none" && box.textContent;
    }, { timeout: 30000 }).then((h) => h.jsonValue()).catch(() => null);
    check(shownError && shownError.includes("formhand: --level 99: the build holds level scenes"),
      "an error of the program shows on the page", shownError);
  } finally {
    await browser.close();
    server.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
  console.log(`${passed} passed, ${failed} failed`);
  process.exit(failed === 0 ? 0 : 1);
}

main().catch((e) => {
  console.log(`FAIL the browser test stopped: ${e.stack || e}`);
  process.exit(1);
});
