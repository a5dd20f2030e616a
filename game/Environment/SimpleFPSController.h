#pragma once
// The simpler first-person controller: the touch inputs when they are in use, else keyboard and
// mouse (WASD, mouse look with the cursor locked, Space to jump, F for the flashlight) or a
// gamepad's sticks. Moves the rigid body in the frame hook; writes the body's yaw and the camera's
// pitch every frame. Escape frees the cursor (the mouse then points and does not look); a click on
// the view (not on a button) locks it again, and does nothing else. While a screen holds the
// cursor free (Input::HoldCursorFree) the lock waits for it. With --touch the mouse is a finger
// and never looks.
//
// Control contract: sequences and the control enabler switch it only through its enabled flag.
// While it is off nothing moves or turns; switched on again it goes on from the current inputs and
// the stored pitch, and a camera turned meanwhile snaps back in its next frame.
#include "engine/core/ClassBuilderFwd.h"
#include "engine/core/Ref.h"
#include "game/Player/FirstPersonController.h"

namespace Engine {
class CapsuleCollider;
class Light;
class Rigidbody;
}  // namespace Engine

/// Its speed (5 by default), pitch limit (45), camera and touch inputs are FirstPersonController's.
class SimpleFPSController : public Brevmoor::Player::FirstPersonController {
public:
    SimpleFPSController() : FirstPersonController(5.f, 45.f) {}

    /// Multiplies the mouse axes, not the swipe input.
    float lookSpeed = 2.f;
    Engine::ComponentRef<Engine::Light> flashlight;
    float jumpForce = 5.f;

    /// Finds the touch inputs, locks the cursor, reports a missing camera or flashlight, takes
    /// (or adds) the rigid body and capsule and freezes the body's rotation.
    void onFirstFrame() override;
    /// Move, look, flashlight; the cursor keys.
    void onFrame() override;
    /// Frees a cursor this controller locked, so menus after it can be clicked.
    void onDestroyed() override;

    static void Describe(Engine::ClassBuilder<SimpleFPSController>& c);

private:
    void Move();
    void LookAround();
    /// The mouse axes times lookSpeed while the cursor is locked.
    Engine::Vec2 MouseLook() const;
    void ToggleFlashlight();
    bool IsGrounded() const;
    void UpdateCursorLock();

    Engine::ComponentRef<Engine::Rigidbody> rb;
    Engine::ComponentRef<Engine::CapsuleCollider> capsuleCollider;
    bool lockedCursor = false;
};
