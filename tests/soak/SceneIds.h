#pragma once
// SceneIds: objects by scene-file id, as World::FindByIdOrPath finds them, remembered while they
// live in the active or the persistent scene. The soak asks for the same few ids many times a
// frame; a search walks every object of every loaded scene. Kept in the World's own slot, so it
// goes with its World.
#include <string>
#include <unordered_map>

#include "engine/core/Ref.h"

namespace Engine {
class SceneObject;
class World;
}  // namespace Engine

namespace Soak {

class SceneIds {
public:
    explicit SceneIds(Engine::World& world) : world_(world) {}

    Engine::SceneObject* Find(const std::string& id);
    /// The World's own SceneIds, made on first use.
    static Engine::SceneObject* Find(Engine::World& world, const std::string& id);

private:
    Engine::World& world_;
    std::unordered_map<std::string, Engine::ObjectRef> known_;
};

}  // namespace Soak
