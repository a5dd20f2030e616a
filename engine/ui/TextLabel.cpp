#include "engine/ui/TextLabel.h"

#include <algorithm>

#include "engine/core/Reflect.h"
#include "engine/ui/UiRect.h"

namespace Engine {

template <>
struct EnumNames<TextAlignment> {
    static constexpr std::pair<const char*, TextAlignment> values[] = {
        {"upperLeft", TextAlignment::UpperLeft},
        {"upperCenter", TextAlignment::UpperCenter},
        {"upperRight", TextAlignment::UpperRight},
        {"middleLeft", TextAlignment::MiddleLeft},
        {"middleCenter", TextAlignment::MiddleCenter},
        {"middleRight", TextAlignment::MiddleRight},
        {"lowerLeft", TextAlignment::LowerLeft},
        {"lowerCenter", TextAlignment::LowerCenter},
        {"lowerRight", TextAlignment::LowerRight},
        // Short names for the common cases.
        {"left", TextAlignment::MiddleLeft},
        {"center", TextAlignment::MiddleCenter},
        {"right", TextAlignment::MiddleRight},
    };
};

void TextLabel::Describe(ClassBuilder<TextLabel>& c) {
    c.Field("text", &TextLabel::text);
    c.Field("fontSize", &TextLabel::fontSize);
    c.Field("color", &TextLabel::color);
    c.Field("alignment", &TextLabel::alignment);
    c.Field("wrap", &TextLabel::wrap);
    c.Field("raycastTarget", &TextLabel::raycastTarget);
    c.Method("SetText", &TextLabel::SetText);
}

std::vector<TextRun> TextLabel::Runs() const {
    TextRun r;
    r.text = text;
    r.style.size = fontSize;
    r.color = color;
    return {r};
}

namespace {

enum class AtomKind { Word, Space, Newline };
// The unit the line breaker places; `run` indexes the source run, which supplies style and colour.
struct Atom {
    std::string text;
    size_t run;
    AtomKind kind;
};

// Atoms do not span runs, so a word whose style changes midway becomes two. "ab  c\n" gives a
// word, one space atom holding both blanks, a word and a newline; consecutive newlines stay
// separate and so make empty lines.
std::vector<Atom> SplitAtoms(const std::vector<TextRun>& runs) {
    std::vector<Atom> atoms;
    for (size_t r = 0; r < runs.size(); ++r) {
        const std::string& t = runs[r].text;
        size_t i = 0;
        while (i < t.size()) {
            if (t[i] == '\n') {
                atoms.push_back({"\n", r, AtomKind::Newline});
                ++i;
                continue;
            }
            bool space = t[i] == ' ' || t[i] == '\t';
            size_t j = i;
            while (j < t.size() && t[j] != '\n' && ((t[j] == ' ' || t[j] == '\t') == space))
                ++j;
            atoms.push_back({t.substr(i, j - i), r, space ? AtomKind::Space : AtomKind::Word});
            i = j;
        }
    }
    return atoms;
}

// Byte length of the UTF-8 sequence that starts with c.
size_t Utf8Len(unsigned char c) {
    // The high bits of the lead byte give the length: 0xE2 >> 4 is 14, so 3. A stray continuation
    // byte counts as 1, so a caller stepping by this result always advances.
    return c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
}

}  // namespace

std::vector<TextLine> BreakLines(const std::vector<TextRun>& runs, float maxWidth) {
    // The last entry is the line being filled. Starting with one means back() is valid and empty
    // input yields one empty line.
    std::vector<TextLine> lines(1);
    auto append = [&](const std::string& piece, size_t run, float width) {
        TextLine& line = lines.back();
        bool merge = !line.runs.empty() && line.runs.back().style.size == runs[run].style.size &&
                     line.runs.back().style.bold == runs[run].style.bold &&
                     line.runs.back().style.italic == runs[run].style.italic &&
                     line.runs.back().color == runs[run].color;
        // Neighbours of equal style share a run, whose width is then the sum of the pieces as
        // measured separately.
        if (merge) {
            line.runs.back().text += piece;
            line.runs.back().width += width;
        } else {
            // Style and colour only: copying the run's whole text would keep its buffer on every line.
            TextRun r;
            r.style = runs[run].style;
            r.color = runs[run].color;
            r.text = piece;
            r.x = line.width;
            r.width = width;
            line.runs.push_back(std::move(r));
        }
        line.width += width;
    };
    // Trailing blanks must not count in the width, or centred and right-aligned lines would sit
    // too far left. A run of blanks alone is dropped and the search goes on in the run before it;
    // a partly blank run is measured again, so going from 50 to 44 takes 6 off the line.
    auto trimTrailingSpace = [](TextLine& line) {
        while (!line.runs.empty()) {
            TextRun& r = line.runs.back();
            size_t end = r.text.find_last_not_of(" \t");
            if (end == std::string::npos) {
                line.width -= r.width;
                line.runs.pop_back();
                continue;
            }
            if (end + 1 < r.text.size()) {
                std::string kept = r.text.substr(0, end + 1);
                float w = TextMeasure::Width(kept, r.style);
                line.width -= r.width - w;
                r.text = kept;
                r.width = w;
            }
            break;
        }
    };
    auto newLine = [&] {
        trimTrailingSpace(lines.back());
        lines.emplace_back();
    };
    // Zero is a real limit; only a negative width turns wrapping off.
    bool limited = maxWidth >= 0.f;
    for (const Atom& a : SplitAtoms(runs)) {
        const TextStyle& style = runs[a.run].style;
        if (a.kind == AtomKind::Newline) {
            newLine();
            continue;
        }
        float w = TextMeasure::Width(a.text, style);
        if (a.kind == AtomKind::Space) {
            // Blanks at the start of the first line stay as an indent. With a limit set, those
            // after an explicit newline are skipped as well.
            if (limited && lines.back().runs.empty() && lines.size() > 1)
                continue;  // no space opens a wrapped line
            append(a.text, a.run, w);
            continue;
        }
        // With a limit of 100 and a line at 80, a word of 30 makes 110 and moves down. The last
        // test keeps an overlong word from leaving an empty line above it.
        if (limited && lines.back().width + w > maxWidth && lines.back().width > 0.f) {
            newLine();
        }
        if (limited && w > maxWidth) {
            // A word wider than the line: split between characters.
            std::string piece;
            // Grows the piece by whole UTF-8 characters and places it when the next one would
            // overflow. A piece takes at least one character, so the loop ends even if the limit
            // is narrower than a glyph.
            for (size_t i = 0; i < a.text.size();) {
                size_t n = Utf8Len(static_cast<unsigned char>(a.text[i]));
                std::string next = piece + a.text.substr(i, n);
                if (!piece.empty() && lines.back().width + TextMeasure::Width(next, style) > maxWidth) {
                    append(piece, a.run, TextMeasure::Width(piece, style));
                    newLine();
                    piece = a.text.substr(i, n);
                } else {
                    piece = next;
                }
                i += n;
            }
            // The rest stays on the open line, where the following atoms can join it.
            if (!piece.empty()) append(piece, a.run, TextMeasure::Width(piece, style));
            continue;
        }
        append(a.text, a.run, w);
    }
    trimTrailingSpace(lines.back());
    // Heights from the largest style on each line (the first run's style for empty lines).
    TextStyle fallback = runs.empty() ? TextStyle{} : runs.front().style;
    for (TextLine& line : lines) {
        float h = 0.f;
        for (auto& r : line.runs)
            h = std::max(h, TextMeasure::LineHeight(r.style));
        line.height = h > 0.f ? h : TextMeasure::LineHeight(fallback);
    }
    return lines;
}

// Returns a reference to a member that a later call may refill, so pointers to its lines or runs
// must not be kept across label changes.
const std::vector<TextLine>& TextLabel::Lines() {
    UiRect* r = rect();
    UiRectArea area = r ? r->rect() : UiRectArea{};
    // Colour is part of the key because the cached runs carry it, although it moves nothing.
    CacheKey key{text, fontSize, r ? area.size.x : -1.f, area.size.y, alignment, wrap, color};
    if (cached_ && key == cacheKey_) return lines_;
    cacheKey_ = key;
    cached_ = true;
    lines_ = BreakLines(Runs(), wrap && r ? area.size.x : -1.f);

    float total = 0.f;
    for (auto& l : lines_)
        total += l.height;
    // Relies on the enum listing three columns per row: MiddleRight is 5, giving row 1 and column
    // 2.
    int a = static_cast<int>(alignment);
    int row = a / 3, column = a % 3;
    // `top` is the upper edge of the text block, y up. With min.y -50, height 100 and two lines of
    // 40, the middle row gives -50 + 50 + 40 = 40, so the text spans 40 to -40.
    float top = row == 0   ? area.max().y
                : row == 1 ? area.min.y + area.size.y * 0.5f + total * 0.5f
                           : area.min.y + total;
    for (auto& l : lines_) {
        float ascent = 0.f;
        for (auto& run : l.runs)
            ascent = std::max(ascent, TextMeasure::Ascent(run.style));
        // An empty line has no run to ask, so its baseline is taken from its height.
        if (ascent == 0.f) ascent = l.height * 0.8f;
        float x = column == 0   ? area.min.x
                  : column == 1 ? area.min.x + (area.size.x - l.width) * 0.5f
                                : area.max().x - l.width;
        // The baseline lies below the line's top by the largest ascent, so mixed sizes share one
        // baseline.
        l.origin = {x, top - ascent};
        top -= l.height;
    }
    return lines_;
}

// Only explicit newlines break here; empty text still measures one line high.
Vec2 TextLabel::PreferredSize() {
    Vec2 s{0.f};
    for (auto& l : BreakLines(Runs(), -1.f)) {
        s.x = std::max(s.x, l.width);
        s.y += l.height;
    }
    return s;
}

}  // namespace Engine
