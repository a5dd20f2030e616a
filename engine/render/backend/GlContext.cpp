#include "engine/render/backend/GlContext.h"

#include <SDL.h>
#include "engine/render/backend/Gl.h"

#include <cstdlib>

#include <fmt/format.h>

namespace Engine {

void ChooseVideoDriver() {
#if defined(__EMSCRIPTEN__)
    // A page has no DISPLAY, and the canvas is the only screen there is.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "emscripten");
    return;
#endif
    auto set = [](const char* name) {
        const char* v = std::getenv(name);
        return v && *v;
    };
    if (!set("SDL_VIDEODRIVER") && !set("DISPLAY") && !set("WAYLAND_DISPLAY"))
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
}

std::unique_ptr<GlContext> GlContext::Create(const GlContextOptions& options, std::string& error) {
    std::unique_ptr<GlContext> ctx(new GlContext());
    if (!SDL_WasInit(SDL_INIT_VIDEO)) {
        ChooseVideoDriver();
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            error = fmt::format("SDL video init failed: {}", SDL_GetError());
            return nullptr;
        }
        ctx->ownsVideo_ = true;
    }
    SDL_GL_ResetAttributes();
    if (options.gles) {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    } else {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    }
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    flags |= options.visible ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN;
    if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
    ctx->window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                    options.width, options.height, flags);
    if (!ctx->window_) {
        error = fmt::format("cannot open a window: {}", SDL_GetError());
        return nullptr;
    }
    ctx->context_ = SDL_GL_CreateContext(ctx->window_);
    if (!ctx->context_) {
        error = std::string(options.gles ? "cannot create a GLES 3.0 context: "
                                         : "cannot create a GL 3.3 core context: ") +
                SDL_GetError();
        return nullptr;
    }
    ctx->gles_ = options.gles;
    if (SDL_GL_MakeCurrent(ctx->window_, ctx->context_) != 0) {
        error = fmt::format("cannot make the GL context current: {}", SDL_GetError());
        return nullptr;
    }
#if !defined(__EMSCRIPTEN__)  // the browser gives WebGL 2 or no context at all
    int version = epoxy_gl_version();
    if (options.gles ? (epoxy_is_desktop_gl() || version < 30) : (!epoxy_is_desktop_gl() || version < 33)) {
        error = fmt::format("the driver gave GL version {}.{}{}, too old", version / 10, version % 10,
                            epoxy_is_desktop_gl() ? "" : " ES");
        return nullptr;
    }
#endif
    ctx->SetVsync(options.vsync);
    return ctx;
}

GlContext::~GlContext() {
    if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    if (window_) SDL_DestroyWindow(window_);
    if (ownsVideo_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void GlContext::DrawableSize(int& width, int& height) const {
    SDL_GL_GetDrawableSize(window_, &width, &height);
}

void GlContext::SetVsync(bool on) {
    // Adaptive vsync first; plain vsync when the driver refuses it. Failure is harmless.
    if (on) {
        if (SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);
    } else {
        SDL_GL_SetSwapInterval(0);
    }
}

void GlContext::Swap() {
    SDL_GL_SwapWindow(window_);
}

std::string GlContext::Description() const {
    auto str = [](GLenum e) {
        const GLubyte* s = glGetString(e);
        return s ? std::string(reinterpret_cast<const char*>(s)) : std::string("?");
    };
    return fmt::format("{}, {} ({})", str(GL_VERSION), str(GL_RENDERER), SDL_GetCurrentVideoDriver());
}

}  // namespace Engine
