#include "game/UI/JoystickInputProxy.h"

#include "engine/core/Reflect.h"
#include "game/UI/VirtualJoystick.h"

namespace Project::Scripts::UI {

void JoystickInputProxy::Describe(Engine::ClassBuilder<JoystickInputProxy>& c) {
    c.Field("_joystick", &JoystickInputProxy::_joystick);
}

void JoystickInputProxy::onPointerPress(const Engine::PointerEventData& e) {
    // The reference is resolved anew for each event, so without a joystick the touch is simply
    // dropped.
    if (auto* j = _joystick.get()) j->onPointerPress(e);
}

void JoystickInputProxy::onPointerDrag(const Engine::PointerEventData& e) {
    if (auto* j = _joystick.get()) j->onPointerDrag(e);
}

void JoystickInputProxy::onPointerRelease(const Engine::PointerEventData& e) {
    if (auto* j = _joystick.get()) j->onPointerRelease(e);
}

}  // namespace Project::Scripts::UI
