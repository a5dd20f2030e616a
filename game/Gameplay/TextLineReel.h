#pragma once
// The lines a scripted scene shows one after another over its black screen, each fading in,
// holding and fading out: the labels, their localized texts and the timings, as the fields scene
// files set on both such scenes. A plain class beside Component, described once; the intro and the
// final sequence inherit it (`c.Inherit<TextLineReel>()`).
#include <cstddef>
#include <string>
#include <vector>

#include "engine/core/ClassBuilderFwd.h"
#include "engine/core/Ref.h"
#include "engine/core/async/Routine.h"

namespace Engine {
class TextLabel;
}

namespace Brevmoor::Localization {
class LocalizedText;
}

namespace Brevmoor::Gameplay {

class TextLineReel {
public:
    // Text Lines
    std::vector<Engine::ComponentRef<Engine::TextLabel>> textLines;
    std::vector<Engine::ComponentRef<Brevmoor::Localization::LocalizedText>> localizedTextLines;
    float textFadeInDuration = 1.f;
    float textHoldDuration = 3.f;
    float textFadeOutDuration = 1.f;
    float delayBetweenLines = 1.f;

    static void Describe(Engine::ClassBuilder<TextLineReel>& c);

protected:
    /// Entry i of the first `count` localized lines receives the key "<prefix><i+1>".
    void SetLineKeys(const std::string& prefix, std::size_t count);
    /// Alpha 0 for every present line.
    void HideLines() const;
    /// The reel, for the owner to start: each present line in turn, `currentLineIndex` following.
    Engine::Routine PlayLines();

    int currentLineIndex = 0;
};

}  // namespace Brevmoor::Gameplay
