// The web build's figures (make bench, bench/README.md "The web build"):
// - the download: brevmoor.wasm, brevmoor.js, brevmoor.data and its loader, raw, gzip -9 and
//   brotli 11, against 1.0 MB brotli together;
// - page load to the first frame that shows the main menu, in Debian's headless Chromium at a
//   phone's viewport (844x390 at 2x), a first visit each time (a fresh profile, nothing cached),
//   against 0.8 s, and its ratio to the native game's start in a window (bench_game_process);
// - the Game scene's frame at the gate after the intro in the browser (640x360 at 2x, the
//   1280x720 screen of the native figure; WebGL 2 in SwiftShader), against the native frame of
//   the same view (bench_render_frame's gate, llvmpipe).
//
// usage: node bench/web.js SITE_DIR SOURCE_DIR [NATIVE_BIN_DIR]   (NODE_PATH: playwright-core)
"use strict";
const fs = require("fs");
const path = require("path");
const zlib = require("zlib");
const { spawn, execFileSync } = require("child_process");
const { launch } = require("../tests/web/Browser.js");

const [site, source, nativeBin] = process.argv.slice(2);
if (!site || !source) {
  console.error("usage: node bench/web.js SITE_DIR SOURCE_DIR [NATIVE_BIN_DIR]");
  process.exit(2);
}
let status = 0;
const mb = (b) => (b / 1e6).toFixed(3) + " MB";
const median = (v) => { const s = [...v].sort((a, b) => a - b); return s[Math.floor(s.length / 2)]; };

function sizes() {
  console.log("== web download");
  let raw = 0, gz = 0, br = 0;
  for (const f of ["brevmoor.wasm", "brevmoor.js", "brevmoor.data", "brevmoor.data.js"]) {
    const bytes = fs.readFileSync(path.join(site, f));
    const g = zlib.gzipSync(bytes, { level: 9 }).length;
    const b = zlib.brotliCompressSync(bytes, { params: { [zlib.constants.BROTLI_PARAM_QUALITY]: 11,
      [zlib.constants.BROTLI_PARAM_SIZE_HINT]: bytes.length } }).length;
    raw += bytes.length; gz += g; br += b;
    console.log(`${f.padEnd(18)} ${mb(bytes.length).padStart(10)} raw ${mb(g).padStart(10)} gzip ${mb(b).padStart(10)} brotli`);
  }
  console.log(`${"together".padEnd(18)} ${mb(raw).padStart(10)} raw ${mb(gz).padStart(10)} gzip ${mb(br).padStart(10)} brotli (target <= 1.000 MB brotli)`);
  if (br > 1e6) { console.log("web download: over the target"); status = 1; }
}

