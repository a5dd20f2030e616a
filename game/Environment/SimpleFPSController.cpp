#include "game/Environment/SimpleFPSController.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Reflect.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/ui/Button.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UiRect.h"
#include "game/Gameplay/PlayerSettings.h"

using Engine::Input;
using Engine::Vec2;
using Engine::Vec3;

void SimpleFPSController::Describe(Engine::ClassBuilder<SimpleFPSController>& c) {
    c.Inherit<FirstPersonController>();
    c.Field("lookSpeed", &SimpleFPSController::lookSpeed);
    c.Field("flashlight", &SimpleFPSController::flashlight);
    c.Field("jumpForce", &SimpleFPSController::jumpForce);
    c.State("rb", &SimpleFPSController::rb);
    c.State("capsuleCollider", &SimpleFPSController::capsuleCollider);
}

void SimpleFPSController::onFirstFrame() {
    FindTouchInputs();
    // With --touch the mouse is a finger: a locked cursor could not drag the stick or the look.
    if (!Input::touchMode()) {
        Input::LockCursor(true);
        lockedCursor = true;
    }
    if (!playerCamera) Engine::Log::Error("Camera not assigned. Please assign a camera in the inspector.");
    rb = object().GetComponent<Engine::Rigidbody>();
    if (!rb) rb = object().AddComponent<Engine::Rigidbody>();
    capsuleCollider = object().GetComponent<Engine::CapsuleCollider>();
    if (!capsuleCollider) capsuleCollider = object().AddComponent<Engine::CapsuleCollider>();
    if (auto* body = rb.get()) body->SetFreezeRotation(true);
    if (!flashlight)
        Engine::Log::Error("Flashlight not assigned. Please assign a flashlight in the inspector.");
}

void SimpleFPSController::onFrame() {
    // Runs before the look, so a step uses the heading left by the previous frame.
    Move();
    LookAround();
    ToggleFlashlight();
    UpdateCursorLock();
}

void SimpleFPSController::onDestroyed() {
    // Asked for, even while a screen holds it free: that screen's going must not lock a menu's.
    if (lockedCursor && Input::cursorLockRequested()) Input::LockCursor(false);
}

void SimpleFPSController::Move() {
    Vec2 m = JoystickMove();
    // Only an idle stick hands over to the keys (and an idle keyboard to a gamepad).
    if (m.x == 0.f && m.y == 0.f) {
        m.y = Input::GetKey("W") ? 1.f : Input::GetKey("S") ? -1.f : 0.f;
        m.x = Input::GetKey("D") ? 1.f : Input::GetKey("A") ? -1.f : 0.f;
        if (m.x == 0.f && m.y == 0.f) m = GamepadMove();
    }
    auto* body = rb.get();
    if (!body) return;
    Vec3 step =
        (transform().right() * m.x + transform().forward() * m.y) * moveSpeed * Engine::Time::deltaTime();
    body->MovePosition(body->position() + step);
    if (Input::GetKeyDown("Space") && IsGrounded())
        body->AddForce(Engine::Math::kUp * jumpForce, Engine::ForceMode::Impulse);
}

bool SimpleFPSController::IsGrounded() const {
    auto* capsule = capsuleCollider.get();
    // The ray starts at the transform's position, which is taken to be the capsule's centre, and
    // reaches 0.1 past its lower end. A capsule 2 high gives extents.y = 1 and a ray of 1.1;
    // without a capsule the ray is only 0.1 long.
    float halfHeight = capsule ? capsule->bounds().extents.y : 0.f;
    return Engine::Physics::Raycast(transform().position(), -Engine::Math::kUp, halfHeight + 0.1f,
                                    Engine::Physics::kDefaultRaycastLayers)
        .has_value();
}

void SimpleFPSController::LookAround() {
    auto* camera = playerCamera.get();
    if (!camera) return;
    // The swipe input comes with the player's settings applied; the mouse and pad get them here.
    Vec2 look = SwipeLook();
    if (look.x == 0.f && look.y == 0.f) look = Brevmoor::Gameplay::PlayerSettings::ApplyToLook(MouseLook());
    TiltCamera(*camera, look.y);
    float yaw = transform().eulerAngles().y;
    transform().SetRotation(Engine::Math::Euler(0.f, yaw + look.x, 0.f));
}

// The axes are used as they come, whereas the free-cursor stick reading is a rate and needs
// deltaTime to become this frame's turn.
Vec2 SimpleFPSController::MouseLook() const {
    // The mouse axes carry the right stick too.
    if (Input::cursorLocked()) return Vec2{Input::GetAxis("Mouse X"), Input::GetAxis("Mouse Y")} * lookSpeed;
    // A free cursor (after Escape, or the mouse acting as a finger) only points; the pad still looks.
    return Input::GetGamepadStick(false) * Engine::kStickLookPixelsPerSecond * Engine::kMouseAxisPerPixel *
           Engine::Time::deltaTime() * lookSpeed;
}

void SimpleFPSController::ToggleFlashlight() {
    if (!Input::GetKeyDown("F")) return;
    if (auto* light = flashlight.get()) light->SetEnabled(!light->enabled());
}

void SimpleFPSController::UpdateCursorLock() {
    // A screen holding the cursor free (a dialog, an ad) has the clicks and the keys to itself.
    if (!lockedCursor || Input::cursorHeldFree()) return;
    if (Input::cursorLocked()) {
        if (Input::GetKeyDown("Escape")) Input::LockCursor(false);
        return;
    }
    // Freed by Escape: a click on the view takes the mouse back, a click on a button stays a click.
    for (const Engine::PointerEvent& e : Input::pointerEvents()) {
        if (e.id != Engine::kMousePointerId || e.phase != Engine::PointerPhase::Down) continue;
        Engine::EventSystem* events = Engine::EventSystem::For(world());
        Engine::UiHit hit = events ? events->Raycast(e.position) : Engine::UiHit{};
        Engine::SceneObject* target = hit.rect ? &hit.rect->object() : nullptr;
        if (target && (target->GetComponentInParent<Engine::Button>() ||
                       target->GetComponentInParent<Engine::Dropdown>()))
            continue;
        Input::LockCursor(true);
        return;
    }
}
