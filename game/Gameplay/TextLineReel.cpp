#include "game/Gameplay/TextLineReel.h"

#include <fmt/format.h>

#include "engine/core/Reflect.h"
#include "engine/ui/TextLabel.h"
#include "game/Gameplay/SequenceBlocks.h"
#include "game/Localization/LocalizedText.h"

namespace Brevmoor::Gameplay {

void TextLineReel::Describe(Engine::ClassBuilder<TextLineReel>& c) {
    c.Field("textLines", &TextLineReel::textLines);
    c.Field("localizedTextLines", &TextLineReel::localizedTextLines);
    c.Field("textFadeInDuration", &TextLineReel::textFadeInDuration);
    c.Field("textHoldDuration", &TextLineReel::textHoldDuration);
    c.Field("textFadeOutDuration", &TextLineReel::textFadeOutDuration);
    c.Field("delayBetweenLines", &TextLineReel::delayBetweenLines);
    c.State("currentLineIndex", &TextLineReel::currentLineIndex);
}

void TextLineReel::SetLineKeys(const std::string& prefix, std::size_t count) {
    for (std::size_t i = 0; i < count && i < localizedTextLines.size(); ++i)
        if (auto* line = localizedTextLines[i].get())
            line->SetLocalizationKey(fmt::format("{}{}", prefix, i + 1));
}

void TextLineReel::HideLines() const {
    SequenceBlocks::HideTextLines(textLines);
}

Engine::Routine TextLineReel::PlayLines() {
    return SequenceBlocks::PlayTextLines(
        textLines, {textFadeInDuration, textHoldDuration, textFadeOutDuration, delayBetweenLines},
        currentLineIndex);
}

}  // namespace Brevmoor::Gameplay
