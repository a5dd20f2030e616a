#pragma once
// Trigger hooks receive the other side's collider; these name the object it belongs to.
#include <string_view>

namespace Engine {
class Collider;
class SceneObject;
}  // namespace Engine

namespace Brevmoor::Gameplay {

Engine::SceneObject& ColliderObject(Engine::Collider& collider);
/// Whether the collider's object carries the tag.
bool ColliderHasTag(Engine::Collider& collider, std::string_view tag);

}  // namespace Brevmoor::Gameplay
