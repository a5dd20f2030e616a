#pragma once
// Bitmap: RGBA8 pixels with row 0 at the bottom (the engine's screen convention and GL's), PNG
// load and save through stb, reading back the current framebuffer, and a GL texture made from one.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace Engine {

struct Bitmap {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;

    Bitmap() = default;
    Bitmap(int w, int h)
        : width(w), height(h), rgba(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, 0) {}
    bool empty() const { return width <= 0 || height <= 0; }
    /// Pixel at (x, y) from the bottom-left, 0..255 per channel.
    glm::u8vec4 At(int x, int y) const;
    void Set(int x, int y, glm::u8vec4 c);
};

/// Reads a PNG (or any format stb_image knows); nullopt with "<path>: <reason>" in `error`.
std::optional<Bitmap> LoadImageFile(const std::string& path, std::string& error);
/// Writes a PNG whole or not at all (LocalFile::ReplaceBelow in the path's folder); false with
/// "<path>: <reason>" in `error`.
bool SavePng(const Bitmap& image, const std::string& path, std::string& error);
/// Writes a PNG at `relative` below the folder `baseDir`: whole into a new file renamed over the
/// old one, never through a symbolic link, another name of the old file, or over anything but a
/// regular file (LocalFile::ReplaceBelow); false with "<relative>: <reason>".
bool SavePngBelow(const Bitmap& image, const std::string& baseDir, const std::string& relative,
                  std::string& error);
/// Reads the bound read framebuffer's colour (the back buffer before a swap, or a render texture).
Bitmap ReadFramebuffer(int x, int y, int width, int height);

/// A 2D texture owned on the GPU. Render thread only.
class GlTexture {
public:
    GlTexture() = default;
    /// `smooth`: linear filtering; `mipmaps`: for images seen small (not text drawn near its size).
    explicit GlTexture(const Bitmap& image, bool smooth = true, bool mipmaps = true);
    ~GlTexture();
    GlTexture(GlTexture&& o) noexcept : id_(o.id_), width_(o.width_), height_(o.height_) { o.id_ = 0; }
    GlTexture& operator=(GlTexture&& o) noexcept;
    unsigned id() const { return id_; }
    int width() const { return width_; }
    int height() const { return height_; }

private:
    unsigned id_ = 0;  // the GL texture name
    int width_ = 0, height_ = 0;
};

}  // namespace Engine
