#pragma once
// TextLabel: a line or block of UTF-8 text in its UiRect: size, colour (alpha is the colour's),
// alignment inside the rect and word wrapping at the rect's width. Lines() is the laid-out text
// the renderer draws; it is measured with TextMeasure and cached until something changes.
#include <string>
#include <vector>

#include "engine/core/ClassBuilderFwd.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/TextMeasure.h"

namespace Engine {

enum class TextAlignment {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};

/// A piece of a line in one style.
struct TextRun {
    std::string text;
    TextStyle style;
    Color color{1.f};
    float x = 0.f;  // start, relative to the line's left edge
    float width = 0.f;
};

struct TextLine {
    std::vector<TextRun> runs;
    float width = 0.f;
    /// Position of the line's left end on its baseline, relative to the rect's pivot.
    Vec2 origin{0.f};
    float height = 0.f;
};

class TextLabel : public Graphic {
public:
    TextLabel() { raycastTarget = false; }  // labels show text; they do not take taps

    std::string text;
    float fontSize = 36.f;
    TextAlignment alignment = TextAlignment::UpperLeft;
    bool wrap = true;

    void SetText(std::string t) { text = std::move(t); }
    const std::string& GetText() const { return text; }
    void SetFontSize(float s) { fontSize = s; }
    void SetAlignment(TextAlignment a) { alignment = a; }
    void SetWrap(bool on) { wrap = on; }

    /// The text laid out in the rect (or unbounded without one).
    const std::vector<TextLine>& Lines();
    /// Width of the widest line and the height of all lines, unwrapped width if no rect.
    Vec2 PreferredSize();

    static void Describe(ClassBuilder<TextLabel>& c);

protected:
    /// The text split into styled runs; plain labels give one run in the label's style.
    virtual std::vector<TextRun> Runs() const;

private:
    struct CacheKey {
        std::string text;
        float fontSize = 0.f, width = -1.f, height = 0.f;
        TextAlignment alignment = TextAlignment::UpperLeft;
        bool wrap = false;
        Color color{0.f};
        bool operator==(const CacheKey&) const = default;
    };
    CacheKey cacheKey_;
    bool cached_ = false;
    std::vector<TextLine> lines_;
};

/// Breaks styled runs into lines no wider than maxWidth (< 0: no limit) at spaces, and at
/// explicit newlines; a word longer than a line is split between characters.
std::vector<TextLine> BreakLines(const std::vector<TextRun>& runs, float maxWidth);

}  // namespace Engine
