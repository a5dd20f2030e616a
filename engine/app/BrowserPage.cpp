#include "engine/app/BrowserPage.h"

#if defined(__EMSCRIPTEN__)

#include <emscripten.h>

#include <cmath>
#include <memory>
#include <string>

#include "engine/ads/SandboxSdk.h"
#include "engine/app/App.h"
#include "engine/app/Runner.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/files/Preferences.h"
#include "engine/input/InputScriptPlayer.h"
#include "engine/input/Screen.h"
#include "engine/render/backend/RenderSystem.h"

// The page's side (app/web/page.js); each call tolerates a page without it. (These bodies are
// JavaScript, kept from the C++ formatter, which would split its operators.)
// clang-format off
EM_JS(int, brevmoor_page_active, (),
      { return typeof window != "undefined" && typeof document != "undefined"; });
EM_JS(int, brevmoor_page_manual_frames, (), { return !!(Module.brevmoorManualFrames); });
// The safe area in device pixels, [left, top, right, bottom], written to `out`.
EM_JS(void, brevmoor_page_safe_area, (int* out), {
    var a = Module.brevmoorSafeArea ? Module.brevmoorSafeArea() : [ 0, 0, 0, 0 ];
    var r = window.devicePixelRatio || 1;
    for (var i = 0; i < 4; ++i)
        HEAP32[(out >> 2) + i] = Math.round((a[i] || 0) * r);
});
EM_JS(void, brevmoor_page_scene_shown, (const char* name), {
    if (Module.brevmoorSceneShown) Module.brevmoorSceneShown(UTF8ToString(name));
});
EM_JS(void, brevmoor_page_started, (), {
    if (Module.brevmoorStarted) Module.brevmoorStarted();
});
EM_JS(void, brevmoor_page_ended, (int code), {
    if (Module.brevmoorEnded) Module.brevmoorEnded(code);
});
EM_JS(void, brevmoor_page_failed, (const char* message), {
    if (Module.brevmoorFailed) Module.brevmoorFailed(UTF8ToString(message));
});
// Copies the in-memory files of the preferences' folder to the browser's storage (IndexedDB);
// a failure comes back through brevmoor_storage_failed.
EM_JS(void, brevmoor_page_sync_storage, (), {
    if (typeof FS == "undefined" || !FS.syncfs) return;
    FS.syncfs(
        false, function(err) {
            if (!err) return;
            var text = String(err && (err.message || err.name || err.errno) || err);
            var size = lengthBytesUTF8(text) + 1;
            var ptr = _malloc(size);
            stringToUTF8(text, ptr, size);
            _brevmoor_storage_failed(ptr);
            _free(ptr);
        });
});
// clang-format on

namespace Engine {

namespace {

/// The App's window with the page's duties around its frames.
class PageFrontend : public Frontend {
public:
    PageFrontend(AppOptions options, bool manualFrames) : app_(std::move(options)), manual_(manualFrames) {}

    bool Open(World& world, std::string& error) override {
        world_ = &world;
        if (!app_.Open(world, error)) return false;
        ReadSafeArea();
        return true;
    }
    FrameStart BeginFrame() override {
        ReadSafeArea();
        FrameStart frame = app_.BeginFrame();
        if (manual_) frame.frameTime = Runner::kFrameTime;
        return frame;
    }
    void EndFrame() override {
        app_.EndFrame();
        const std::string& scene = world_->activeScene().name();
        if (scene != shownScene_) {
            shownScene_ = scene;
            brevmoor_page_scene_shown(scene.c_str());
        }
    }
    bool reproducible() const override { return manual_; }

    /// The page's "turn your phone" card covers the game, or has gone.
    void SetCovered(bool covered) { app_.SetPageCovered(covered); }

    /// Frames stepped on request draw only the last one: the picture the page shows.
    void SetDrawing(bool drawing) {
        if (RenderSystem* r = app_.renderSystem()) r->SetDrawing(drawing);
    }

private:
    void ReadSafeArea() {
        int a[4] = {0, 0, 0, 0};
        brevmoor_page_safe_area(a);
        Screen::SetSafeAreaInsets({a[0], a[1], a[2], a[3]});
    }

