#pragma once
// RichTextLabel: a TextLabel whose text may carry <b>, <i>, <color=#rrggbb> (or #rrggbbaa) and
// <size=N> tags, each closed by </b>, </i>, </color>, </size>. Tags nest; an unknown or malformed
// tag is shown as written. GetText() returns the text with its tags; PlainText() without.
#include <string>
#include <vector>

#include "engine/core/ClassBuilderFwd.h"
#include "engine/ui/TextLabel.h"

namespace Engine {

class RichTextLabel : public TextLabel {
public:
    /// The text without its tags.
    std::string PlainText() const;
    static void Describe(ClassBuilder<RichTextLabel>& c);

protected:
    std::vector<TextRun> Runs() const override;
};

/// Parses tagged text into runs, starting from the base style and colour.
std::vector<TextRun> ParseRichText(const std::string& text, const TextStyle& base, const Color& baseColor);

}  // namespace Engine
