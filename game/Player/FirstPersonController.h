#pragma once
// What the two first-person controllers share: the walking speed, the movement joystick and the
// swipe look they read (each finds them on active objects when the scene gives none), the camera
// they pitch within a limit, and the pitch they keep, which a sequence that turned the view hands
// over. Described once; SimpleFPSController and MobileFirstPersonController inherit it.
#include "engine/core/ClassBuilderFwd.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace Engine {
class Camera;
}

namespace Brevmoor::UI {
class VirtualJoystick;
class SwipeLookController;
}  // namespace Brevmoor::UI

namespace Brevmoor::Player {

class FirstPersonController : public Engine::Component {
public:
    float moveSpeed;
    Engine::ComponentRef<Brevmoor::UI::VirtualJoystick> moveJoystick;
    Engine::ComponentRef<Brevmoor::UI::SwipeLookController> lookController;
    Engine::ComponentRef<Engine::Camera> playerCamera;
    float lookXLimit;

    /// The camera's pitch in degrees as the controller keeps it (positive looks down).
    float RotationX() const { return rotationX; }
    /// Takes `degrees` as the stored pitch: a sequence that turned the view hands it over.
    void SetRotationX(float degrees) { rotationX = degrees; }

    static void Describe(Engine::ClassBuilder<FirstPersonController>& c);

protected:
    FirstPersonController(float speed, float pitchLimit) : moveSpeed(speed), lookXLimit(pitchLimit) {}

    /// Fills the empty joystick and look references with the first ones on active objects.
    void FindTouchInputs();
    /// The joystick's deflection; zero without a joystick.
    Engine::Vec2 JoystickMove() const;
    /// The look input's turn this frame; zero without a look input.
    Engine::Vec2 SwipeLook() const;
    /// A gamepad's left stick, at most of length 1.
    static Engine::Vec2 GamepadMove();
    /// Raises the kept pitch by `degreesUp` within the limit and turns the camera to it.
    void TiltCamera(Engine::Camera& camera, float degreesUp);

    float rotationX = 0.f;
};

}  // namespace Brevmoor::Player
