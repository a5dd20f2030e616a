#pragma once
// Opens the game scene: over a black screen a few lines of text fade in, stay and fade out one
// after another, then the black screen clears, the weather and the incidental sounds start, the
// first checkpoint is activated and the intro's own objects are switched off. Runs once per scene
// load, from its first frame; it leaves the player controls alone.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/async/Routine.h"

namespace Engine {
template <class T>
class ClassBuilder;
class FadeGroup;
class TextLabel;
}  // namespace Engine

namespace Brevmoor::Localization {
class LocalizedText;
}

namespace Brevmoor::UI {

class IntroSequence : public Engine::Component {
public:
    // Text Lines
    std::vector<Engine::ComponentRef<Engine::TextLabel>> textLines;
    /// Receive the keys of the first three lines, and only when there are at least three.
    std::vector<Engine::ComponentRef<Brevmoor::Localization::LocalizedText>> localizedTextLines;
    float textFadeInDuration = 1.f;
    float textHoldDuration = 3.f;
    float textFadeOutDuration = 1.f;
    float delayBetweenLines = 1.f;
    // Screen Fade
    Engine::ComponentRef<Engine::FadeGroup> blackScreen;
    float screenFadeOutDuration = 2.f;
    // Child Objects
    std::vector<Engine::ObjectRef> childObjectsToDeactivate;

    /// Sets the line keys, then plays the intro.
    void onFirstFrame() override;

    static void Describe(Engine::ClassBuilder<IntroSequence>& c);

private:
    void InitializeLocalizedTexts();
    Engine::Routine PlayIntroSequence();

    int currentLineIndex = 0;
};

}  // namespace Brevmoor::UI
