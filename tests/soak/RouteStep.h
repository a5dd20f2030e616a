#pragma once
// One step of a route the autopilot plays: walk to a spot, take an action there, tap a button, or
// wait for the game. Positions are world x and z; yaw and pitch are degrees as the player
// controller keeps them (yaw 0 looks along +z, positive pitch looks down).
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace Engine {
class World;
}

namespace Soak {

using Condition = std::function<bool(Engine::World&)>;

struct RouteStep {
    enum class Kind {
        Walk,  // to `at`, within a few centimetres
        Act,   // walk to `at`, face `yaw`/`pitch`, tap the action button until `until` holds
        Tap,   // tap the first of `buttons` (scene-file ids) a tap would take, until `until` holds
        Wait,  // until `until` holds
    };
    Kind kind = Kind::Wait;
    std::string label;  // what the step is for, in reports
    Engine::Vec2 at{0.f};
    float yaw = 0.f;
    float pitch = 0.f;
    /// What covers the button wanted (a dialog's close, the pause panel's Resume) comes before it.
    std::vector<std::string> buttons;
    Condition until;
    /// Seconds (unscaled World time) the step may take before the autopilot calls itself stuck.
    float timeout = 60.f;

    static RouteStep Walk(std::string label, Engine::Vec2 at) {
        RouteStep s;
        s.kind = Kind::Walk, s.label = std::move(label), s.at = at;
        return s;
    }
    static RouteStep Act(std::string label, Engine::Vec2 at, float yaw, Condition until) {
        RouteStep s;
        s.kind = Kind::Act, s.label = std::move(label), s.at = at, s.yaw = yaw, s.until = std::move(until);
        return s;
    }
    static RouteStep Tap(std::string label, std::vector<std::string> buttons, Condition until,
                         float timeout = 30.f) {
        RouteStep s;
        s.kind = Kind::Tap, s.label = std::move(label), s.buttons = std::move(buttons);
        s.until = std::move(until), s.timeout = timeout;
        return s;
    }
    static RouteStep Wait(std::string label, Condition until, float timeout = 60.f) {
        RouteStep s;
        s.kind = Kind::Wait, s.label = std::move(label), s.until = std::move(until), s.timeout = timeout;
        return s;
    }
};

}  // namespace Soak
