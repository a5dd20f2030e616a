#pragma once
// The security-camera montage: with the controls locked, a full-screen display shows what each
// camera of a list sees, one after another for a set time each, with a blinking recording mark and
// a date-and-time stamp that ticks once a second from a configured start. At the end the display
// is hidden and the controls are given back twice, logged, with an emergency restore when a
// control is missing. Plays each time its object is switched on while idle; switching it off or a
// forced stop ends it cleanly (display hidden, every camera off, controls back).
#include <string>
#include <vector>

#include "engine/core/ClassBuilderFwd.h"
#include "engine/core/Component.h"
#include "engine/core/DateTime.h"
#include "engine/core/Ref.h"
#include "engine/core/async/Routine.h"
#include "game/Gameplay/ControlLock.h"

namespace Engine {
class Camera;
class Image;
class RawImage;
class RenderTexture;
class TextLabel;
}  // namespace Engine

namespace Brevmoor::Gameplay {

class SecurityCameraSystem : public Engine::Component, public ControlLock {
public:
    /// The stamp's pattern: four-digit year, two-digit month, day, 24-hour hour, minute and second.
    static constexpr const char* kStampFormat = "yyyy-MM-dd HH:mm:ss";

    // Camera Settings
    std::vector<Engine::ComponentRef<Engine::Camera>> securityCameras;
    std::vector<float> cameraDisplayTimes{3.f, 3.f, 3.f};
    Engine::RenderTexture* renderTexture = nullptr;
    // UI Elements
    Engine::ObjectRef cameraUI;
    Engine::ComponentRef<Engine::RawImage> cameraDisplay;
    Engine::ComponentRef<Engine::Image> recIndicator;
    Engine::ComponentRef<Engine::TextLabel> dateTimeText;
    // Display Settings
    std::string displayDate = "2024-01-15";
    std::string displayTime = "14:30:25";
    float recBlinkSpeed = 1.f;

    /// Starts a montage; ignored while one runs, refused with an error without cameras, render
    /// texture or display. The controls are locked when it returns.
    void StartCameraSystem();
    /// Ends a running montage now: display hidden, every camera off, controls back.
    void ForceStopCameraSystem();
    /// Gives the controls back (logged, with the emergency restore).
    void ForceRestoreControls();
    /// Switches on every player controller, joystick and look input on active objects and marks
    /// the montage idle.
    void EmergencyRestoreControls();

    bool IsActive() const { return isActive; }
    int CurrentCameraIndex() const { return currentCameraIndex; }

    /// Hides the display and fills the empty control references (inactive objects included).
    void onCreated() override;
    /// Starts a montage.
    void onEnabled() override;
    /// Its Routines stop with it: a montage cut short here is ended cleanly.
    void onDisabled() override;

    static void Describe(Engine::ClassBuilder<SecurityCameraSystem>& c);

private:
    Engine::Routine ExecuteCameraSequence();
    Engine::Routine ShowCamera(int cameraIndex);
    void ShowCameraUI();
    void HideCameraUI();
    Engine::Routine BlinkRecIndicator();
    Engine::Routine UpdateClock();
    /// Switches the controls off, warning about each one missing.
    void LockControls();
    /// Switches them on, with an error for each one missing and the emergency restore when one is
    /// missing or stays off.
    void RestoreControls();
    void FindControlComponents();
    void SwitchOffCameras();
    void EndMontage();
    int ShownCameraCount() const;

    bool isActive = false;
    int currentCameraIndex = 0;
    Engine::RoutineHandle recBlinkRoutine;
    Engine::RoutineHandle clockRoutine;
    Engine::DateTime currentDisplayDateTime;
    bool hasDisplayDateTime = false;
};

}  // namespace Brevmoor::Gameplay
