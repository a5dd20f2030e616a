#include "game/Gameplay/ControlEnabler.h"

#include <string>
#include <string_view>

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/core/Reflect.h"
#include "engine/core/World.h"
#include "game/UI/SwipeLookController.h"
#include "game/UI/VirtualJoystick.h"

namespace Brevmoor::Gameplay {

namespace {

// Each found anew at every step, inactive objects included.
Engine::Component* FindPlayerController(Engine::World& world) {
    Engine::Component* found = nullptr;
    world.VisitObjects(Engine::Include::Inactive, [&](Engine::SceneObject& o) {
        for (auto& c : o.components()) {
            // A destroyed component can still be in the object's list and must not be taken as the
            // controller.
            if (c->destroyed()) continue;
            // Compared by class name, so a renamed or additional controller class has to be
            // entered here by hand.
            std::string_view name = c->ClassName();
            if (name == "SimpleFPSController" || name == "MobileFirstPersonController") {
                found = c.get();
                // Returning false ends the visit, so the first match wins.
                return false;
            }
        }
        return true;
    });
    return found;
}

// One control to switch on: its name for the log and the function that finds it, or gives null. A
// new row in the table below is covered by both the enabling and the checks.
struct Role {
    const char* name;
    Engine::Component* (*find)(Engine::World&);
};

const Role kRoles[] = {
    {"Player Controller", FindPlayerController},
    {"Move Joystick",
     [](Engine::World& w) -> Engine::Component* {
         return w.FindFirst<Brevmoor::UI::VirtualJoystick>(Engine::Include::Inactive);
     }},
    {"Look Controller",
     [](Engine::World& w) -> Engine::Component* {
         return w.FindFirst<Brevmoor::UI::SwipeLookController>(Engine::Include::Inactive);
     }},
};

const char* Flag(bool value) {
    return value ? "True" : "False";
}

}  // namespace

void ControlEnabler::Describe(Engine::ClassBuilder<ControlEnabler>&) {}

void ControlEnabler::onEnabled() {
    StartRoutine(EnableControlsDelayed());
}

Engine::Routine ControlEnabler::EnableControlsDelayed() {
    co_await Engine::NextFrame{};
    co_await Engine::NextFrame{};
    Engine::Log::Info("[ControlEnabler] Разблокирую управление");
    EnableControls();
    // The waits add up: the checks come about 0.3, 0.8 and 1.8 s after EnableControls, close
    // together at first and then further apart.
    co_await Engine::WaitSeconds{0.3f};
    VerifyControlsEnabled();
    co_await Engine::WaitSeconds{0.5f};
    VerifyControlsEnabled();
    co_await Engine::WaitSeconds{1.f};
    VerifyControlsEnabled();
}

void ControlEnabler::EnableControls() {
    bool missing[std::size(kRoles)] = {};
    for (size_t i = 0; i < std::size(kRoles); ++i) {
        Engine::Component* c = kRoles[i].find(world());
        if (!c) {
            missing[i] = true;
            continue;
        }
        if (!c->object().activeInHierarchy()) c->object().SetActive(true);
        c->SetEnabled(true);
        Engine::Log::Info(fmt::format("[ControlEnabler] {} включен: {}, enabled={}, active={}",
                                      kRoles[i].name, c->object().name(), Flag(c->enabled()),
                                      Flag(c->object().activeInHierarchy())));
    }
    for (size_t i = 0; i < std::size(kRoles); ++i)
        if (missing[i]) Engine::Log::Warning(fmt::format("[ControlEnabler] {} НЕ НАЙДЕН!", kRoles[i].name));
}

void ControlEnabler::VerifyControlsEnabled() {
    for (const Role& role : kRoles) {
        Engine::Component* c = role.find(world());
        if (!c) continue;
        bool enabled = c->enabled(), active = c->object().activeInHierarchy();
        if (enabled && active) continue;
        Engine::Log::Warning(fmt::format("[ControlEnabler] {} заблокирован! enabled={}, active={}", role.name,
                                         Flag(enabled), Flag(active)));
        c->object().SetActive(true);
        c->SetEnabled(true);
    }
}

}  // namespace Brevmoor::Gameplay
