#include "game/Gameplay/DreamSequence.h"

#include <optional>
#include <string>

#include "engine/audio/AudioClipCodec.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Reflect.h"
#include "engine/ui/FadeGroup.h"
#include "engine/ui/Image.h"
#include "game/Gameplay/SequenceBlocks.h"
#include "game/Localization/LocalizationManager.h"

namespace Blocks = Brevmoor::Gameplay::SequenceBlocks;
using Brevmoor::Localization::LocalizationManager;

void DreamSequence::Describe(Engine::ClassBuilder<DreamSequence>& c) {
    c.Field("dreamDuration", &DreamSequence::dreamDuration);
    c.Field("fadeDuration", &DreamSequence::fadeDuration);
    c.Field("blackScreen", &DreamSequence::blackScreen);
    c.Field("fadeGroup", &DreamSequence::fadeGroup);
    c.Field("audioSource", &DreamSequence::audioSource);
    c.Field("dreamSound", &DreamSequence::dreamSound);
    c.Field("volume", &DreamSequence::volume);
    c.Inherit<Brevmoor::Gameplay::ControlLock>();
    c.Method("StartDream", &DreamSequence::StartDream);
    c.Method("ForceResetControls", &DreamSequence::ForceResetControls);
}

void DreamSequence::onCreated() {
    // A source that is already assigned takes precedence over the one on this object.
    if (!audioSource) audioSource = object().GetComponent<Engine::AudioSource>();
    Controls().FindMissing(world());
    Blocks::ClearOverlay(fadeGroup.get());
}

void DreamSequence::onEnabled() {
    StartRoutine(ExecuteDream());
}

void DreamSequence::StartDream() {
    StartRoutine(ExecuteDream());
}

void DreamSequence::ForceResetControls() {
    // Gives the controls back at once but does not stop a running dream, which goes on and enables
    // them again at its end.
    EnableControls();
}

Engine::Routine DreamSequence::ExecuteDream() {
    // Stays unset without a localization manager, and the language is then not switched back at
    // the end.
    std::optional<std::string> savedLanguage;
    if (auto* lm = LocalizationManager::Instance()) savedLanguage = lm->GetCurrentLanguage();
    // Comes before the fade so that the player cannot walk or turn while the screen darkens.
    DisableControls();
    co_await StartRoutine(Blocks::FadeToBlack(fadeGroup, fadeDuration));
    // The sound does not set the length of the dream: dreamDuration does, and a missing source or
    // clip only makes it silent. If each fade lasts its fadeDuration, values of 5 and 1 bring the
    // controls back after about 1 + 5 + 1 + 0.1 = 7.1 s.
    if (auto* source = audioSource.get(); source && dreamSound) source->PlayOneShot(dreamSound, volume);
    co_await Engine::WaitSeconds{dreamDuration};
    co_await StartRoutine(Blocks::FadeToNormal(fadeGroup, fadeDuration));
    co_await Engine::WaitSeconds{0.1f};
    EnableControls();
    // A language switched during the dream is undone, and the stored choice read again.
    auto* lm = LocalizationManager::Instance();
    // The manager is fetched anew after the waits instead of being kept across them. SetLanguage
    // is called only for a real difference, and an empty saved name is never set.
    if (lm && savedLanguage && !savedLanguage->empty() && lm->GetCurrentLanguage() != *savedLanguage)
        lm->SetLanguage(*savedLanguage);
    if ((lm = LocalizationManager::Instance())) lm->ForceRestoreLanguage();
}
