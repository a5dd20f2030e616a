#include "engine/render/GlyphAtlas.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include <fmt/format.h>

#include "engine/ui/FontFile.h"

namespace Engine {

namespace {

// Largest accepted line height or glyph side, in multiples of the base size: at size 32 the limit
// is 128 pixels.
constexpr int kMaxCellEms = 4;

// The characters of the game's languages, plus typographic punctuation its texts use.
std::vector<char32_t> Charset() {
    std::vector<char32_t> cs;
    auto range = [&cs](char32_t a, char32_t b) {
        for (char32_t c = a; c <= b; ++c)
            cs.push_back(c);
    };
    range(0x20, 0x7E);    // Basic Latin
    range(0xA0, 0xFF);    // Latin-1: á â ã à ç é ê í ó ô õ ú ü « » ...
    range(0x100, 0x17F);  // Latin Extended-A
    range(0x400, 0x45F);  // Cyrillic with Ё ё
    for (char32_t c :
         {0x2013, 0x2014, 0x2018, 0x2019, 0x201C, 0x201D, 0x201E, 0x2022, 0x2026, 0x2116, 0x20AC, 0xFFFD})
        cs.push_back(c);
    return cs;
}

}  // namespace

// Decodes leniently: each byte that does not begin a complete sequence becomes U+FFFD and decoding
// resumes at the next byte, so damaged text still yields a result and the loop always advances.
std::u32string DecodeUtf8(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        auto b = static_cast<unsigned char>(text[i]);
        size_t extra = 0;
        char32_t c = b;
        if (b >= 0x80) {
            // The lead byte's top bits give the sequence length and its low bits the first part of
            // the value. For C3 A9, C3 leaves 3 with one byte to follow, and (3 << 6) | 0x29 =
            // 0xE9.
            if ((b >> 5) == 0x6) {
                extra = 1;
                c = b & 0x1F;
            } else if ((b >> 4) == 0xE) {
                extra = 2;
                c = b & 0x0F;
            } else if ((b >> 3) == 0x1E) {
                extra = 3;
                c = b & 0x07;
            } else {
                extra = text.size();  // a stray continuation byte: never valid
            }
        }
        // Also catches sequences cut off by the end of the text, and the oversized extra set
        // above, before any following byte is read.
        bool ok = i + extra < text.size();
        for (size_t k = 1; ok && k <= extra; ++k) {
            auto cb = static_cast<unsigned char>(text[i + k]);
            ok = (cb & 0xC0) == 0x80;
            c = (c << 6) | (cb & 0x3F);
        }
        if (!ok) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(c);
        i += extra + 1;
    }
    return out;
}

