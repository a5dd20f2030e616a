#include "game/Player/MobileFirstPersonController.h"

#include "engine/core/Reflect.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "game/Gameplay/PlayerSettings.h"

namespace Brevmoor::Player {

using Engine::Vec2;
using Engine::Vec3;

namespace {
// The platform's test for a zero vector.
bool IsZero(Vec2 v) {
    // Compares the squared length, so a vector shorter than 0.00001 counts as zero without a
    // square root.
    return glm::dot(v, v) < 1e-10f;
}
}  // namespace

void MobileFirstPersonController::Describe(Engine::ClassBuilder<MobileFirstPersonController>& c) {
    c.Inherit<FirstPersonController>();
    c.Field("playerBody", &MobileFirstPersonController::playerBody);
    c.Field("lookSensitivity", &MobileFirstPersonController::lookSensitivity);
}

void MobileFirstPersonController::onCreated() {
    if (!playerBody) playerBody = object().GetComponent<Engine::Rigidbody>();
    FindTouchInputs();
    if (!playerCamera) playerCamera = object().GetComponentInChildren<Engine::Camera>(false);
}

void MobileFirstPersonController::onFrame() {
    LookAround();
}

Vec2 MobileFirstPersonController::LookInput() const {
    // The swipe input comes with the player's settings applied; the stick gets them here.
    Vec2 look = SwipeLook();
    if (IsZero(look))
        look = Brevmoor::Gameplay::PlayerSettings::ApplyToLook(
            Engine::Input::GetGamepadStick(false) * kStickLookPerSecond * Engine::Time::deltaTime());
    return look;
}

Vec2 MobileFirstPersonController::MoveInput() const {
    Vec2 move = JoystickMove();
    return IsZero(move) ? GamepadMove() : move;
}

void MobileFirstPersonController::LookAround() {
    auto* camera = playerCamera.get();
    if (!camera) return;
    Vec2 look = LookInput();
    if (IsZero(look)) return;
    TiltCamera(*camera, look.y * lookSensitivity);
    transform().Rotate(Vec3{0.f, look.x * lookSensitivity, 0.f});
}

void MobileFirstPersonController::onPhysicsStep() {
    auto* body = playerBody.get();
    if (!body) return;
    Vec2 m = MoveInput();
    const Engine::Transform& t = body->transform();
    Vec3 dir = t.right() * m.x + t.forward() * m.y;
    if (body->isKinematic()) {
        // The offset is per step: speed 3 and a 0.02 s step move the body 0.06 units at full
        // input.
        body->MovePosition(body->position() + dir * moveSpeed * Engine::Time::fixedDeltaTime());
        return;
    }
    Vec3 velocity = body->velocity();
    // The vertical speed is carried over so that falling goes on undisturbed. Zero input writes
    // zero horizontal speed, which stops the player at once.
    body->SetVelocity(Vec3{dir.x * moveSpeed, velocity.y, dir.z * moveSpeed});
}

}  // namespace Brevmoor::Player
