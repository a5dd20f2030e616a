#include "engine/ui/TextMeasure.h"

#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/ui/FontFile.h"

namespace Engine {
namespace {

constexpr float kEstimateEm = 0.55f;

struct Fonts {
    std::string path;
    bool pathSet = false;
    bool ttfReady = false;
    bool failed = false;
    std::map<int, TTF_Font*> bySize;  // key: pixel size * 4 + style
};

Fonts& F() {
    static Fonts f;
    return f;
}

// Never 0, so the measures can divide by it: 0.3 gives 1 and 18.6 gives 19.
int PixelSize(const TextStyle& s) {
    return std::clamp(static_cast<int>(std::lround(s.size)), 1, 1024);
}

TTF_Font* FontFor(const TextStyle& style) {
    Fonts& f = F();
    if (f.failed) return nullptr;
    if (!f.ttfReady) {
        if (TTF_Init() != 0) {
            Log::Warning(
                fmt::format("[UI] SDL_ttf could not start, text sizes are estimates: {}", TTF_GetError()));
            f.failed = true;
            return nullptr;
        }
        f.ttfReady = true;
        static bool closeAtExit = (std::atexit([] { TextMeasure::Shutdown(); }), true);
        (void)closeAtExit;
    }
    int px = PixelSize(style);
    int styleBits = (style.bold ? TTF_STYLE_BOLD : 0) | (style.italic ? TTF_STYLE_ITALIC : 0);
    int key = px * 4 + styleBits;
    if (auto it = f.bySize.find(key); it != f.bySize.end()) return it->second;
    std::string error;
    TTF_Font* font = FontFile::Open(TextMeasure::fontPath(), px, error);
    if (!font) {
        Log::Warning(fmt::format("[UI] cannot open the font {}; text sizes are estimates", error));
        f.failed = true;
        return nullptr;
    }
    TTF_SetFontStyle(font, styleBits);
    f.bySize[key] = font;
    return font;
}

size_t CountCodePoints(std::string_view s) {
    size_t n = 0;
    // Bytes of the form 10xxxxxx continue a character, so a two-byte letter counts once.
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

}  // namespace

void TextMeasure::SetFontPath(std::string path) {
    // Comes first because cached fonts of the old path would otherwise still be returned.
    Shutdown();
    F().pathSet = !path.empty();
    F().path = std::move(path);
}

const std::string& TextMeasure::fontPath() {
    Fonts& f = F();
    if (!f.pathSet && f.path.empty()) f.path = FontFile::DefaultPath();
    return f.path;
}

bool TextMeasure::available() {
    return FontFor(TextStyle{}) != nullptr;
}

// For size 18.6 the font opens at 19 px, so a measured 190 becomes 190 * 18.6 / 19 = 186.
float TextMeasure::Width(std::string_view utf8, const TextStyle& style) {
    if (utf8.empty()) return 0.f;
    TTF_Font* font = FontFor(style);
    if (!font) return static_cast<float>(CountCodePoints(utf8)) * style.size * kEstimateEm;
    // SDL_ttf needs a terminated string, which a string_view does not promise.
    std::string s(utf8);
    int w = 0, h = 0;
    if (TTF_SizeUTF8(font, s.c_str(), &w, &h) != 0)
        return static_cast<float>(CountCodePoints(utf8)) * style.size * kEstimateEm;
    // Fonts open at whole pixel sizes; scale to the exact size asked for.
    return static_cast<float>(w) * style.size / static_cast<float>(PixelSize(style));
}

float TextMeasure::LineHeight(const TextStyle& style) {
    TTF_Font* font = FontFor(style);
    if (!font) return style.size * 1.2f;
    return static_cast<float>(TTF_FontLineSkip(font)) * style.size / static_cast<float>(PixelSize(style));
}

float TextMeasure::Ascent(const TextStyle& style) {
    TTF_Font* font = FontFor(style);
    if (!font) return style.size * 0.9f;
    return static_cast<float>(TTF_FontAscent(font)) * style.size / static_cast<float>(PixelSize(style));
}

void TextMeasure::Shutdown() {
    Fonts& f = F();
    // Fonts have to be closed while the library is still up, hence before TTF_Quit().
    for (auto& [k, font] : f.bySize)
        TTF_CloseFont(font);
    f.bySize.clear();
    if (f.ttfReady) TTF_Quit();
    f.ttfReady = false;
    f.failed = false;
    if (!f.pathSet) f.path.clear();  // the default follows the asset folder in use next time
}

}  // namespace Engine