std::unique_ptr<GlyphAtlas> GlyphAtlas::Build(const std::string& fontPath, int basePixelSize,
                                              std::string& error) {
    TTF_Font* font = FontFile::Open(fontPath, basePixelSize, error);
    if (!font) return nullptr;
    std::unique_ptr<GlyphAtlas> atlas(new GlyphAtlas());
    atlas->baseSize_ = basePixelSize;
    atlas->lineHeight_ = TTF_FontLineSkip(font);
    atlas->ascent_ = TTF_FontAscent(font);

    struct Cell {
        char32_t c;
        SDL_Surface* surface;
        int advance;
    };
    std::vector<Cell> cells;
    // A damaged font may claim glyphs of any size, and rendering them would take gigabytes; the
    // glyphs of a UI font fit in a few ems.
    const int maxCell = kMaxCellEms * basePixelSize;
    auto refuse = [&](const std::string& what) {
        for (auto& cell : cells)
            SDL_FreeSurface(cell.surface);
        TTF_CloseFont(font);
        error = fmt::format("{}: the font is damaged: {} pixels at size {}", fontPath, what, basePixelSize);
        return nullptr;
    };
    auto glyphSize = [](char32_t c, long long w, long long h) {
        return fmt::format("U+{:04X} is {}x{}", static_cast<unsigned>(c), w, h);
    };
    if (TTF_FontHeight(font) > maxCell) return refuse(fmt::format("a line is {} high", TTF_FontHeight(font)));
    const SDL_Color white{255, 255, 255, 255};
    for (char32_t c : Charset()) {
        if (!TTF_GlyphIsProvided32(font, static_cast<Uint32>(c))) continue;
        int minx, maxx, miny, maxy, advance;
        if (TTF_GlyphMetrics32(font, static_cast<Uint32>(c), &minx, &maxx, &miny, &maxy, &advance) != 0)
            continue;
        const long long w = std::max(static_cast<long long>(maxx) - minx, std::llabs(advance));
        const long long h = static_cast<long long>(maxy) - miny;
        if (w > maxCell || h > maxCell) return refuse(glyphSize(c, w, h));
        SDL_Surface* s = nullptr;
        if (c != U' ' && c != 0xA0) {
            s = TTF_RenderGlyph32_Blended(font, static_cast<Uint32>(c), white);  // ARGB8888
        }
        if (s && (s->w > maxCell || s->h > maxCell)) {
            const int sw = s->w, sh = s->h;
            SDL_FreeSurface(s);
            return refuse(glyphSize(c, sw, sh));
        }
        cells.push_back({c, s, advance});
    }
    TTF_CloseFont(font);

    // Shelf packing into a 1024-wide atlas, one pixel of gap around each cell.
    const int atlasW = 1024;
    int x = 1, y = 1, shelf = 0;
    struct Place {
        int x, y;
    };
    std::vector<Place> places(cells.size());
    for (size_t i = 0; i < cells.size(); ++i) {
        int w = cells[i].surface ? cells[i].surface->w : 0, h = cells[i].surface ? cells[i].surface->h : 0;
        if (x + w + 1 > atlasW) {
            x = 1;
            y += shelf + 1;
            shelf = 0;
        }
        places[i] = {x, y};
        x += w + 1;
        shelf = std::max(shelf, h);
    }
    int atlasH = 64;
    while (atlasH < y + shelf + 1)
        atlasH *= 2;
    atlas->image_ = Bitmap(atlasW, atlasH);
    Bitmap& img = atlas->image_;
    for (size_t i = 0; i < cells.size(); ++i) {
        SDL_Surface* s = cells[i].surface;
        Glyph g{0, 0, 0, 0, static_cast<float>(cells[i].advance)};
        if (s) {
            // Packed top-down; stored bottom-up like every image of the engine.
            g.w = s->w;
            g.h = s->h;
            g.x = places[i].x;
            g.y = atlasH - places[i].y - s->h;
            SDL_LockSurface(s);
            for (int r = 0; r < s->h; ++r) {
                const auto* src =
                    reinterpret_cast<const Uint32*>(static_cast<const uint8_t*>(s->pixels) + r * s->pitch);
                for (int col = 0; col < s->w; ++col) {
                    // Keep the colour white so tinting is a multiply; coverage lives in alpha.
                    const auto alpha =
                        static_cast<uint8_t>((src[col] & s->format->Amask) >> s->format->Ashift);
                    img.Set(g.x + col, g.y + (s->h - 1 - r), {255, 255, 255, alpha});
                }
            }
            SDL_UnlockSurface(s);
            SDL_FreeSurface(s);
        }
        atlas->glyphs_.emplace(cells[i].c, g);
    }
    if (atlas->glyphs_.count(U'?') == 0) {
        error = fmt::format("{}: the font has no basic Latin glyphs", fontPath);
        return nullptr;
    }
    return atlas;
}

const GlyphAtlas::Glyph& GlyphAtlas::Find(char32_t c) const {
    auto it = glyphs_.find(c);
    if (it == glyphs_.end()) it = glyphs_.find(U'?');
    return it->second;
}

float GlyphAtlas::LineHeight(float fontSize) const {
    return static_cast<float>(lineHeight_) * fontSize / static_cast<float>(baseSize_);
}

// Adds up advances alone, the same steps AppendRun takes, so measured and drawn widths agree.
// There is no kerning.
float GlyphAtlas::Width(std::u32string_view line, float fontSize) const {
    float w = 0;
    for (char32_t c : line)
        w += Find(c).advance;
    return w * fontSize / static_cast<float>(baseSize_);
}

