// The page around the game (the web build): checks what the browser can do, downloads the game and
// its asset folder with a loading bar, mounts the browser's storage for the preferences, starts the
// game, and acts as a phone game's page (full screen on the first tap, landscape, the safe area).
// The sizes and the version below are written in by the build (app/web/WritePage.cmake).
"use strict";
(function () {
  var VERSION = "@BREVMOOR_WEB_VERSION@";
  var DOWNLOADS = [
    { name: "brevmoor.wasm", bytes: @BREVMOOR_WASM_BYTES@ },
    { name: "brevmoor.data", bytes: @BREVMOOR_DATA_BYTES@ },
  ];
  var STORAGE = "/storage"; // the browser's persistent storage (IndexedDB), where preferences live

  var $ = function (id) { return document.getElementById(id); };
  var canvas = $("canvas");
  // A test drives the page through window.brevmoorTest, set before the page loads:
  // { manualFrames: true, args: [...], files: { "/path": "text" } }.
  var test = window.brevmoorTest || null;

  function problem(text) {
    $("loading").hidden = true;
    $("problem-text").textContent = text;
    $("problem").hidden = false;
    window.brevmoorProblem = text;
  }

  // What the game needs of the browser.
  if (typeof WebAssembly !== "object" || typeof WebAssembly.instantiate !== "function") {
    problem("This browser cannot run WebAssembly, which the game is made of. " +
            "A current Chrome, Firefox, Safari or Edge can.");
    return;
  }
  if (!canvas.getContext("webgl2")) {
    problem("This browser cannot draw with WebGL 2, which the game needs. It may be switched off " +
            "in the browser's settings, or the graphics driver may not offer it; a current Chrome, " +
            "Firefox, Safari or Edge on a phone or computer from the last few years can.");
    return;
  }

  // A phone game's page: no long-press menu, no gestures of the browser's own over the game.
  document.addEventListener("contextmenu", function (e) { e.preventDefault(); });
  document.addEventListener("touchmove", function (e) { e.preventDefault(); }, { passive: false });
  document.addEventListener("gesturestart", function (e) { e.preventDefault(); });

  // The first tap asks for full screen and for landscape where the browser allows it; where it
  // cannot lock, a phone held upright sees the "turn your phone" card (CSS).
  var askedFullscreen = false;
  function enterFullscreen() {
    if (askedFullscreen) return;
    askedFullscreen = true;
    var root = document.documentElement;
    var request = root.requestFullscreen || root.webkitRequestFullscreen;
    if (!request || document.fullscreenElement) return;
    try {
      var done = request.call(root, { navigationUI: "hide" });
      if (done && done.then) {
        done.then(function () {
          if (screen.orientation && screen.orientation.lock)
            return screen.orientation.lock("landscape").catch(function () {});
        }).catch(function () {});
      }
    } catch (e) { /* the card covers a phone held upright */ }
  }
  ["pointerup", "touchend", "keydown"].forEach(function (type) {
    document.addEventListener(type, enterFullscreen, { once: false, passive: true });
  });

  // While the "turn your phone" card covers the game (a phone held upright), the game waits behind
  // it, silent, as behind a hidden page, and goes on once the phone is turned back.
  var turnCard = $("turn");
  var gameStarted = false;
  var covered = false;
  function followTurnCard() {
    var now = getComputedStyle(turnCard).display !== "none";
    if (!gameStarted || now === covered) return;
    covered = now;
    Module._brevmoor_set_page_covered(covered ? 1 : 0);
  }
  ["(orientation: portrait)", "(pointer: coarse)"].forEach(function (query) {
    var list = window.matchMedia(query);
    if (list.addEventListener) list.addEventListener("change", followTurnCard);
    else if (list.addListener) list.addListener(followTurnCard);
  });
  window.addEventListener("resize", followTurnCard);

  // The safe area, in CSS pixels [left, top, right, bottom]; the game asks each frame.
  var safe = $("safe");
  function safeArea() {
    var s = getComputedStyle(safe);
    return [parseFloat(s.paddingLeft) || 0, parseFloat(s.paddingTop) || 0,
            parseFloat(s.paddingRight) || 0, parseFloat(s.paddingBottom) || 0];
  }

  // Downloads with the bytes counted, so the bar moves through both files.
  var total = DOWNLOADS.reduce(function (n, d) { return n + d.bytes; }, 0);
  var received = DOWNLOADS.map(function () { return 0; });
  function showProgress() {
    var got = received.reduce(function (a, b) { return a + b; }, 0);
    var share = total > 0 ? Math.min(1, got / total) : 0;
    $("bar").firstElementChild.style.width = (share * 100).toFixed(1) + "%";
    $("status").textContent = "Loading… " + (got / 1048576).toFixed(1) + " of " + (total / 1048576).toFixed(1) + " MB";
  }
  // The bytes of one download, counted as they come; `compile` also compiles the WebAssembly as
  // it streams in (resolving to the module), where the browser can.
  function download(i, compile) {
    var file = DOWNLOADS[i];
    return fetch(file.name + "?v=" + VERSION).then(function (response) {
      if (!response.ok) throw new Error(file.name + ": the server answered " + response.status);
      if (!response.body || !response.body.getReader) {
        return response.arrayBuffer().then(function (b) {
          received[i] = b.byteLength;
          showProgress();
          return compile ? WebAssembly.compile(b) : b;
        });
      }
      var body = response.body;
      var compiled = null;
      if (compile && WebAssembly.compileStreaming && body.tee) {
        var branches = body.tee();
        body = branches[0];
        compiled = WebAssembly.compileStreaming(new Response(branches[1], { headers: { "Content-Type": "application/wasm" } }));
      }
      var reader = body.getReader();
      var chunks = [];
      function pump() {
        return reader.read().then(function (r) {
          if (r.done) return;
          chunks.push(r.value);
          received[i] += r.value.byteLength;
          showProgress();
          return pump();
        });
      }
      return pump().then(function () {
        if (compiled) return compiled;
        var out = new Uint8Array(received[i]);
        var at = 0;
        chunks.forEach(function (c) { out.set(c, at); at += c.byteLength; });
        return compile ? WebAssembly.compile(out.buffer) : out.buffer;
      });
    });
  }
  function addScript(src) {
    return new Promise(function (resolve, reject) {
      var s = document.createElement("script");
      s.src = src + "?v=" + VERSION;
      s.onload = resolve;
      s.onerror = function () { reject(new Error(src + " did not load")); };
      document.body.appendChild(s);
    });
  }

  var args = ["--prefs", STORAGE + "/preferences.json"];
  if (!test || !test.mouse) args.push("--touch"); // on a computer the mouse plays as a finger
  if (test && test.args) args = args.concat(test.args);

  // When each step of the start was reached (ms after navigation start): bench/web.js reports them.
  var marks = {};
  window.brevmoorMarks = marks;
  function mark(name) { if (!(name in marks)) marks[name] = performance.now(); }
  mark("page script");

  var logLines = [];
  window.brevmoorLog = logLines; // the game's log, as the page saw it
  var started = performance.now();

  var Module = {
    canvas: canvas,
    arguments: args,
    brevmoorManualFrames: !!(test && test.manualFrames),
    brevmoorSafeArea: safeArea,
    print: function (text) { console.log(text); },
    printErr: function (text) { logLines.push(text); console.log(text); },
    brevmoorSceneShown: function (name) {
      mark(name + " shown");
      if (!$("loading").hidden) {
        $("loading").hidden = true;
        window.brevmoorFirstFrameMs = performance.now() - started;
      }
      window.brevmoorScene = name;
      document.dispatchEvent(new CustomEvent("brevmoor-scene", { detail: name }));
    },
    brevmoorStarted: function () {
      mark("game started");
      window.brevmoorStarted = true;
      gameStarted = true;
      followTurnCard();
    },
    onRuntimeInitialized: function () { mark("WebAssembly ready"); },
    brevmoorEnded: function (code) { window.brevmoorEnded = code; },
    brevmoorFailed: function (text) { problem(text); },
    onAbort: function (what) { problem("The game stopped: " + what); },
    preRun: [function () {
      if (test && test.files) {
        Object.keys(test.files).forEach(function (path) {
          var folder = path.substring(0, path.lastIndexOf("/"));
          if (folder) FS.mkdirTree(folder);
          FS.writeFile(path, test.files[path]);
        });
      }
      // Preferences: the browser's storage, read before the game starts. A browser that keeps
      // nothing (private windows) still plays; the game warns and keeps settings in memory.
      FS.mkdir(STORAGE);
      try { FS.mount(IDBFS, {}, STORAGE); } catch (e) { console.warn("[Page] no persistent storage: " + e); return; }
      if (navigator.storage && navigator.storage.persist) navigator.storage.persist().catch(function () {});
      addRunDependency("storage");
      FS.syncfs(true, function (err) {
        if (err) console.warn("[Page] the browser's storage could not be read: " + err);
        removeRunDependency("storage");
      });
    }],
  };
  window.Module = Module;

  showProgress();
  Promise.all([download(0, true), download(1, false)]).then(function (got) {
    mark("downloaded");
    var wasm = got[0];
    Module.instantiateWasm = function (imports, receive) {
      WebAssembly.instantiate(wasm, imports).then(function (instance) { receive(instance, wasm); })
        .catch(function (e) { problem("The game could not start: " + e); });
      return {};
    };
    Module.getPreloadedPackage = function () { return got[1]; };
    $("status").textContent = "Starting…";
    return addScript("brevmoor.data.js").then(function () { return addScript("brevmoor.js"); });
  }).catch(function (e) {
    problem("The game could not be downloaded (" + e.message + "). Check the connection and reload the page.");
  });

  // Installable, and playable offline after the first visit (the Android package serves the
  // page from inside itself: it needs no offline copy).
  var inPackage = location.hostname === "appassets.androidplatform.net";
  if ("serviceWorker" in navigator && !inPackage &&
      (location.protocol === "https:" || location.hostname === "localhost" || location.hostname === "127.0.0.1")) {
    navigator.serviceWorker.register("sw.js").catch(function (e) { console.warn("[Page] no offline copy: " + e); });
  }
})();
