#include "engine/app/App.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>

#include <fmt/format.h>

#include "engine/app/CommandLine.h"
#include "engine/app/Window.h"
#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/files/AssetFolder.h"
#include "engine/files/Preferences.h"
#include "engine/input/Input.h"
#include "engine/input/Screen.h"
#include "engine/render/RenderScale.h"
#include "engine/render/backend/RenderSystem.h"
#include "engine/render/backend/Renderer.h"
#include "engine/render/backend/ShaderCache.h"
#include "engine/ui/TextMeasure.h"

namespace Engine {

App::App(AppOptions options) : options_(std::move(options)) {}

App::~App() {
    Shutdown();
}

bool App::Init(World& world, std::string& error) {
    world_ = &world;
    // One font for measuring and drawing.
    if (!options_.fontPath.empty()) TextMeasure::SetFontPath(options_.fontPath);
    std::string font = TextMeasure::fontPath();
    Renderer::PrepareFont(font);  // glyphs render on a worker while the window opens
    Input::ConfigureSdlHints();
    ChooseVideoDriver();
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER) != 0) {
        // Some machines have no game controller support; the window is what matters.
        if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
            error = fmt::format("SDL init failed: {}", SDL_GetError());
            return false;
        }
    }
    sdlStarted_ = true;

    GlContextOptions gl;
    gl.width = options_.width;
    gl.height = options_.height;
    gl.gles = options_.gles;
    gl.vsync = options_.vsync;
    gl.visible = options_.visible;
    gl.title = options_.title;
    window_ = Window::Open(gl, error);
    if (!window_) return false;
    if (options_.inBrowserPage) {
        // Seen when the browser reports it, not at the next frame: a hidden page has none.
        SDL_AddEventWatch(&App::WatchPageVisibility, this);
        watching_ = true;
    } else {
        // Compiled shader programs are kept beside the player's preferences between runs (WebGL
        // has no program binaries: a page keeps none).
        const std::string prefs = Preferences::File();
        const size_t slash = prefs.rfind('/');
        ShaderCache::SetFolder((slash == std::string::npos ? std::string(".") : prefs.substr(0, slash)) +
                               "/shader-cache");
    }
    renderer_ = Renderer::Create(options_.gles, error);
    if (!renderer_) return false;
    renderer_->SetFontPath(font);
    renderSystem_ = std::make_unique<RenderSystem>(world, *renderer_);
    Input::SetTouchMode(options_.touch);
    RenderScale::Set(options_.renderScale ? *options_.renderScale : RenderScale::FromPreferences());
    char scale[32];
    std::snprintf(scale, sizeof scale, ", 3D at %.2f of it", static_cast<double>(RenderScale::Current()));
    // The drawable's size: on a page (and a high-DPI screen) it is the device pixels.
    Log::Info(fmt::format("[App] Window {}x{}{}, {}", Screen::width(), Screen::height(), scale,
                          window_->context().Description()));
    lastCounter_ = SDL_GetPerformanceCounter();
    return true;
}

FrameStart App::BeginFrame() {
    FrameStart frame;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (window_->ProcessEvent(e)) closed_ = true;
        Input::ProcessSdlEvent(e);
        // A phone app in the background neither plays nor advances.
        if (e.type == SDL_APP_WILLENTERBACKGROUND || e.type == SDL_APP_DIDENTERFOREGROUND)
            SetAway(kAppInBackground, e.type == SDL_APP_WILLENTERBACKGROUND);
    }
    const unsigned long long now = SDL_GetPerformanceCounter();
    frame.frameTime = static_cast<float>(static_cast<double>(now - lastCounter_) /
                                         static_cast<double>(SDL_GetPerformanceFrequency()));
    lastCounter_ = now;
    frame.closed = closed_;
    if (away_ != 0 && !closed_) {
        if (!options_.inBrowserPage) SDL_Delay(50);  // the browser paces a page's frames itself
        frame.step = false;
    }
    return frame;
}

