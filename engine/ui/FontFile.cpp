#include "engine/ui/FontFile.h"

#include <SDL2/SDL_ttf.h>
#include <sys/stat.h>

#include <fmt/format.h>

#include "engine/files/AssetFolder.h"
#include "engine/files/FileLimits.h"

namespace Engine {

namespace {
constexpr const char* kSystemFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
// Glyphs every text of the game needs; a damaged file often opens and fails only here.
constexpr char32_t kProbe[] = {U'A', U'a', U'0', U'?', U' '};
}  // namespace

std::string FontFile::PathIn(const std::string& assetsDir) {
    std::string copy = assetsDir + "/fonts/DejaVuSans.ttf";
    struct stat st {};
    // Only existence is tested, so a damaged copy is still chosen and then refused by Open, with
    // no fallback to the system font.
    if (::stat(copy.c_str(), &st) == 0) return copy;
    return kSystemFont;
}

std::string FontFile::DefaultPath() {
    return PathIn(AssetFolder::Root());
}

TTF_Font* FontFile::Open(const std::string& path, int pixelSize, std::string& error) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        error = path + ": no such file";
        return nullptr;
    }
    if (!S_ISREG(st.st_mode)) {  // a FIFO would block the read
        error = path + ": not a regular file";
        return nullptr;
    }
    if (static_cast<unsigned long long>(st.st_size) > FileLimits::kFont) {
        error = fmt::format("{}: the file is {} bytes, more than the limit of {}", path, st.st_size,
                            FileLimits::kFont);
        return nullptr;
    }
    if (!TTF_WasInit() && TTF_Init() != 0) {
        error = std::string("SDL_ttf init failed: ") + TTF_GetError();
        return nullptr;
    }
    TTF_Font* font = TTF_OpenFont(path.c_str(), pixelSize);
    if (!font) {
        error = path + ": not a font SDL_ttf can open (" + TTF_GetError() + ")";
        return nullptr;
    }
    for (char32_t c : kProbe) {
        int minx, maxx, miny, maxy, advance;
        if (!TTF_GlyphIsProvided32(font, static_cast<Uint32>(c)) ||
            TTF_GlyphMetrics32(font, static_cast<Uint32>(c), &minx, &maxx, &miny, &maxy, &advance) != 0) {
            TTF_CloseFont(font);
            error = path + ": the font is damaged or lacks basic Latin glyphs";
            return nullptr;
        }
    }
    return font;
}

}  // namespace Engine
