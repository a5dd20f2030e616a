// The web build played in Debian's headless Chromium by touch, at a phone's viewport (640x360 CSS
// pixels at 2x: the 1280x720 screen the story's input script was written for).
//
// 1. The story (tests/playthrough/story.input) from the boot scene to the final screen, in
//    Portuguese: its touches and its tap on New Game go in as the browser's own touch events
//    (the DevTools protocol), each at its run time; the page steps the game's frames at the fixed
//    frame time (brevmoor_step_until) so the run takes the frames the native one takes, and its
//    dumps and quit stay in the game's own script. The log must pass every check of the native
//    playthrough test (tests/web/StoryLog.js). The menu and the hall by flashlight are saved.
// 2. The page reloaded offline, at 844x390: the service worker serves it, the saved language is
//    found in the browser's storage, and Quit is hidden. The menu is saved again.
// 3. The page hidden with a finger down: the game is paused and silent and the finger let go.
// 4. The phone turned upright with a finger down: the same behind the "turn your phone" card.
//
// usage: node playthrough.js SITE_DIR SOURCE_DIR OUT_DIR    (prints "N passed, N failed")
"use strict";
const fs = require("fs");
const path = require("path");
const { spawn } = require("child_process");
const { launch } = require("./Browser.js");
const { checkStory, readLog, component } = require("./StoryLog.js");

const [site, source, out] = process.argv.slice(2);
if (!site || !source || !out) {
  console.error("usage: node playthrough.js SITE_DIR SOURCE_DIR OUT_DIR");
  process.exit(2);
}
fs.mkdirSync(out, { recursive: true });

const results = [];
function record(name, failures) {
  results.push({ name, failures });
  console.log((failures.length ? "FAILED " : "passed ") + name);
  for (const f of failures.slice(0, 40)) console.log("    " + f);
}

/// The project's own server on a free port, serving a copy of the site (the last test puts a new
/// version in it); resolves to its address.
const served = path.join(out, "site");
function serve() {
  fs.rmSync(served, { recursive: true, force: true });
  fs.cpSync(site, served, { recursive: true });
  return new Promise((resolve, reject) => {
    const server = spawn(path.join(source, "scripts", "web-serve"), [served], {
      env: { ...process.env, HOST: "127.0.0.1", PORT: "0", QUIET: "1" },
      stdio: ["ignore", "pipe", "inherit"],
    });
    server.stdout.on("data", (chunk) => {
      const m = /http:\/\/[\d.]+:\d+\//.exec(String(chunk));
      if (m) resolve({ server, url: m[0] });
    });
    server.on("exit", (code) => reject(new Error("web-serve ended with " + code)));
  });
}

