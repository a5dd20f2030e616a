#include "game/UI/IntroSequence.h"

#include <string>

#include "engine/core/Reflect.h"
#include "engine/core/World.h"
#include "engine/ui/FadeGroup.h"
#include "engine/ui/TextLabel.h"
#include "game/Audio/AmbientSoundController.h"
#include "game/Audio/LayeredSoundController.h"
#include "game/Gameplay/CheckpointManager.h"
#include "game/Gameplay/SequenceBlocks.h"
#include "game/Localization/LocalizedText.h"

namespace Brevmoor::UI {

namespace Blocks = Brevmoor::Gameplay::SequenceBlocks;

void IntroSequence::Describe(Engine::ClassBuilder<IntroSequence>& c) {
    c.Field("textLines", &IntroSequence::textLines);
    c.Field("localizedTextLines", &IntroSequence::localizedTextLines);
    c.Field("textFadeInDuration", &IntroSequence::textFadeInDuration);
    c.Field("textHoldDuration", &IntroSequence::textHoldDuration);
    c.Field("textFadeOutDuration", &IntroSequence::textFadeOutDuration);
    c.Field("delayBetweenLines", &IntroSequence::delayBetweenLines);
    c.Field("blackScreen", &IntroSequence::blackScreen);
    c.Field("screenFadeOutDuration", &IntroSequence::screenFadeOutDuration);
    c.Field("childObjectsToDeactivate", &IntroSequence::childObjectsToDeactivate);
    c.State("currentLineIndex", &IntroSequence::currentLineIndex);
}

void IntroSequence::onFirstFrame() {
    InitializeLocalizedTexts();
    StartRoutine(PlayIntroSequence());
}

void IntroSequence::InitializeLocalizedTexts() {
    if (localizedTextLines.size() < 3) return;
    for (size_t i = 0; i < 3; ++i)
        if (auto* line = localizedTextLines[i].get())
            line->SetLocalizationKey("intro.line" + std::to_string(i + 1));
}

Engine::Routine IntroSequence::PlayIntroSequence() {
    Blocks::HideTextLines(textLines);
    if (auto* screen = blackScreen.get()) screen->SetAlpha(1.f);
    co_await StartRoutine(Blocks::PlayTextLines(
        textLines, {textFadeInDuration, textHoldDuration, textFadeOutDuration, delayBetweenLines},
        currentLineIndex));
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