// Splits at newlines, then, when wrapping, fills each line with as many words as fit within
// maxWidth.
std::vector<std::u32string> GlyphAtlas::Lines(std::u32string_view text, float fontSize, float maxWidth,
                                              bool wrap) const {
    std::vector<std::u32string> lines;
    size_t start = 0;
    // The <= lets empty text produce one empty line, and "a\n" produce "a" and an empty line.
    while (start <= text.size()) {
        size_t end = text.find(U'\n', start);
        std::u32string_view para =
            text.substr(start, end == std::u32string_view::npos ? text.npos : end - start);
        if (!wrap || Width(para, fontSize) <= maxWidth) {
            lines.emplace_back(para);
        } else {
            std::u32string line;
            size_t i = 0;
            while (i < para.size()) {
                size_t sp = para.find(U' ', i);
                std::u32string_view word = para.substr(i, sp == para.npos ? para.npos : sp - i);
                std::u32string candidate =
                    line.empty() ? std::u32string(word) : line + U' ' + std::u32string(word);
                // A word too wide for the box still goes on a line of its own, since an empty line
                // accepts anything; words are never split.
                if (!line.empty() && Width(candidate, fontSize) > maxWidth) {
                    lines.push_back(line);
                    line = std::u32string(word);
                } else {
                    line = candidate;
                }
                if (sp == para.npos) break;
                i = sp + 1;
            }
            // The last line is still pending when the words run out.
            lines.push_back(line);
        }
        if (end == std::u32string_view::npos) break;
        start = end + 1;
    }
    return lines;
}

void GlyphAtlas::AppendRun(std::u32string_view run, float x, float top, float scale, glm::vec2 texel,
                           std::vector<GlyphQuad>& quads) const {
    for (char32_t c : run) {
        const Glyph& g = Find(c);
        // Blank glyphs add no quad but still move x on below.
        if (g.w > 0) {
            GlyphQuad q;
            q.min = {x, top - static_cast<float>(g.h) * scale};
            q.max = {x + static_cast<float>(g.w) * scale, top};
            // Atlas pixels times texel give 0..1 coordinates; uvMin is the bottom-left corner,
            // matching min, because the image is stored bottom-up.
            q.uvMin = glm::vec2(g.x, g.y) * texel;
            q.uvMax = glm::vec2(g.x + g.w, g.y + g.h) * texel;
            quads.push_back(q);
        }
        x += g.advance * scale;
    }
}

std::vector<GlyphQuad> GlyphAtlas::LayoutRun(std::string_view text, float fontSize,
                                             glm::vec2 baseline) const {
    std::vector<GlyphQuad> quads;
    // Zero or negative sizes draw nothing.
    if (fontSize <= 0.f) return quads;
    const float scale = fontSize / static_cast<float>(baseSize_);
    const glm::vec2 texel{1.f / static_cast<float>(image_.width), 1.f / static_cast<float>(image_.height)};
    // A glyph's cell spans the font's full height with its top at the ascent line.
    const float top = baseline.y + static_cast<float>(ascent_) * scale;
    AppendRun(DecodeUtf8(text), baseline.x, top, scale, texel, quads);
    return quads;
}

// Places the whole block vertically, then each line horizontally by its own width. Text larger
// than the box is not clipped and runs past its edges.
std::vector<GlyphQuad> GlyphAtlas::Layout(std::string_view text, float fontSize, glm::vec2 boxMin,
                                          glm::vec2 boxSize, TextAlign align, TextVAlign valign,
                                          bool wrap) const {
    std::vector<GlyphQuad> quads;
    if (fontSize <= 0.f) return quads;
    const float scale = fontSize / static_cast<float>(baseSize_);
    const std::vector<std::u32string> lines = Lines(DecodeUtf8(text), fontSize, boxSize.x, wrap);
    const float lineH = LineHeight(fontSize);
    const float blockH = lineH * static_cast<float>(lines.size());
    float top = boxMin.y + boxSize.y;
    // Centres the block: in a box 100 high at y = 0, a block of 40 starts at top = 70 and ends at
    // 30.
    if (valign == TextVAlign::Middle) top = boxMin.y + (boxSize.y + blockH) * 0.5f;
    if (valign == TextVAlign::Bottom) top = boxMin.y + blockH;
    const glm::vec2 texel{1.f / static_cast<float>(image_.width), 1.f / static_cast<float>(image_.height)};
    for (const std::u32string& line : lines) {
        float w = Width(line, fontSize);
        float x = boxMin.x;
        if (align == TextAlign::Center) x = boxMin.x + (boxSize.x - w) * 0.5f;
        if (align == TextAlign::Right) x = boxMin.x + boxSize.x - w;
        AppendRun(line, x, top, scale, texel, quads);
        // y points up, so the next line lies lower.
        top -= lineH;
    }
    return quads;
}

}  // namespace Engine