int App::WatchPageVisibility(void* self, SDL_Event* e) {
    if (e->type == SDL_WINDOWEVENT &&
        (e->window.event == SDL_WINDOWEVENT_HIDDEN || e->window.event == SDL_WINDOWEVENT_SHOWN))
        static_cast<App*>(self)->SetAway(kPageHidden, e->window.event == SDL_WINDOWEVENT_HIDDEN);
    return 0;
}

void App::SetPageCovered(bool covered) {
    SetAway(kPageCovered, covered);
}

void App::SetAway(Away reason, bool away) {
    const unsigned was = away_;
    away_ = away ? (away_ | reason) : (away_ & ~static_cast<unsigned>(reason));
    if ((was != 0) == (away_ != 0)) return;
    const bool backgrounded = away_ != 0;
    Audio::SetPaused(backgrounded);
    if (options_.inBrowserPage) {
        // Fingers down when the page went are let go; the time away is no frame's time.
        if (backgrounded) Input::InjectFocusLost();
        lastCounter_ = SDL_GetPerformanceCounter();
    }
}

void App::EndFrame() {
    window_->Present();
}

bool App::Frame() {
    if (!world_ || !window_) return false;
    FrameStart frame = BeginFrame();
    if (frame.closed) return false;
    if (!frame.step) return true;
    world_->Step(frame.frameTime);  // the World clamps long frames (a drag of the window)
    EndFrame();
    return !world_->quitRequested();
}

void App::Shutdown() {
    if (watching_) {
        SDL_DelEventWatch(&App::WatchPageVisibility, this);
        watching_ = false;
    }
    renderSystem_.reset();
    renderer_.reset();  // GL objects go while the context is still current
    window_.reset();
    if (sdlStarted_) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER);
        sdlStarted_ = false;
    }
}

bool App::IsOpenableUrl(const std::string& url) {
    std::string lower;
    for (char c : url.substr(0, 8))
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    size_t hostStart = 0;
    if (lower.rfind("https://", 0) == 0)
        hostStart = 8;
    else if (lower.rfind("http://", 0) == 0)
        hostStart = 7;
    else
        return false;
    if (url.size() <= hostStart || url[hostStart] == '/') return false;  // no host
    // Compared as unsigned bytes: where char is signed, UTF-8 bytes above 0x7F would be negative
    // and count as control characters.
    return std::none_of(url.begin(), url.end(), [](char c) {
        auto u = static_cast<unsigned char>(c);
        return u <= 0x20 || u == 0x7F;
    });
}

bool App::OpenUrl(const std::string& url) {
    if (!IsOpenableUrl(url)) {
        Log::Warning(
            fmt::format("[App] Refused to open '{}': only http and https addresses are opened", url));
        return false;
    }
    if (SDL_OpenURL(url.c_str()) != 0) {
        Log::Warning(fmt::format("[App] Could not open {}: {}", url, SDL_GetError()));
        return false;
    }
    return true;
}

bool App::ParseSize(const std::string& text, int& width, int& height) {
    const size_t x = text.find('x');
    if (x == std::string::npos) return false;
    int w = 0, h = 0;
    const char* b = text.data();
    auto r1 = std::from_chars(b, b + x, w);
    auto r2 = std::from_chars(b + x + 1, b + text.size(), h);
    // Both numbers must use up their whole part: "1280x720" stops exactly at the x and at the end,
    // while "1280x720p" leaves a letter over and fails. The outputs are written after the range
    // check, so a failure leaves them untouched.
    if (r1.ec != std::errc() || r1.ptr != b + x || r2.ec != std::errc() || r2.ptr != b + text.size())
        return false;
    if (w < 1 || h < 1 || w > 16384 || h > 16384) return false;
    width = w;
    height = h;
    return true;
}

AppOptions AppOptions::From(const CommandLine& o) {
    AppOptions a;
    a.width = o.width;
    a.height = o.height;
    a.gles = o.gles;
    a.touch = o.touch;
    a.renderScale = o.renderScale;
    return a;
}

}  // namespace Engine