function serve() {
  return new Promise((resolve, reject) => {
    const server = spawn(path.join(source, "scripts", "web-serve"), [site], {
      env: { ...process.env, HOST: "127.0.0.1", PORT: "0", QUIET: "1" }, stdio: ["ignore", "pipe", "inherit"] });
    server.stdout.on("data", (c) => { const m = /http:\/\/[\d.]+:\d+\//.exec(String(c)); if (m) resolve({ server, url: m[0] }); });
    server.on("exit", (code) => reject(new Error("web-serve ended with " + code)));
  });
}

/// Milliseconds from navigation start to the first frame showing MainMenu, a first visit.
async function firstMenuFrame(url) {
  const context = await launch({ width: 844, height: 390, scale: 2 });
  try {
    const page = context.pages()[0] || (await context.newPage());
    // As the native figure: the ad SDK off, so nothing waits on its simulated network.
    await page.addInitScript(() => {
      window.brevmoorTest = { args: ["--ads", "off"] };
      document.addEventListener("brevmoor-scene", (e) => {
        if (e.detail === "MainMenu" && !window.menuAt) window.menuAt = performance.now();
      });
    });
    await page.goto(url);
    await page.waitForFunction(() => window.menuAt || window.brevmoorProblem, null, { timeout: 60000 });
    return await page.evaluate(() => [window.menuAt, window.brevmoorMarks]);
  } finally {
    await context.close();
    context.removeProfile();
  }
}

/// The Game scene's frame at the gate: the story stepped past its intro, then 120 frames, each
/// stepped, drawn and waited for until WebGL has finished it (SwiftShader's work included), as
/// the native figure waits with glFinish; the browser's 60 Hz frame clock is left out.
async function gameFrames(url) {
  const context = await launch({ width: 640, height: 360, scale: 2 });
  try {
    const page = context.pages()[0] || (await context.newPage());
    await page.addInitScript(() => { window.brevmoorTest = { manualFrames: true, args: ["--scene", "Game", "--ads", "off"] }; });
    await page.goto(url);
    await page.waitForFunction(() => window.brevmoorStarted || window.brevmoorProblem, null, { timeout: 60000 });
    await page.evaluate(() => Module._brevmoor_step_until(23.0, 0));
    return await page.evaluate(() => {
      const times = [];
      for (let i = 0; i < 130; ++i) {
        const start = performance.now();
        Module._brevmoor_step_until(Module._brevmoor_run_time() + 1 / 60, 0);
        GLctx.finish();
        if (i >= 10) times.push(performance.now() - start);  // after the first frames' shader builds
      }
      // Then as the page's own loop runs it: one frame a browser frame (capped at 60 a second).
      return new Promise((resolve) => {
        const paced = [];
        let last = 0;
        function tick(now) {
          Module._brevmoor_step_until(Module._brevmoor_run_time() + 1 / 60, 0);
          if (last) paced.push(now - last);
          last = now;
          if (paced.length < 120) requestAnimationFrame(tick);
          else resolve({ finished: times, paced });
        }
        requestAnimationFrame(tick);
      });
    });
  } finally {
    await context.close();
    context.removeProfile();
  }
}

/// A native benchmark's real time (ms), or null when its program is not built.
function nativeFigure(program, filter) {
  const bin = nativeBin && path.join(nativeBin, program);
  if (!bin || !fs.existsSync(bin)) return null;
  const env = { ...process.env };
  const args = [`--benchmark_filter=${filter}`, "--benchmark_format=json", "--benchmark_min_time=0.5"];
  const out = execFileSync(env.DISPLAY ? bin : "xvfb-run", env.DISPLAY ? args : ["-a", bin, ...args], { env, encoding: "utf8" });
  const b = JSON.parse(out).benchmarks.find((x) => x.run_type !== "aggregate") || JSON.parse(out).benchmarks[0];
  const scale = { ns: 1e-6, us: 1e-3, ms: 1, s: 1e3 }[b.time_unit];
  return b.real_time * scale;
}

(async () => {
  sizes();
  const { server, url } = await serve();
  try {
    console.log("== web start: page load to the first menu frame, 844x390 at 2x, a first visit");
    const starts = [];
    let marks;
    for (let i = 0; i < 5; ++i) {
      const [at, m] = await firstMenuFrame(url);
      starts.push(at);
      marks = m;
    }
    const start = median(starts);
    console.log("the last run's steps (ms after navigation start): " +
                Object.entries(marks || {}).map(([k, v]) => `${k} ${v.toFixed(0)}`).join(", "));
    const native = nativeFigure("bench_game_process", "BM_ColdStartToMenuFrame/window:1/sandbox_ads:0");
    console.log(`median of 5: ${start.toFixed(0)} ms (runs: ${starts.map((s) => s.toFixed(0)).join(", ")}; target <= 800 ms)` +
                (native ? `; native window start ${native.toFixed(0)} ms, ratio ${(start / native).toFixed(2)}` : "; no native build for the ratio"));
    if (start > 800) { console.log("web start: over the target"); status = 1; }

    console.log("== web frame: the Game scene at the gate, 1280x720 device pixels, render scale 0.75");
    const { finished: frames, paced } = await gameFrames(url);
    const frame = median(frames);
    const nativeFrame = nativeFigure("bench_render_frame", "BM_WindowedFrame1280x720/scale_pct:75/view:1$");
    console.log(`median frame ${frame.toFixed(1)} ms drawn and finished (best ${Math.min(...frames).toFixed(1)} ms); ` +
                `${median(paced).toFixed(1)} ms a frame in the page's own loop (the browser's cap is 16.7)` +
                (nativeFrame ? `; native ${nativeFrame.toFixed(1)} ms, ratio ${(frame / nativeFrame).toFixed(1)}` : "; no native build to compare"));
  } finally {
    server.kill();
  }
  process.exit(status);
})().catch((e) => { console.error(e); process.exit(1); });