    App app_;
    bool manual_;
    World* world_ = nullptr;
    std::string shownScene_;
};

struct Page {
    std::unique_ptr<Runner> runner;
    PageFrontend* frontend = nullptr;
    bool ended = false;
};

Page& ThePage() {
    static auto* page = new Page;  // lives as long as the page; no exit runs destructors
    return *page;
}

void End() {
    Page& page = ThePage();
    if (page.ended) return;
    page.ended = true;
    emscripten_cancel_main_loop();
    brevmoor_page_ended(0);
}

void BrowserFrame(void*) {
    Page& page = ThePage();
    if (!page.runner->StepFrame()) End();
}

}  // namespace

bool BrowserPage::active() {
    return brevmoor_page_active() != 0;
}

int BrowserPage::Run(const CommandLine& options) {
    AppOptions app = AppOptions::From(options);
    app.inBrowserPage = true;
    app.gles = true;  // WebGL 2 is GLES 3.0
    const bool manual = brevmoor_page_manual_frames() != 0;
    Page& page = ThePage();
    auto frontend = std::make_unique<PageFrontend>(app, manual);
    page.frontend = frontend.get();
    page.runner = std::make_unique<Runner>(options, std::move(frontend));
    Preferences::SetSavedListener([](const std::string&) { brevmoor_page_sync_storage(); });
    if (!page.runner->Start()) {
        brevmoor_page_failed("The game could not start: the browser's console has the details.");
        return 1;
    }
    brevmoor_page_started();
    if (!manual) emscripten_set_main_loop_arg(BrowserFrame, nullptr, 0, false);
    return 0;
}

}  // namespace Engine

extern "C" {

/// The page's tests: steps frames at the fixed frame time until the run clock reaches `time`
/// (input arriving from the page after this call lands in the next frame, as an input script's
/// event at `time` would), drawing only the last; with `stopAtPause`, also stops after a frame
/// that paused the World (an interstitial came up). The run time reached, or -1 once the run is
/// over.
EMSCRIPTEN_KEEPALIVE double brevmoor_step_until(double time, int stopAtPause) {
    using namespace Engine;
    Page& page = ThePage();
    if (!page.runner || page.ended) return -1;
    constexpr double kTimeEpsilon = 1e-6;
    bool more = true;
    while (more && page.runner->runTime() < time - kTimeEpsilon) {
        const double before = page.runner->runTime();
        const bool wasPaused = page.runner->world().paused();
        page.frontend->SetDrawing(before + Runner::kFrameTime >= time - kTimeEpsilon);
        more = page.runner->StepFrame();
        if (page.runner->runTime() == before) break;  // hidden: the page gets no frames
        if (stopAtPause && !wasPaused && page.runner->world().paused()) break;
    }
    page.frontend->SetDrawing(true);
    if (!more) {
        End();
        return -1;
    }
    return page.runner->runTime();
}

/// The page's "turn your phone" card came up over the game (1) or went (0): while it is up the game
/// waits, silent, as behind a hidden page.
EMSCRIPTEN_KEEPALIVE void brevmoor_set_page_covered(int covered) {
    Engine::Page& page = Engine::ThePage();
    if (page.frontend && !page.ended) page.frontend->SetCovered(covered != 0);
}

/// Whether the World is paused (behind an interstitial, or by the pause panel).
EMSCRIPTEN_KEEPALIVE int brevmoor_world_paused() {
    Engine::Page& page = Engine::ThePage();
    return page.runner && page.runner->world().paused() ? 1 : 0;
}

/// Whether the sandbox's interstitial is on screen.
EMSCRIPTEN_KEEPALIVE int brevmoor_ad_showing() {
    auto* sandbox = dynamic_cast<Engine::Ads::SandboxSdk*>(Engine::Ads::Current().get());
    return sandbox && sandbox->overlay().showing ? 1 : 0;
}

/// The page's tests: logs the object as an input script's `dump` does, now.
EMSCRIPTEN_KEEPALIVE void brevmoor_dump(const char* idOrPath) {
    Engine::Page& page = Engine::ThePage();
    if (!page.runner) return;
    Engine::SceneObject* o = page.runner->world().FindByIdOrPath(idOrPath);
    if (!o) {
        Engine::Log::Error(std::string("[Dump] ") + Engine::Log::Excerpt(idOrPath) + " not found");
        return;
    }
    Engine::Log::Info(std::string("[Dump] ") + Engine::Log::Excerpt(idOrPath) + " " + Engine::DumpObject(*o));
}

EMSCRIPTEN_KEEPALIVE double brevmoor_run_time() {
    Engine::Page& page = Engine::ThePage();
    return page.runner ? page.runner->runTime() : 0.0;
}

/// The browser's storage refused the preferences: the game keeps them in memory and says so.
EMSCRIPTEN_KEEPALIVE void brevmoor_storage_failed(const char* why) {
    Engine::Log::Warning(std::string("[Preferences] the browser did not keep the settings (") + why +
                         "); they last until the page is closed");
}
}

#else

namespace Engine {

bool BrowserPage::active() {
    return false;
}

int BrowserPage::Run(const CommandLine&) {
    return 1;
}

}  // namespace Engine

#endif
