/*
 * Turns a UI object into a pixel rectangle a driver can aim a tap at: the lookups by id go through
 * SceneIds, drop objects in the wrong state, and end in the same corner projection.
 */
#include "tests/soak/ScreenRect.h"
#include "tests/soak/SceneIds.h"

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/FadeGroup.h"
#include "engine/ui/UiRect.h"

namespace Soak {

std::optional<ScreenRect> ScreenRect::Of(Engine::SceneObject& object) {
    auto* rect = object.GetComponent<Engine::UiRect>();
    if (!rect) return std::nullopt;
    auto corners = rect->GetWorldCorners();
    return FromWorldCorners(object, corners.data());
}

ScreenRect ScreenRect::FromWorldCorners(Engine::SceneObject& object, const Engine::Vec3 corners[4]) {
    Engine::Canvas* canvas = Engine::Canvas::FindFor(object);
    const Engine::Component* camera = canvas ? canvas->worldCamera() : nullptr;
    Engine::Vec2 a{Engine::WorldToScreenPoint(camera, corners[0])};
    // Corners 0 and 2 lie on a diagonal, so two points span the rectangle; min and max keep it
    // ordered even when the projection flips an axis.
    Engine::Vec2 b{Engine::WorldToScreenPoint(camera, corners[2])};
    return ScreenRect{glm::min(a, b), glm::max(a, b)};
}

std::optional<ScreenRect> ScreenRect::OfActive(Engine::World& world, const char* id) {
    Engine::SceneObject* o = SceneIds::Find(world, id);
    if (!o || !o->activeInHierarchy()) return std::nullopt;
    return Of(*o);
}

std::optional<ScreenRect> ScreenRect::OfTappable(Engine::World& world, const char* id) {
    Engine::SceneObject* o = SceneIds::Find(world, id);
    if (!o || !o->activeInHierarchy()) return std::nullopt;
    // An alpha of exactly 0.5 still counts as visible. An object without a Button passes the next
    // check and is judged by its fade groups alone.
    if (Engine::FadeGroup::EffectiveAlpha(*o) < 0.5f || !Engine::FadeGroup::GroupsAllowInteraction(*o))
        return std::nullopt;
    if (auto* button = o->GetComponent<Engine::Button>(); button && !button->IsInteractable())
        return std::nullopt;
    return Of(*o);
}

}  // namespace Soak
