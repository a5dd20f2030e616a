#include "game/Gameplay/SecurityCameraSystem.h"

#include <algorithm>
#include <exception>
#include <string_view>

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/core/Reflect.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderCodecs.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/TextLabel.h"
#include "game/UI/SwipeLookController.h"
#include "game/UI/VirtualJoystick.h"

namespace Brevmoor::Gameplay {

using Brevmoor::UI::SwipeLookController;
using Brevmoor::UI::VirtualJoystick;

void SecurityCameraSystem::Describe(Engine::ClassBuilder<SecurityCameraSystem>& c) {
    c.Field("securityCameras", &SecurityCameraSystem::securityCameras);
    c.Field("cameraDisplayTimes", &SecurityCameraSystem::cameraDisplayTimes);
    c.Field("renderTexture", &SecurityCameraSystem::renderTexture);
    c.Field("cameraUI", &SecurityCameraSystem::cameraUI);
    c.Field("cameraDisplay", &SecurityCameraSystem::cameraDisplay);
    c.Field("recIndicator", &SecurityCameraSystem::recIndicator);
    c.Field("dateTimeText", &SecurityCameraSystem::dateTimeText);
    c.Field("displayDate", &SecurityCameraSystem::displayDate);
    c.Field("displayTime", &SecurityCameraSystem::displayTime);
    c.Field("recBlinkSpeed", &SecurityCameraSystem::recBlinkSpeed);
    c.Inherit<ControlLock>();
    c.State("isActive", &SecurityCameraSystem::isActive);
    c.State("currentCameraIndex", &SecurityCameraSystem::currentCameraIndex);
    c.StateFn("currentDisplayDateTime", [](const SecurityCameraSystem& s) -> Engine::Json {
        if (!s.hasDisplayDateTime) return nullptr;
        return s.currentDisplayDateTime.Format(kStampFormat);
    });
    c.Method("StartCameraSystem", &SecurityCameraSystem::StartCameraSystem);
    c.Method("ForceStopCameraSystem", &SecurityCameraSystem::ForceStopCameraSystem);
    c.Method("ForceRestoreControls", &SecurityCameraSystem::ForceRestoreControls);
    c.Method("EmergencyRestoreControls", &SecurityCameraSystem::EmergencyRestoreControls);
}

void SecurityCameraSystem::onCreated() {
    if (auto* ui = cameraUI.get()) ui->SetActive(false);
    FindControlComponents();
}

void SecurityCameraSystem::onEnabled() {
    StartCameraSystem();
}

void SecurityCameraSystem::onDisabled() {
    // Its Routines stop with it; left alone, the montage would stay marked as running with the
    // controls locked and every later start refused.
    if (!isActive) return;
    if (!destroyed()) {
        EndMontage();
        return;
    }
    // Going with its scene: the screen and the controls mostly go too, so end quietly and give
    // back whatever outlives it.
    if (auto* ui = cameraUI.get()) ui->SetActive(false);
    SwitchOffCameras();
    Controls().SetEnabled(true);
    isActive = false;
}

// Checks what the montage can't do without before anything is locked, so a refused start leaves
// the controls and the display as they were. An empty entry inside the camera list is not refused
// here; ShowCamera passes over it.
void SecurityCameraSystem::StartCameraSystem() {
    if (isActive) return;
    if (securityCameras.empty()) {
        Engine::Log::Error("SecurityCameraSystem: No cameras assigned!");
        return;
    }
    if (!renderTexture) {
        Engine::Log::Error("SecurityCameraSystem: No render texture assigned!");
        return;
    }
    if (!cameraDisplay) {
        Engine::Log::Error("SecurityCameraSystem: No camera display assigned!");
        return;
    }
    StartRoutine(ExecuteCameraSequence());
}

Engine::Routine SecurityCameraSystem::ExecuteCameraSequence() {
    isActive = true;
    LockControls();
    ShowCameraUI();
    for (int i = 0; i < ShownCameraCount(); ++i) {
        currentCameraIndex = i;
        Engine::RoutineHandle camera = StartRoutine(ShowCamera(i));
        co_await camera;
        if (i < static_cast<int>(securityCameras.size()) - 1) co_await Engine::WaitSeconds{0.1f};
    }
    try {
        HideCameraUI();
    } catch (const std::exception& e) {
        Engine::Log::Error(fmt::format("Error hiding camera UI: {}", e.what()));
    }
    co_await Engine::WaitSeconds{0.5f};
    try {
        RestoreControls();
    } catch (const std::exception& e) {
        Engine::Log::Error(fmt::format("Error restoring controls: {}", e.what()));
    }
    co_await Engine::WaitSeconds{0.2f};
    RestoreControls();
    isActive = false;
}

int SecurityCameraSystem::ShownCameraCount() const {
    // Only as many cameras as there are display times.
    return static_cast<int>(std::min(securityCameras.size(), cameraDisplayTimes.size()));
}

// Lends the shared texture to one camera for its display time, then takes it back. An empty entry
// ends its turn without using its time, so just the caller's gap is spent on it.
Engine::Routine SecurityCameraSystem::ShowCamera(int cameraIndex) {
    if (cameraIndex >= static_cast<int>(securityCameras.size()) ||
        cameraIndex >= static_cast<int>(cameraDisplayTimes.size()))
        co_return;
    Engine::ComponentRef<Engine::Camera> chosen = securityCameras[static_cast<size_t>(cameraIndex)];
    if (!chosen) co_return;  // the display keeps the previous picture
    const float displayTime = cameraDisplayTimes[static_cast<size_t>(cameraIndex)];
    // Only the camera shown renders, into the one shared texture.
    SwitchOffCameras();
    chosen->SetTargetTexture(renderTexture);
    chosen->SetEnabled(true);
    // Draws at once, so the texture holds this camera's view when the display is told to redraw,
    // not the previous camera's.
    chosen->Render();
    if (auto* display = cameraDisplay.get()) {
        display->SetTexture(renderTexture);
        display->MarkForRedraw();
    }
    co_await Engine::WaitSeconds{displayTime};
    // Looked up again because the camera may have been destroyed during the wait.
    if (auto* camera = chosen.get()) {
        camera->SetEnabled(false);
        camera->SetTargetTexture(nullptr);
    }
}

void SecurityCameraSystem::SwitchOffCameras() {
    for (const auto& ref : securityCameras)
        if (auto* camera = ref.get()) {
            camera->SetEnabled(false);
            camera->SetTargetTexture(nullptr);
        }
}

void SecurityCameraSystem::ShowCameraUI() {
    if (auto* ui = cameraUI.get()) ui->SetActive(true);
    if (recIndicator) {
        // A blinker left from before is stopped first; two together would both flip the mark and
        // break its rhythm.
        if (recBlinkRoutine) StopRoutine(recBlinkRoutine);
        recBlinkRoutine = StartRoutine(BlinkRecIndicator());
    }
    auto* label = dateTimeText.get();
    if (!label) return;
    // The stamp's own form or ISO 8601; anything else starts from the device's clock.
    const auto parsed = Engine::DateTime::Parse(displayDate + " " + displayTime);
    currentDisplayDateTime = parsed ? *parsed : Engine::DateTime::Now();
    hasDisplayDateTime = true;
    label->SetText(currentDisplayDateTime.Format(kStampFormat));
    if (clockRoutine) StopRoutine(clockRoutine);
    clockRoutine = StartRoutine(UpdateClock());
}

void SecurityCameraSystem::HideCameraUI() {
    if (auto* ui = cameraUI.get())
        ui->SetActive(false);
    else
        Engine::Log::Warning("Camera UI is null!");
    // The mark keeps whatever state its last flip left.
    if (recBlinkRoutine) StopRoutine(recBlinkRoutine);
    recBlinkRoutine = {};
    if (clockRoutine) StopRoutine(clockRoutine);
    clockRoutine = {};
}

// Flips the mark from whatever state it is in and ends once the mark is gone. recBlinkSpeed is the
// wait between flips in seconds, so a larger value blinks more slowly: at 1 a full on-and-off
// cycle takes 2 s.
Engine::Routine SecurityCameraSystem::BlinkRecIndicator() {
    while (auto* mark = recIndicator.get()) {
        mark->SetEnabled(!mark->enabled());
        co_await Engine::WaitSeconds{recBlinkSpeed};
    }
}

// Has no end of its own and runs until it is stopped from outside. Time is kept by adding to the
// stored date, not by reading the device's clock, and it goes on counting if the label disappears.
Engine::Routine SecurityCameraSystem::UpdateClock() {
    Engine::WaitSeconds second{1.f};
    for (;;) {
        currentDisplayDateTime = currentDisplayDateTime.AddSeconds(1.0);
        if (auto* label = dateTimeText.get()) label->SetText(currentDisplayDateTime.Format(kStampFormat));
        co_await second;
    }
}

// Does nothing while idle, so a stray call can't switch on controls that something else has
// locked.
void SecurityCameraSystem::ForceStopCameraSystem() {
    if (isActive) EndMontage();
}

void SecurityCameraSystem::EndMontage() {
    StopAllRoutines();
    HideCameraUI();
    // A camera cut short in its display time would go on rendering into the texture every frame.
    SwitchOffCameras();
    RestoreControls();
    isActive = false;
}

void SecurityCameraSystem::ForceRestoreControls() {
    RestoreControls();
}

void SecurityCameraSystem::FindControlComponents() {
    Controls().FindMissing(world(), Engine::Include::Inactive);
}

void SecurityCameraSystem::LockControls() {
    if (auto* c = playerController.get())
        c->SetEnabled(false);
    else
        Engine::Log::Warning("playerController is NULL!");
    if (auto* j = moveJoystick.get())
        j->SetEnabled(false);
    else
        Engine::Log::Warning("moveJoystick is NULL!");
    if (auto* l = lookController.get())
        l->SetEnabled(false);
    else
        Engine::Log::Warning("lookController is NULL!");
}

void SecurityCameraSystem::RestoreControls() {
    FindControlComponents();
    bool needsRescue = false;
    auto enable = [&](Engine::Component* c, const char* missing) {
        if (c)
            c->SetEnabled(true);
        else
            Engine::Log::Error(missing);
        if (!c || !c->enabled()) needsRescue = true;
    };
    enable(playerController.get(), "playerController is NULL! Cannot restore control!");
    enable(moveJoystick.get(), "moveJoystick is NULL! Cannot restore joystick!");
    enable(lookController.get(), "lookController is NULL! Cannot restore look control!");
    if (needsRescue) EmergencyRestoreControls();
}

// Works from the world and not from the three references, so it also reaches controls this
// component was never linked to. Player controllers are matched by class name as text, so renaming
// either class means changing the name here too.
void SecurityCameraSystem::EmergencyRestoreControls() {
    world().VisitObjects(Engine::Include::ActiveOnly, [](Engine::SceneObject& o) {
        for (const auto& c : o.components()) {
            if (c->destroyed()) continue;
            const std::string_view name = c->ClassName();
            if (name == "MobileFirstPersonController" || name == "SimpleFPSController") c->SetEnabled(true);
        }
        return true;
    });
    for (auto* joystick : world().FindAll<VirtualJoystick>(Engine::Include::ActiveOnly))
        joystick->SetEnabled(true);
    for (auto* look : world().FindAll<SwipeLookController>(Engine::Include::ActiveOnly))
        look->SetEnabled(true);
    isActive = false;
}

}  // namespace Brevmoor::Gameplay
