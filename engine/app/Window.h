#pragma once
// Window: the game's SDL window and its GL context (engine/render/GlContext), and what the
// player does to the window itself: resizing (the Screen size follows the drawable), F11 for
// fullscreen and back, closing it. Implements: Open, ProcessEvent, Present. Does not implement:
// game input (engine/input reads the same events), the frame loop (App).
#include <memory>
#include <string>

#include "engine/render/backend/GlContext.h"

union SDL_Event;

namespace Engine {

class Window {
public:
    /// Opens the window; nullptr with `error` filled when no window or context can be had.
    static std::unique_ptr<Window> Open(const GlContextOptions& options, std::string& error);

    /// Handles resize, F11 and close; true when the player asked to close the window.
    bool ProcessEvent(const SDL_Event& event);
    void ToggleFullscreen();
    bool fullscreen() const { return fullscreen_; }
    void Present() { context_->Swap(); }
    /// Reads the drawable size into Screen (after a resize, or a high-DPI start).
    void UpdateScreenSize();

    GlContext& context() { return *context_; }

private:
    std::unique_ptr<GlContext> context_;
    bool fullscreen_ = false;
};

}  // namespace Engine
