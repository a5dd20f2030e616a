#pragma once
// GlyphAtlas: one texture holding every glyph the game's languages need (Basic Latin, Latin-1
// with the Portuguese accents, Latin Extended-A, Cyrillic, common punctuation), rendered once
// with SDL2_ttf at a base size and scaled for other sizes. Layout turns UTF-8 text into quads.
// A character the atlas lacks is drawn as '?'. The CPU side needs no GL context.
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/Bitmap.h"

namespace Engine {

enum class TextAlign { Left, Center, Right };
enum class TextVAlign { Top, Middle, Bottom };

struct GlyphQuad {
    glm::vec2 min, max;      // pixels, bottom-left origin
    glm::vec2 uvMin, uvMax;  // in the atlas
};

/// UTF-8 to code points; a malformed byte becomes U+FFFD.
std::u32string DecodeUtf8(std::string_view text);

class GlyphAtlas {
public:
    /// Renders the atlas from a TrueType font file; nullptr with "<path>: <reason>" in `error`.
    static std::unique_ptr<GlyphAtlas> Build(const std::string& fontPath, int basePixelSize,
                                             std::string& error);

    const Bitmap& image() const { return image_; }
    int basePixelSize() const { return baseSize_; }
    bool Has(char32_t c) const { return glyphs_.count(c) != 0; }
    float LineHeight(float fontSize) const;
    float Width(std::u32string_view line, float fontSize) const;

    /// Lays `text` out inside the box (origin bottom-left): explicit newlines break lines; with
    /// `wrap`, words move to a new line where a line would pass the box's width. Lines start at the
    /// top (or middle, bottom) of the box and may overflow it; nothing is clipped.
    /// One line of text starting at `baseline` (its left end on the baseline), unbroken.
    std::vector<GlyphQuad> LayoutRun(std::string_view text, float fontSize, glm::vec2 baseline) const;

    std::vector<GlyphQuad> Layout(std::string_view text, float fontSize, glm::vec2 boxMin, glm::vec2 boxSize,
                                  TextAlign align, TextVAlign valign, bool wrap) const;

private:
    /// Quads of one line of glyphs whose cells hang from `top`, starting at `x`.
    void AppendRun(std::u32string_view run, float x, float top, float scale, glm::vec2 texel,
                   std::vector<GlyphQuad>& quads) const;
    struct Glyph {
        int x, y, w, h;  // cell in the atlas, bottom-left origin
        float advance;
    };
    const Glyph& Find(char32_t c) const;
    std::vector<std::u32string> Lines(std::u32string_view text, float fontSize, float maxWidth,
                                      bool wrap) const;

    Bitmap image_;
    int baseSize_ = 0;
    int lineHeight_ = 0;
    int ascent_ = 0;
    std::unordered_map<char32_t, Glyph> glyphs_;
};

}  // namespace Engine
