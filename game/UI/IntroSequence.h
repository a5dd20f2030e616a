#pragma once
// Opens the game scene: over a black screen a few lines of text fade in, stay and fade out one
// after another, then the black screen clears, the weather and the incidental sounds start, the
// first checkpoint is activated and the intro's own objects are switched off. Runs once per scene
// load, from its first frame; it leaves the player controls alone.
#include <vector>

#include "engine/core/ClassBuilderFwd.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/async/Routine.h"
#include "game/Gameplay/TextLineReel.h"

namespace Engine {
class FadeGroup;
}

namespace Brevmoor::UI {

class IntroSequence : public Engine::Component, public Brevmoor::Gameplay::TextLineReel {
public:
    // Screen Fade
    Engine::ComponentRef<Engine::FadeGroup> blackScreen;
    float screenFadeOutDuration = 2.f;
    // Child Objects
    std::vector<Engine::ObjectRef> childObjectsToDeactivate;

    /// Gives the first three localized entries their keys (only when there are at least three),
    /// then plays the intro.
    void onFirstFrame() override;

    static void Describe(Engine::ClassBuilder<IntroSequence>& c);

private:
    void InitializeLocalizedTexts();
    Engine::Routine PlayIntroSequence();
};

}  // namespace Brevmoor::UI
