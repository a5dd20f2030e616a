#include "game/Gameplay/MeetSequence.h"

#include "engine/core/Reflect.h"
#include "engine/render/Camera.h"
#include "engine/ui/FadeGroup.h"
#include "game/Gameplay/SequenceBlocks.h"

namespace Brevmoor::Gameplay {

void MeetSequence::Describe(Engine::ClassBuilder<MeetSequence>& c) {
    c.Field("meetDuration", &MeetSequence::meetDuration);
    c.Field("fadeDuration", &MeetSequence::fadeDuration);
    c.Field("playerCamera", &MeetSequence::playerCamera);
    c.Field("lookTarget", &MeetSequence::lookTarget);
    c.Field("rotationDuration", &MeetSequence::rotationDuration);
    c.Field("blackScreen", &MeetSequence::blackScreen);
    c.Inherit<ControlLock>();
    c.Method("StartMeet", &MeetSequence::StartMeet);
}

void MeetSequence::onCreated() {
    // An assigned camera wins; if there is no main camera either, the reference stays empty and
    // the turn is left out.
    if (!playerCamera)
        if (auto* camera = Engine::Camera::Main()) playerCamera = &camera->object();
    Controls().FindMissing(world());
    SequenceBlocks::ClearOverlay(blackScreen.get());
}

void MeetSequence::onEnabled() {
    StartRoutine(ExecuteMeet());
}

void MeetSequence::StartMeet() {
    StartRoutine(ExecuteMeet());
}

// About 6.6 seconds by the defaults: 1.5 + 3 + 0.5 + 1.5 + 0.1.
Engine::Routine MeetSequence::ExecuteMeet() {
    DisableControls();
    co_await StartRoutine(SequenceBlocks::FadeToBlack(blackScreen, fadeDuration));
    co_await Engine::WaitSeconds{meetDuration};
    // Awaited before the screen clears, so the turn is not seen; it lengthens the darkness from 3
    // to 3.5 seconds.
    if (lookTarget && playerCamera)
        co_await StartRoutine(SequenceBlocks::RotateCameraToTarget(playerCamera, lookTarget, rotationDuration,
                                                                   playerController));
    co_await StartRoutine(SequenceBlocks::FadeToNormal(blackScreen, fadeDuration));
    // The controls come back a moment after the clearing fade has ended, not during it.
    co_await Engine::WaitSeconds{0.1f};
    EnableControls();
}

}  // namespace Brevmoor::Gameplay
