#pragma once
// Lends another UI element's touches (a larger touch area, say) to a joystick: its press, drag and
// release go to the joystick's handlers unchanged. The joystick decides whether to take them.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/PointerHandler.h"

namespace Engine {
template <class T>
class ClassBuilder;
}

namespace Brevmoor::UI {
class VirtualJoystick;
}

namespace Project::Scripts::UI {

class JoystickInputProxy final : public Engine::Component, public Engine::PointerHandler {
public:
    Engine::ComponentRef<Brevmoor::UI::VirtualJoystick> _joystick;

    void onPointerPress(const Engine::PointerEventData& e) override;
    void onPointerDrag(const Engine::PointerEventData& e) override;
    void onPointerRelease(const Engine::PointerEventData& e) override;

    static void Describe(Engine::ClassBuilder<JoystickInputProxy>& c);
};

}  // namespace Project::Scripts::UI
