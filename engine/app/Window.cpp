#include "engine/app/Window.h"

#include <SDL.h>

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/input/Screen.h"

namespace Engine {

std::unique_ptr<Window> Window::Open(const GlContextOptions& options, std::string& error) {
    auto context = GlContext::Create(options, error);
    if (!context) return nullptr;
    std::unique_ptr<Window> w(new Window());
    w->context_ = std::move(context);
    w->UpdateScreenSize();
    return w;
}

void Window::UpdateScreenSize() {
    int w = 0, h = 0;
    context_->DrawableSize(w, h);
    Screen::SetSize(w, h);
}

void Window::ToggleFullscreen() {
    fullscreen_ = !fullscreen_;
    if (SDL_SetWindowFullscreen(context_->window(), fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        Log::Warning(fmt::format("[App] Fullscreen switch failed: {}", SDL_GetError()));
        fullscreen_ = !fullscreen_;
    }
    UpdateScreenSize();
}

bool Window::ProcessEvent(const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT:
            return true;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_CLOSE) return true;
            if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                event.window.event == SDL_WINDOWEVENT_RESIZED)
                UpdateScreenSize();
            return false;
        case SDL_KEYDOWN:
            // A held F11 sends repeats, which would keep toggling the mode.
            if (event.key.keysym.sym == SDLK_F11 && !event.key.repeat) ToggleFullscreen();
            return false;
        default:
            return false;
    }
}

}  // namespace Engine
