#pragma once
// Where a UI object sits on the screen, for a driver that taps it as a finger would.
#include <optional>

#include "engine/core/Math.h"

namespace Engine {
class SceneObject;
class World;
}  // namespace Engine

namespace Soak {

struct ScreenRect {
    Engine::Vec2 min{0.f};
    Engine::Vec2 max{0.f};

    Engine::Vec2 Center() const { return (min + max) * 0.5f; }
    bool Contains(Engine::Vec2 p) const {
        return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y;
    }

    /// The laid-out rectangle of the object's UiRect in screen pixels; none without a UiRect.
    static std::optional<ScreenRect> Of(Engine::SceneObject& object);
    /// World corners (bottom-left, top-left, top-right, bottom-right) on `object`'s canvas, in pixels.
    static ScreenRect FromWorldCorners(Engine::SceneObject& object, const Engine::Vec3 corners[4]);
    /// The same for an object found by scene-file id, only while it is active in the hierarchy.
    static std::optional<ScreenRect> OfActive(Engine::World& world, const char* id);
    /// The same only while a tap would take: active, not faded out, its button interactable.
    static std::optional<ScreenRect> OfTappable(Engine::World& world, const char* id);
};

}  // namespace Soak
