#pragma once
// RenderTexture: a named colour+depth target a camera renders into and UI raw images show.
// Scenes declare them by name (top-level "renderTextures"); fields refer to them by that name.
// The registry lives for the process; GL objects are made on first use on the render thread and
// dropped by ReleaseAllGpu() before the GL context goes away. Headless runs never touch GL.
#include <memory>
#include <string>
#include <vector>

namespace Engine {

class RenderTexture {
public:
    RenderTexture(std::string name, int width, int height);
    ~RenderTexture();
    RenderTexture(const RenderTexture&) = delete;
    RenderTexture& operator=(const RenderTexture&) = delete;

    /// Declares (or re-declares with a new size) the texture `name`. Sizes are clamped to 1..4096.
    static RenderTexture* Declare(const std::string& name, int width, int height);
    /// The declared texture `name`, or nullptr.
    static RenderTexture* Find(const std::string& name);
    static std::vector<RenderTexture*> All();
    /// Frees the GL objects of every texture (they are made again on next use).
    static void ReleaseAllGpu();

    const std::string& name() const { return name_; }
    int width() const { return width_; }
    int height() const { return height_; }
    /// Counts renders into this texture, so a viewer can tell whether it holds a picture yet.
    unsigned renderCount() const { return renderCount_; }

    // GL side, render thread only.
    /// Binds the framebuffer (creating it if needed) and sets the viewport to the full texture.
    bool BindForRendering();
    unsigned colorTexture() const { return color_; }
    unsigned framebuffer() const { return fbo_; }
    void MarkRendered() { ++renderCount_; }
    void ReleaseGpu();

private:
    void Resize(int width, int height);
    std::string name_;
    int width_, height_;
    unsigned renderCount_ = 0;
    unsigned fbo_ = 0, color_ = 0, depth_ = 0;  // GL names
};

}  // namespace Engine
