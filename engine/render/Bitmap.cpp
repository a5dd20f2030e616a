#include "engine/render/Bitmap.h"

#include "engine/render/backend/Gl.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include <fmt/format.h>

#include "engine/files/LocalFile.h"

namespace Engine {

namespace {

// Swaps rows in place from the outside in, with one row of scratch space. With height 5 it swaps
// rows 0 and 4, then 1 and 3; row 2 stays put.
void FlipRows(std::vector<uint8_t>& rgba, int width, int height) {
    const size_t row = static_cast<size_t>(width) * 4;
    std::vector<uint8_t> tmp(row);
    for (int y = 0; y < height / 2; ++y) {
        uint8_t* a = rgba.data() + static_cast<size_t>(y) * row;
        uint8_t* b = rgba.data() + static_cast<size_t>(height - 1 - y) * row;
        std::memcpy(tmp.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, tmp.data(), row);
    }
}

}  // namespace

glm::u8vec4 Bitmap::At(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return {0, 0, 0, 0};
    // Four bytes per pixel: in an image 10 wide, (3, 2) starts at byte (2 * 10 + 3) * 4 = 92.
    const uint8_t* p =
        rgba.data() + (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
    return {p[0], p[1], p[2], p[3]};
}

void Bitmap::Set(int x, int y, glm::u8vec4 c) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    uint8_t* p =
        rgba.data() + (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
    p[3] = c.a;
}

std::optional<Bitmap> LoadImageFile(const std::string& path, std::string& error) {
    int w = 0, h = 0, channels = 0;
    unsigned char* data = stbi_load(path.c_str(), &w, &h, &channels, 4);
    if (!data) {
        const char* reason = stbi_failure_reason();
        error = fmt::format("{}: {}", path, reason ? reason : "cannot read image");
        return std::nullopt;
    }
    Bitmap img;
    img.width = w;
    img.height = h;
    img.rgba.assign(data, data + static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    stbi_image_free(data);
    FlipRows(img.rgba, w, h);  // files are stored top row first
    return img;
}

namespace {

// The PNG written whole into a new file, renamed over `relative` below `baseDir`.
bool WritePng(const Bitmap& image, const std::string& baseDir, const std::string& relative,
              std::string& why) {
    std::vector<uint8_t> rows = image.rgba;
    FlipRows(rows, image.width, image.height);
    return LocalFile::ReplaceBelow(
        baseDir, relative,
        [&](int fd) {
            struct Sink {
                int fd;
                bool ok = true;
            } sink{fd};
            auto write = [](void* context, void* data, int size) {
                auto* s = static_cast<Sink*>(context);
                const auto* p = static_cast<const char*>(data);
                while (s->ok && size > 0) {
                    ssize_t n = ::write(s->fd, p, static_cast<size_t>(size));
                    if (n < 0 && errno == EINTR) continue;
                    if (n <= 0) {
                        if (n == 0) errno = ENOSPC;
                        s->ok = false;
                        break;
                    }
                    p += n;
                    size -= static_cast<int>(n);
                }
            };
            int saved = 0;
            bool encoded = stbi_write_png_to_func(write, &sink, image.width, image.height, 4, rows.data(),
                                                  image.width * 4) != 0;
            if (!sink.ok) saved = errno;
            if (encoded && sink.ok) return true;
            errno = saved ? saved : EINVAL;
            return false;
        },
        why);
}

}  // namespace

bool SavePng(const Bitmap& image, const std::string& path, std::string& error) {
    if (image.empty()) {
        error = fmt::format("{}: empty image", path);
        return false;
    }
    std::filesystem::path p(path);
    std::string why;
    if (!WritePng(image, p.has_parent_path() ? p.parent_path().string() : ".", p.filename().string(), why)) {
        error = fmt::format("{}: {}", path, why);
        return false;
    }
    return true;
}

bool SavePngBelow(const Bitmap& image, const std::string& baseDir, const std::string& relative,
                  std::string& error) {
    if (image.empty()) {
        error = fmt::format("{}: empty image", relative);
        return false;
    }
    std::string why;
    if (!WritePng(image, baseDir, relative, why)) {
        error = fmt::format("{}: {}", relative, why);
        return false;
    }
    return true;
}

Bitmap ReadFramebuffer(int x, int y, int width, int height) {
    Bitmap img(width, height);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // GL returns the bottom row first, which is already Bitmap's order, so no flip is needed.
    glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, img.rgba.data());
    return img;
}

GlTexture::GlTexture(const Bitmap& image, bool smooth, bool mipmaps)
    : width_(image.width), height_(image.height) {
    glGenTextures(1, &id_);
    glBindTexture(GL_TEXTURE_2D, id_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width, image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 image.rgba.data());
    // A mipmap filter is chosen only when the levels are generated below; without them the texture
    // would be incomplete. With smooth off, mipmaps has no effect.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                    !smooth   ? GL_NEAREST
                    : mipmaps ? GL_LINEAR_MIPMAP_LINEAR
                              : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, smooth ? GL_LINEAR : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    if (smooth && mipmaps) glGenerateMipmap(GL_TEXTURE_2D);
}

GlTexture::~GlTexture() {
    if (id_) glDeleteTextures(1, &id_);
}

GlTexture& GlTexture::operator=(GlTexture&& o) noexcept {
    if (this != &o) {
        // The old texture must go before its id is overwritten, or nothing could delete it any
        // more.
        if (id_) glDeleteTextures(1, &id_);
        id_ = o.id_;
        width_ = o.width_;
        height_ = o.height_;
        // Leaves the source owning nothing, so its destructor does not delete the texture taken
        // over here.
        o.id_ = 0;
    }
    return *this;
}

}  // namespace Engine
