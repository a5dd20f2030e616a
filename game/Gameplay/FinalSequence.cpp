#include "game/Gameplay/FinalSequence.h"

#include <algorithm>

#include "engine/core/Reflect.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/FadeGroup.h"
#include "engine/ui/TextLabel.h"
#include "game/Audio/AmbientSoundController.h"
#include "game/Audio/LayeredSoundController.h"
#include "game/Gameplay/SequenceBlocks.h"
#include "game/Gameplay/StorySave.h"
#include "game/UI/PausePanel.h"
#include "game/UI/TaskSystem.h"

namespace Brevmoor::Gameplay {

void FinalSequence::Describe(Engine::ClassBuilder<FinalSequence>& c) {
    c.Inherit<TextLineReel>();
    c.Field("initialDelay", &FinalSequence::initialDelay);
    c.Field("blackScreen", &FinalSequence::blackScreen);
    c.Field("screenFadeInDuration", &FinalSequence::screenFadeInDuration);
    c.Field("playerTransform", &FinalSequence::playerTransform);
    c.Field("targetPosition", &FinalSequence::targetPosition);
    c.Field("playerCamera", &FinalSequence::playerCamera);
    c.Field("lookTarget", &FinalSequence::lookTarget);
    c.Field("rotationDuration", &FinalSequence::rotationDuration);
    c.Field("finalScreen", &FinalSequence::finalScreen);
    c.Field("delayBeforeFinalScreen", &FinalSequence::delayBeforeFinalScreen);
    c.Field("pausePanel", &FinalSequence::pausePanel);
    c.Inherit<ControlLock>();
    c.Method("RestartGame", &FinalSequence::RestartGame);
}

void FinalSequence::onCreated() {
    if (!playerTransform)
        if (auto* controller = ControlSet::FindPlayerController(world(), Engine::Include::ActiveOnly))
            playerTransform = &controller->object();
    if (!playerCamera)
        if (auto* camera = Engine::Camera::Main()) playerCamera = &camera->object();
    Controls().FindMissing(world());
    if (!pausePanel) pausePanel = world().FindFirst<Brevmoor::UI::PausePanel>(Engine::Include::ActiveOnly);
    SequenceBlocks::DarkenOverlay(blackScreen.get());
    if (auto* screen = finalScreen.get()) screen->SetActive(false);
}

void FinalSequence::onEnabled() {
    InitializeLocalizedTexts();
    StartRoutine(PlayFinalSequence());
}

void FinalSequence::onDestroyed() {
    Engine::Input::HoldCursorFree(this, false);
}

void FinalSequence::InitializeLocalizedTexts() {
    SetLineKeys("final.line", std::min(localizedTextLines.size(), textLines.size()));
}

Engine::Routine FinalSequence::PlayFinalSequence() {
    StorySave::Clear();  // the story is over: Continue has nothing to go back to
    DisableControls();
    SequenceBlocks::PlacePlayer(playerTransform, targetPosition);
    HideLines();
    // Only the camera turns: the controls never come back here, so the body keeps its heading.
    if (lookTarget && playerCamera)
        co_await StartRoutine(
            SequenceBlocks::RotateCameraToTarget(playerCamera, lookTarget, rotationDuration, {}));
    co_await Engine::WaitSeconds{initialDelay};
    if (blackScreen)
        co_await StartRoutine(SequenceBlocks::FadeScreen(blackScreen, 1.f, 0.f, screenFadeInDuration, true));
    co_await StartRoutine(PlayLines());
    co_await Engine::WaitSeconds{delayBeforeFinalScreen};
    ShowFinalScreen();
}

void FinalSequence::ShowFinalScreen() {
    auto* screen = finalScreen.get();
    if (!screen) return;
    screen->SetActive(true);
    // Its buttons are clicked with the cursor, and a pause over it would only come back to it.
    Engine::Input::HoldCursorFree(this, true);
    if (auto* pause = pausePanel.get()) pause->AllowPause(false);
}

void FinalSequence::RestartGame() {
    EnableControls();
    // These singletons can outlive a scene load, so their sounds and the task line are ended here;
    // each of them may be absent.
    if (auto* ambient = Brevmoor::Audio::AmbientSoundController::Instance()) ambient->StopAmbientSounds();
    if (auto* layered = Brevmoor::Audio::LayeredSoundController::Instance()) layered->StopLayeredSounds();
    if (auto* tasks = Brevmoor::UI::TaskSystem::Instance()) tasks->CompleteTask();
    Engine::SceneManager::LoadScene(Engine::SceneManager::ActiveSceneBuildIndex());
}

}  // namespace Brevmoor::Gameplay
