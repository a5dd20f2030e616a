// Debian's Chromium, headless, for the web build's tests: WebGL 2 in software (SwiftShader
// through ANGLE), a phone's viewport with touch, a fresh profile, no traffic of its own.
"use strict";
const fs = require("fs");
const os = require("os");
const path = require("path");
const { chromium } = require("playwright-core");

function findChromium() {
  if (process.env.BREVMOOR_CHROMIUM) return process.env.BREVMOOR_CHROMIUM;
  for (const dir of (process.env.PATH || "").split(path.delimiter)) {
    for (const name of ["chromium", "chromium-browser"]) {
      const file = path.join(dir, name);
      if (fs.existsSync(file)) return file;
    }
  }
  throw new Error("no chromium on PATH (scripts/install-deps --web installs Debian's), or set BREVMOOR_CHROMIUM");
}

const FLAGS = [
  "--headless=new", "--use-gl=angle", "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
  "--disable-background-networking", "--disable-component-update", "--disable-sync", "--no-first-run",
  "--disable-quic", "--disable-default-apps", "--mute-audio", "--autoplay-policy=no-user-gesture-required",
];

/// A persistent context (its own fresh profile folder) at a phone's viewport; close() removes it.
async function launch({ width = 640, height = 360, scale = 2, profile } = {}) {
  const dir = profile || fs.mkdtempSync(path.join(os.tmpdir(), "brevmoor-chromium-"));
  const context = await chromium.launchPersistentContext(dir, {
    executablePath: findChromium(),
    headless: true,
    // The sandbox stays on, except for root, where Chromium refuses to start with it.
    chromiumSandbox: !(process.getuid && process.getuid() === 0),
    args: FLAGS,
    viewport: { width, height },
    deviceScaleFactor: scale,
    hasTouch: true,
    isMobile: true,
    serviceWorkers: "allow",
  });
  context.profileDir = dir;
  context.removeProfile = () => fs.rmSync(dir, { recursive: true, force: true });
  return context;
}

module.exports = { launch, findChromium, FLAGS };
