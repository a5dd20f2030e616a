#include "game/Gameplay/HideSequence.h"

#include "engine/audio/AudioClipCodec.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Reflect.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/ui/FadeGroup.h"
#include "game/Gameplay/ControlSet.h"
#include "game/Gameplay/SequenceBlocks.h"

namespace Brevmoor::Gameplay {

void HideSequence::Describe(Engine::ClassBuilder<HideSequence>& c) {
    c.Field("hideDuration", &HideSequence::hideDuration);
    c.Field("fadeDuration", &HideSequence::fadeDuration);
    c.Field("footstepsDuration", &HideSequence::footstepsDuration);
    c.Field("finalSequenceObject", &HideSequence::finalSequenceObject);
    c.Field("targetPosition", &HideSequence::targetPosition);
    c.Field("lookTarget", &HideSequence::lookTarget);
    c.Field("rotationDuration", &HideSequence::rotationDuration);
    c.Field("blackScreen", &HideSequence::blackScreen);
    c.Field("audioSource", &HideSequence::audioSource);
    c.Field("footstepsSound", &HideSequence::footstepsSound);
    c.Field("volume", &HideSequence::volume);
    c.Field("playerTransform", &HideSequence::playerTransform);
    c.Field("playerCamera", &HideSequence::playerCamera);
    c.Inherit<ControlLock>();
    c.Method("StartHide", &HideSequence::StartHide);
}

void HideSequence::onCreated() {
    // The body and its controller are taken from the same find, so an assigned playerController is
    // replaced when playerTransform was empty. With playerTransform assigned, neither is touched
    // here.
    if (!playerTransform) {
        if (auto* controller = ControlSet::FindPlayerController(world(), Engine::Include::ActiveOnly)) {
            playerTransform = &controller->object();
            playerController = controller;
        }
    }
    if (!playerCamera)
        if (auto* camera = Engine::Camera::Main()) playerCamera = &camera->object();
    Controls().FindMissing(world());
    // May stay empty when this object has no source; the footsteps are then silent.
    if (!audioSource) audioSource = object().GetComponent<Engine::AudioSource>();
    SequenceBlocks::ClearOverlay(blackScreen.get());
}

void HideSequence::onEnabled() {
    StartRoutine(ExecuteHide());
}

void HideSequence::StartHide() {
    StartRoutine(ExecuteHide());
}

Engine::Routine HideSequence::ExecuteHide() {
    DisableControls();
    co_await StartRoutine(SequenceBlocks::FadeToBlack(blackScreen, fadeDuration));
    SequenceBlocks::PlacePlayer(playerTransform, targetPosition);
    // Only the camera turns: the controls never come back here, so the body keeps its heading.
    if (lookTarget && playerCamera)
        co_await StartRoutine(
            SequenceBlocks::RotateCameraToTarget(playerCamera, lookTarget, rotationDuration, {}));
    co_await Engine::WaitSeconds{hideDuration};
    co_await StartRoutine(SequenceBlocks::FadeToNormal(blackScreen, fadeDuration));
    if (auto* source = audioSource.get(); source && footstepsSound) {
        source->clip = footstepsSound;
        source->loop = true;
        source->volume = volume;
        source->Play();
    }
    co_await Engine::WaitSeconds{footstepsDuration};
    if (auto* source = audioSource.get(); source && source->isPlaying()) source->Stop();
    co_await StartRoutine(SequenceBlocks::FadeToBlack(blackScreen, fadeDuration));
    // The controls stay locked and the screen black for the sequence that follows.
    if (auto* next = finalSequenceObject.get()) next->SetActive(true);
}

}  // namespace Brevmoor::Gameplay
