#include "engine/render/RenderTexture.h"

#include "engine/render/backend/Gl.h"

#include <algorithm>
#include <map>
#include <mutex>

namespace Engine {

namespace {

struct Registry {
    std::mutex mutex;
    std::map<std::string, std::unique_ptr<RenderTexture>> textures;
};

Registry& registry() {
    static Registry r;
    return r;
}

int ClampSize(int v) {
    return std::clamp(v, 1, 4096);
}

}  // namespace

RenderTexture::RenderTexture(std::string name, int width, int height)
    : name_(std::move(name)), width_(ClampSize(width)), height_(ClampSize(height)) {}

RenderTexture::~RenderTexture() {
    // GL objects outlive nothing here: ReleaseAllGpu runs before the context is destroyed, and a
    // texture destroyed at process exit has no context left to free into.
}

RenderTexture* RenderTexture::Declare(const std::string& name, int width, int height) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    auto& slot = r.textures[name];
    if (!slot)
        slot = std::make_unique<RenderTexture>(name, width, height);
    else
        slot->Resize(width, height);
    return slot.get();
}

RenderTexture* RenderTexture::Find(const std::string& name) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    auto it = r.textures.find(name);
    return it == r.textures.end() ? nullptr : it->second.get();
}

std::vector<RenderTexture*> RenderTexture::All() {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    std::vector<RenderTexture*> out;
    for (auto& [name, tex] : r.textures)
        out.push_back(tex.get());
    return out;
}

void RenderTexture::ReleaseAllGpu() {
    for (RenderTexture* t : All())
        t->ReleaseGpu();
}

void RenderTexture::Resize(int width, int height) {
    width = ClampSize(width);
    height = ClampSize(height);
    if (width == width_ && height == height_) return;
    // The GL objects are rebuilt at the new size on next use; only a live context may free them,
    // so the old ones are dropped here only when they exist (which implies a context is current).
    ReleaseGpu();
    width_ = width;
    height_ = height;
}

bool RenderTexture::BindForRendering() {
    if (!fbo_) {
        glGenTextures(1, &color_);
        glBindTexture(GL_TEXTURE_2D, color_);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width_, height_, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glGenRenderbuffers(1, &depth_);
        glBindRenderbuffer(GL_RENDERBUFFER, depth_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width_, height_);
        glGenFramebuffers(1, &fbo_);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color_, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            ReleaseGpu();
            return false;
        }
    }
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glViewport(0, 0, width_, height_);
    return true;
}

void RenderTexture::ReleaseGpu() {
    if (fbo_) glDeleteFramebuffers(1, &fbo_);
    if (depth_) glDeleteRenderbuffers(1, &depth_);
    if (color_) glDeleteTextures(1, &color_);
    fbo_ = depth_ = color_ = 0;
}

}  // namespace Engine
