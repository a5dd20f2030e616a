#pragma once
// The touch controller on the player object: walks the rigid body by the joystick in the physics
// step, turns the body (yaw) and the child camera (pitch, limited) by the swipe look in the frame.
// A gamepad stands in where the touch inputs are idle: the left stick where the joystick reads
// zero, the right stick where the look input does.
//
// Control contract: sequences and the control enabler switch it only through its enabled flag.
// While it is off it neither moves nor turns anything (a dynamic body keeps its last velocity);
// switched on again it goes on from the current inputs and the stored pitch. It writes the
// camera's local rotation only in frames with look input, so a camera turned by a sequence stays
// turned until the player next looks around, then snaps back to the body's heading and RotationX().
#include "engine/core/ClassBuilderFwd.h"
#include "engine/core/Ref.h"
#include "game/Player/FirstPersonController.h"

namespace Engine {
class Rigidbody;
}

namespace Brevmoor::Player {

/// Its speed (3 by default), pitch limit (80), camera and touch inputs are FirstPersonController's.
class MobileFirstPersonController : public FirstPersonController {
public:
    /// Look units a fully deflected right stick gives per second (at lookSensitivity 2: 120 deg/s).
    static constexpr float kStickLookPerSecond = 60.f;

    MobileFirstPersonController() : FirstPersonController(3.f, 80.f) {}

    Engine::ComponentRef<Engine::Rigidbody> playerBody;
    float lookSensitivity = 2.f;

    /// Fills the empty references: body on this object, first active joystick and look input,
    /// first camera on this object or its active children.
    void onCreated() override;
    /// Look: pitch the camera, turn the body.
    void onFrame() override;
    /// Movement: a kinematic move, or the horizontal velocity of a dynamic body.
    void onPhysicsStep() override;

    static void Describe(Engine::ClassBuilder<MobileFirstPersonController>& c);

private:
    void LookAround();
    Engine::Vec2 LookInput() const;
    Engine::Vec2 MoveInput() const;
};

}  // namespace Brevmoor::Player
