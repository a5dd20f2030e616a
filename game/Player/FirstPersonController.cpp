#include "game/Player/FirstPersonController.h"

#include <algorithm>

#include "engine/core/Reflect.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "game/UI/SwipeLookController.h"
#include "game/UI/VirtualJoystick.h"

namespace Brevmoor::Player {

using Engine::Vec2;

void FirstPersonController::Describe(Engine::ClassBuilder<FirstPersonController>& c) {
    c.Field("moveSpeed", &FirstPersonController::moveSpeed);
    c.Field("moveJoystick", &FirstPersonController::moveJoystick);
    c.Field("lookController", &FirstPersonController::lookController);
    c.Field("playerCamera", &FirstPersonController::playerCamera);
    c.Field("lookXLimit", &FirstPersonController::lookXLimit);
    c.State("rotationX", &FirstPersonController::rotationX);
}

void FirstPersonController::FindTouchInputs() {
    if (!moveJoystick) moveJoystick = world().FindFirst<UI::VirtualJoystick>(Engine::Include::ActiveOnly);
    if (!lookController)
        lookController = world().FindFirst<UI::SwipeLookController>(Engine::Include::ActiveOnly);
}

Vec2 FirstPersonController::JoystickMove() const {
    return moveJoystick ? moveJoystick->Direction() : Vec2{0.f};
}

Vec2 FirstPersonController::SwipeLook() const {
    return lookController ? lookController->Direction() : Vec2{0.f};
}

Vec2 FirstPersonController::GamepadMove() {
    Vec2 move = Engine::Input::GetGamepadStick(true);
    if (float length = glm::length(move); length > 1.f) move /= length;
    return move;
}

void FirstPersonController::TiltCamera(Engine::Camera& camera, float degreesUp) {
    const float limit = std::max(lookXLimit, 0.f);  // a negative limit would leave no valid range
    rotationX = std::clamp(rotationX - degreesUp, -limit, limit);
    camera.transform().SetLocalRotation(Engine::Math::Euler(rotationX, 0.f, 0.f));
}

}  // namespace Brevmoor::Player