/// The story's events in order: touches (a click is a tap), dumps and the quit.
function readScript(file) {
  const events = [];
  for (const raw of fs.readFileSync(file, "utf8").split("\n")) {
    const line = raw.replace(/#.*/, "").trim();
    if (!line) continue;
    const w = line.split(/\s+/);
    const time = parseFloat(w[0]);
    if (w[1] === "touch") events.push({ time, id: +w[2], phase: w[3], x: +w[4], y: +w[5] });
    else if (w[1] === "click") events.push({ time, id: 99, phase: "tap", x: +w[2], y: +w[3] });
    else if (w[1] === "dump") events.push({ time, dump: w[2] });
    else if (w[1] === "quit") events.push({ time, quit: true });
    else throw new Error("the browser run does not play: " + line);
  }
  return events;
}

/// Fingers held, in CSS pixels; each change goes to the page as a DevTools touch event. The
/// script's points are screen pixels of 1280x720 with y up; the page is 640x360 CSS pixels.
class Fingers {
  constructor(cdp, height) { this.cdp = cdp; this.height = height; this.down = new Map(); }
  point(x, y) { return { x: x / 2, y: (this.height * 2 - y) / 2 }; }
  points() { return [...this.down.entries()].map(([id, p]) => ({ x: p.x, y: p.y, id, radiusX: 4, radiusY: 4, force: 1 })); }
  async send(type) { await this.cdp.send("Input.dispatchTouchEvent", { type, touchPoints: type === "touchEnd" && !this.down.size ? [] : this.points() }); }
  async apply(e) {
    const p = this.point(e.x, e.y);
    if (e.phase === "down" || e.phase === "tap") {
      this.down.set(e.id, p);
      await this.send("touchStart");
    }
    if (e.phase === "move") {
      this.down.set(e.id, p);
      await this.send("touchMove");
    }
    if (e.phase === "up" || e.phase === "tap") {
      this.down.delete(e.id);
      await this.send("touchEnd");
    }
  }
}

const FRAME = 1 / 60;
// Where the interstitial's close button is on a 1280x720 screen (engine/ads/SandboxOverlay.cpp:
// 140 units square, 30 from the top right corner, at the 1920x1080 canvas's scale).
const AD_CLOSE = { x: 1280 - 20 - 140 / 3, y: 720 - 20 - 140 / 3 };

async function stepUntil(page, time, stopAtPause = 0) {
  return page.evaluate(([t, s]) => Module._brevmoor_step_until(t, s), [time, stopAtPause]);
}
// Emscripten's OpenAL: the sources playing now (0x1012 is AL_PLAYING).
const playingSources = (page) => page.evaluate(() => (typeof AL !== "undefined" && AL.currentCtx
  ? Object.values(AL.currentCtx.sources).filter((s) => s && s.state === 0x1012).length : -1));
// The player's walking speed in the last dump of "player" among `entries`; -1 without one.
function playerSpeed(entries) {
  const body = component((entries.filter((e) => e.dumpId === "player").pop() || {}).dump, "Rigidbody");
  return body && body.state ? Math.hypot(body.state.velocity[0], body.state.velocity[2]) : -1;
}
// Two frames of the page's own, so a change of its size has reached the layout and the canvas.
const twoFrames = (page) => page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
const adShowing = (page) => page.evaluate(() => Module._brevmoor_ad_showing() === 1);
async function newPage(context, test) {
  const page = context.pages()[0] || (await context.newPage());
  await page.addInitScript((t) => { window.brevmoorTest = t; }, test);
  const errors = [];
  page.on("pageerror", (e) => errors.push("page error: " + e.message));
  return { page, errors };
}

async function playStory(context, url) {
  const events = readScript(path.join(source, "tests", "playthrough", "story.input"));
  const { page, errors } = await newPage(context, { manualFrames: true, args: ["--lang", "pt", "--seconds", "400"] });
  await page.goto(url);
  await page.waitForFunction(() => window.brevmoorStarted || window.brevmoorProblem, null, { timeout: 120000 });
  const problem = await page.evaluate(() => window.brevmoorProblem);
  if (problem) return record("the story by touch", ["the page says: " + problem]);
  const cdp = await context.newCDPSession(page);
  const fingers = new Fingers(cdp, 360);
  const failures = [];
  // The script's times assume a headless run's interstitials, closed by themselves after two
  // seconds; here the player taps the close button once it shows (after three), so everything
  // after an ad comes that much later in run time.
  let shift = 0;
  let ads = 0;
  async function advance(scriptTime) {
    for (;;) {
      const reached = await stepUntil(page, scriptTime + shift, 1);
      if (reached < 0) return false;
      if (!(await adShowing(page))) {
        if (reached >= scriptTime + shift - 1e-6) return true;
        continue;  // the pause panel paused the World: on to the time
      }
      const shown = reached;
      ++ads;
      if ((await stepUntil(page, shown + 3.1)) < 0) return false;
      await fingers.apply({ id: 98, phase: "tap", x: AD_CLOSE.x, y: AD_CLOSE.y });
      const closed = await stepUntil(page, shown + 3.1 + FRAME);
      if (closed < 0) return false;
      if (await adShowing(page)) { failures.push("the ad did not close on a tap of its close button"); return false; }
      shift += Math.round((closed - (shown + 2.0)) / FRAME) * FRAME;
    }
  }
  const shots = [
    { time: 1.4, file: "web-menu-640x360.png" },
    { time: 43.65, file: "web-hall-flashlight.png" },
  ];
  for (const e of events) {
    while (shots.length && shots[0].time <= e.time) {
      const shot = shots.shift();
      if (!(await advance(shot.time))) break;
      await page.screenshot({ path: path.join(out, shot.file) });
    }
    if (!(await advance(e.time))) break;
    if (e.quit) break;
    if (e.dump) await page.evaluate((id) => Module.ccall("brevmoor_dump", null, ["string"], [id]), e.dump);
    else await fingers.apply(e);
  }
  const lines = await page.evaluate(() => window.brevmoorLog);
  fs.writeFileSync(path.join(out, "story-pt.log"), lines.join("\n") + "\n");
  failures.push(...errors, ...checkStory(lines, path.join(site, "..", "assets", "Localization", "pt.json")));
  if (ads < 2) failures.push(`${ads} interstitials closed by a tap; the story has two`);
  // The browser's storage holds the preferences and nothing else: WebGL keeps no shader programs.
  const stored = await page.evaluate(() => FS.readdir("/storage").filter((f) => f !== "." && f !== ".."));
  if (stored.join() !== "preferences.json") failures.push("the browser's storage holds " + JSON.stringify(stored));
  if (!lines.some((l) => l.includes("[App] Window 1280x720")))
    failures.push("the page's screen is not 1280x720 device pixels: " + (lines.find((l) => l.includes("[App] Window")) || "no window line"));
  record("the story by touch from the boot scene to the final screen (pt)", failures);
  return page;
}

/// The second visit: offline, another phone's size, the language from the browser's storage.
async function reloadOffline(context, url) {
  const page = context.pages()[0];
  await page.setViewportSize({ width: 844, height: 390 });
  await page.addInitScript(() => {
    window.brevmoorTest = { manualFrames: true, args: ["--input", "/test/menu.input"],
                            files: { "/test/menu.input": "1.0 dump persistent/localization\n1.0 dump quitButton\n1.0 dump newGameButton\n" } };
  });
  await context.setOffline(true);
  await page.goto(url);
  await page.waitForFunction(() => window.brevmoorStarted || window.brevmoorProblem, null, { timeout: 120000 });
  const failures = [];
  const problem = await page.evaluate(() => window.brevmoorProblem);
  if (problem) failures.push("the page says: " + problem);
  else {
    await stepUntil(page, 1.2);
    await page.screenshot({ path: path.join(out, "web-menu.png") });
    // Turned (or resized): the canvas follows at device pixels.
    await page.setViewportSize({ width: 640, height: 360 });
    await twoFrames(page);
    await stepUntil(page, 1.3);
    const size = await page.evaluate(() => { const c = document.getElementById("canvas"); return [c.width, c.height]; });
    if (size[0] !== 1280 || size[1] !== 720) failures.push("after a resize to 640x360 the canvas is " + size.join("x"));
    // A notch on the left (the page's safe area, 40 CSS pixels): the menu keeps clear of it.
    const titleX = async () => {
      await page.evaluate(() => Module.ccall("brevmoor_dump", null, ["string"], ["title"]));
      const all = readLog(await page.evaluate(() => window.brevmoorLog)).filter((e) => e.dumpId === "title");
      return all.length ? all[all.length - 1].dump.position[0] : NaN;
    };
    const before = await titleX();
    await page.evaluate(() => document.documentElement.style.setProperty("--brevmoor-safe-left", "40px"));
    await stepUntil(page, 1.4);
    const after = await titleX();
    if (!(after - before > 60)) failures.push(`the title did not move clear of an 80-pixel inset (${before} -> ${after})`);
    const lines = await page.evaluate(() => window.brevmoorLog);
    fs.writeFileSync(path.join(out, "reload.log"), lines.join("\n") + "\n");
    const entries = readLog(lines);
    const dump = (id) => (entries.find((e) => e.dumpId === id) || {}).dump;
    const manager = component(dump("persistent/localization"), "LocalizationManager");
    if (!manager || !manager.state || manager.state.currentLanguage !== "pt")
      failures.push("the saved language is not back: " + JSON.stringify(manager && manager.state));
    const quit = dump("quitButton");
    if (!quit || quit.activeInHierarchy !== false) failures.push("Quit is shown on the page");
    if (!entries.some((e) => e.message.includes("[App] Window 1688x780")))
      failures.push("the canvas is not at device pixels (1688x780)");
    for (const e of entries) if (e.level === "error") failures.push("error: " + e.message);
  }
  await context.setOffline(false);
  record("reloaded offline: the service worker's copy, the saved language, no Quit", failures);
}

/// The page hidden while a finger is down (the phone locked): paused, silent, the finger let go.
async function hideWithFingerDown(context, url) {
  const page = context.pages()[0];
  await page.setViewportSize({ width: 640, height: 360 });
  await page.addInitScript(() => {
    window.brevmoorTest = { manualFrames: true, args: ["--scene", "Game", "--input", "/test/hide.input"],
                            files: { "/test/hide.input": "25.6 dump player\n25.8 call LocalizationManager SetLanguage en\n" } };
  });
  await page.goto(url);
  await page.waitForFunction(() => window.brevmoorStarted || window.brevmoorProblem, null, { timeout: 120000 });
  const failures = [];
  const problem = await page.evaluate(() => window.brevmoorProblem);
  if (problem) {
    record("hidden page: paused, silent, fingers released", ["the page says: " + problem]);
    return;
  }
  const cdp = await context.newCDPSession(page);
  const fingers = new Fingers(cdp, 360);
  const playing = () => playingSources(page);
  // After the intro the weather plays and the controls are the player's.
  await stepUntil(page, 24.0);
  await fingers.apply({ id: 1, phase: "down", x: 320, y: 200 });
  await stepUntil(page, 24.1);
  await fingers.apply({ id: 1, phase: "move", x: 320, y: 350 }); // the stick pushed forward
  await stepUntil(page, 25.0);
  const hide = (hidden) => page.evaluate((h) => {
    Object.defineProperty(document, "hidden", { configurable: true, get: () => h });
    Object.defineProperty(document, "visibilityState", { configurable: true, get: () => (h ? "hidden" : "visible") });
    document.dispatchEvent(new Event("visibilitychange"));
  }, hidden);
  const playingBefore = await playing();
  await hide(true);
  const before = await page.evaluate(() => Module._brevmoor_run_time());
  const after = await stepUntil(page, 25.3); // frames asked for while hidden do not run
  if (after !== before) failures.push(`the game went on while hidden (${before} -> ${after})`);
  const playingHidden = await playing();
  await hide(false);
  // Back: the stick is no longer held, so the player stands still from the first frame.
  await stepUntil(page, 25.7);
  const lines = await page.evaluate(() => window.brevmoorLog);
  const entries = readLog(lines);
  const speed = playerSpeed(entries);
  if (!(speed >= 0 && speed < 0.05)) failures.push("the player still walks after the page came back (speed " + speed + ")");
  // A browser whose storage refuses the save (full, or private): a warning, and the game goes on.
  await page.evaluate(() => {
    const real = FS.syncfs;
    FS.syncfs = (populate, done) => (populate ? real.call(FS, populate, done) : done(new Error("QuotaExceededError")));
  });
  await stepUntil(page, 26.0);
  const later = readLog(await page.evaluate(() => window.brevmoorLog));
  if (!later.some((e) => e.level === "warning" && e.message.startsWith("[Preferences] the browser did not keep the settings")))
    failures.push("no warning when the browser's storage refused the save");
  if (later.some((e) => e.level === "error")) failures.push("an error after the refused save");
  if (playingHidden !== 0) failures.push(`${playingHidden} sounds played on while hidden`);
  if (playingBefore <= 0) failures.push("no sound played before the page was hidden (" + playingBefore + ")");
  for (const e of entries) if (e.level === "error") failures.push("error: " + e.message);
  record("hidden page: paused, silent, fingers released; a refused save is a warning", failures);
}

/// On the page the hidden test left (the Game scene, the weather playing): the phone turned upright
/// with a finger on the stick. The "turn your phone" card covers the game, which waits behind it,
/// silent, with the finger let go; turned back, it goes on and plays again.
async function turnUpright(context) {
  const page = context.pages()[0];
  const failures = [];
  const cdp = await context.newCDPSession(page);
  const fingers = new Fingers(cdp, 360);
  const turned = (width, height) => page.setViewportSize({ width, height })
    .then(() => twoFrames(page));
  const cardShown = () => page.evaluate(() => getComputedStyle(document.getElementById("turn")).display !== "none");
  const runTime = () => page.evaluate(() => Module._brevmoor_run_time());
  let at = await stepUntil(page, (await runTime()) + 0.5);
  if (await cardShown()) failures.push("the card covers the game in landscape");
  if ((await playingSources(page)) <= 0) failures.push("no sound played before the phone was turned");
  await fingers.apply({ id: 2, phase: "down", x: 320, y: 200 });
  at = await stepUntil(page, at + 0.1);
  await fingers.apply({ id: 2, phase: "move", x: 320, y: 350 });
  at = await stepUntil(page, at + 0.5);
  await turned(360, 640);
  if (!(await cardShown())) failures.push("no card when the phone is held upright");
  const upright = await stepUntil(page, at + 0.5);
  if (upright !== at) failures.push(`the game went on behind the card (${at} -> ${upright})`);
  const playingUpright = await playingSources(page);
  if (playingUpright !== 0) failures.push(`${playingUpright} sounds played on behind the card`);
  await fingers.apply({ id: 2, phase: "up", x: 320, y: 350 });
  await turned(640, 360);
  if (await cardShown()) failures.push("the card stays once the phone is turned back");
  const back = await stepUntil(page, at + 0.5);
  if (!(back > at)) failures.push(`the game did not go on once turned back (${at} -> ${back})`);
  if ((await playingSources(page)) <= 0) failures.push("no sound once turned back");
  await page.evaluate(() => Module.ccall("brevmoor_dump", null, ["string"], ["player"]));
  const entries = readLog(await page.evaluate(() => window.brevmoorLog));
  const speed = playerSpeed(entries);
  if (!(speed >= 0 && speed < 0.05)) failures.push("the player still walks after the phone was turned back (speed " + speed + ")");
  for (const e of entries) if (e.level === "error") failures.push("error: " + e.message);
  record("held upright: the card covers a paused, silent game, which goes on when turned back", failures);
}

/// A browser without WebGL 2 is told so, in words, instead of a blank page.
async function withoutWebGl2(context, url) {
  const page = await context.newPage();
  await page.addInitScript(() => {
    const get = HTMLCanvasElement.prototype.getContext;
    HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
      return kind === "webgl2" ? null : get.call(this, kind, ...rest);
    };
  });
  await page.goto(url);
  await page.waitForFunction(() => window.brevmoorProblem, null, { timeout: 30000 });
  const shown = await page.evaluate(() => !document.getElementById("problem").hidden && document.getElementById("problem-text").textContent);
  await page.close();
  record("no WebGL 2: the page says so", shown && /WebGL 2/.test(shown) ? [] : ["no message: " + shown]);
}

