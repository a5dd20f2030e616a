#include "game/UI/IntroSequence.h"

#include "engine/core/Reflect.h"
#include "engine/core/World.h"
#include "engine/ui/FadeGroup.h"
#include "game/Audio/AmbientSoundController.h"
#include "game/Audio/LayeredSoundController.h"
#include "game/Gameplay/CheckpointManager.h"
#include "game/Gameplay/SequenceBlocks.h"

namespace Brevmoor::UI {

namespace Blocks = Brevmoor::Gameplay::SequenceBlocks;

void IntroSequence::Describe(Engine::ClassBuilder<IntroSequence>& c) {
    c.Inherit<Brevmoor::Gameplay::TextLineReel>();
    c.Field("blackScreen", &IntroSequence::blackScreen);
    c.Field("screenFadeOutDuration", &IntroSequence::screenFadeOutDuration);
    c.Field("childObjectsToDeactivate", &IntroSequence::childObjectsToDeactivate);
}

void IntroSequence::onFirstFrame() {
    InitializeLocalizedTexts();
    StartRoutine(PlayIntroSequence());
}

void IntroSequence::InitializeLocalizedTexts() {
    if (localizedTextLines.size() >= 3) SetLineKeys("intro.line", 3);
}

Engine::Routine IntroSequence::PlayIntroSequence() {
    HideLines();
    if (auto* screen = blackScreen.get()) screen->SetAlpha(1.f);
    co_await StartRoutine(PlayLines());
    // Once clear the overlay lets touches through to the controls below it.
    if (blackScreen)
        co_await StartRoutine(Blocks::FadeScreen(blackScreen, 1.f, 0.f, screenFadeOutDuration, true));
    if (auto* ambient = Brevmoor::Audio::AmbientSoundController::Instance()) ambient->StartAmbientSounds();
    if (auto* layered = Brevmoor::Audio::LayeredSoundController::Instance()) layered->StartLayeredSounds();
    if (auto* checkpoints =
            world().FindFirst<Brevmoor::Gameplay::CheckpointManager>(Engine::Include::ActiveOnly))
        checkpoints->ActivateCheckpoint(0);
    for (auto& ref : childObjectsToDeactivate)
        if (auto* o = ref.get()) o->SetActive(false);
}

}  // namespace Brevmoor::UI
