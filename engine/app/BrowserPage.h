#pragma once
// BrowserPage: the game in a browser page (the web build). Its frontend is the App's window on
// the page's canvas, which the page sizes (device pixels, the render scale as on a phone), plus
// what only a page has:
// - the safe area from the page's CSS (env(safe-area-inset-*)) into Screen's insets, each frame;
// - the page hidden, or covered by its "turn your phone" card, counts as the app in the
//   background (App, AppOptions::inBrowserPage; the page calls brevmoor_set_page_covered);
// - preferences copied into the browser's persistent storage after each save (a failure is a
//   warning; the game goes on with what it has in memory);
// - the browser's frame loop (requestAnimationFrame) steps the Runner, or, when the page asks for
//   it (its tests), frames are stepped on request at the fixed frame time, drawing only the last;
// - the page hears of each scene once its first frame is shown, and of the end of the run.
// Natively, and under Node (a headless run), active() is false and nothing here is used.
#include "engine/app/CommandLine.h"

namespace Engine {

class BrowserPage {
public:
    /// Whether this program runs in a browser page.
    static bool active();
    /// Starts the run `options` asks for in the page and returns; the page's frame loop goes on
    /// with it. 0, or 1 (with the error shown on the page) when the run cannot start.
    static int Run(const CommandLine& options);
};

}  // namespace Engine
