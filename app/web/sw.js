// The page's service worker: keeps this version of the game in a cache of its own, so the game
// starts offline after the first visit. A new version (another name, written in by the build)
// fills its own cache, then takes over and deletes the caches of the versions before it.
"use strict";
var VERSION = "@BREVMOOR_WEB_VERSION@";
var CACHE = "brevmoor-" + VERSION;
var FILES = [
  "./", "index.html", "page.js", "manifest.webmanifest", "icon-192.png", "icon-512.png",
  "brevmoor.js?v=" + VERSION, "brevmoor.wasm?v=" + VERSION,
  "brevmoor.data?v=" + VERSION, "brevmoor.data.js?v=" + VERSION,
];

self.addEventListener("install", function (event) {
  event.waitUntil(caches.open(CACHE).then(function (cache) {
    // Fresh copies, never the browser's HTTP cache of an older version.
    return cache.addAll(FILES.map(function (f) { return new Request(f, { cache: "reload" }); }));
  }).then(function () { return self.skipWaiting(); }));
});

self.addEventListener("activate", function (event) {
  event.waitUntil(caches.keys().then(function (names) {
    return Promise.all(names.filter(function (n) { return n.indexOf("brevmoor-") === 0 && n !== CACHE; })
                            .map(function (n) { return caches.delete(n); }));
  }).then(function () { return self.clients.claim(); }));
});

self.addEventListener("fetch", function (event) {
  if (event.request.method !== "GET") return;
  event.respondWith(caches.open(CACHE).then(function (cache) {
    return cache.match(event.request, { ignoreSearch: false }).then(function (hit) {
      if (hit) return hit;
      return fetch(event.request);
    });
  }));
});