/// A new version replaces the offline copy whole: its service worker takes over and the old
/// version's cache is gone.
async function newVersion(context, url) {
  const page = context.pages()[0];
  const cacheNames = () => page.evaluate(() => caches.keys());
  const before = await cacheNames();
  const failures = [];
  if (before.length !== 1) failures.push("before: caches " + JSON.stringify(before));
  const old = before[0] ? before[0].replace("brevmoor-", "") : "";
  const next = "next" + Date.now().toString(36);
  for (const f of ["sw.js", "page.js"]) {
    const file = path.join(served, f);
    fs.writeFileSync(file, fs.readFileSync(file, "utf8").split(old).join(next));
  }
  await page.evaluate(() => navigator.serviceWorker.getRegistration().then((r) => r && r.update()));
  let after = await cacheNames();
  for (let i = 0; i < 150 && !(after.length === 1 && after[0] === "brevmoor-" + next); ++i) {
    await page.waitForTimeout(200);
    after = await cacheNames();
  }
  if (after.length !== 1 || after[0] !== "brevmoor-" + next) failures.push("after: caches " + JSON.stringify(after));
  record("a new version replaces the offline copy", failures);
}

(async () => {
  const { server, url } = await serve();
  const context = await launch({ width: 640, height: 360, scale: 2 });
  try {
    await playStory(context, url);
    await reloadOffline(context, url);
    await hideWithFingerDown(context, url);
    await turnUpright(context);
    await newVersion(context, url);
    await withoutWebGl2(context, url);
  } catch (e) {
    record("the browser run", [String(e && e.stack || e)]);
  } finally {
    await context.close();
    context.removeProfile();
    server.kill();
  }
  const failed = results.filter((r) => r.failures.length).length;
  console.log(`${results.length - failed} passed, ${failed} failed`);
  process.exit(failed ? 1 : 0);
})();
