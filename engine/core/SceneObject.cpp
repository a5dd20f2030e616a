#include "engine/core/SceneObject.h"

#include "engine/core/Reflect.h"
#include "engine/core/World.h"

namespace Engine {

SceneObject::SceneObject(World& world, Scene& scene, std::string name)
    : world_(&world), scene_(&scene), name_(std::move(name)), transform_(*this) {}

SceneObject::~SceneObject() = default;

void SceneObject::SetLayer(int layer) {
    // Clamps to 0..31: -3 becomes 0 and 40 becomes 31.
    layer_ = layer < 0 ? 0 : (layer > 31 ? 31 : layer);
}

bool SceneObject::activeInHierarchy() const {
    if (destroyed_ || !scene_->live_) return false;
    for (const SceneObject* o = this; o; o = o->transform_.parent_)
        if (!o->activeSelf_) return false;
    return true;
}

void SceneObject::SetActive(bool active) {
    if (activeSelf_ == active || destroyed_) return;
    bool was = activeInHierarchy();
    activeSelf_ = active;
    world_->NoteHierarchyChange();
    world_->HierarchyActivityChanged(*this, was);
}

std::string SceneObject::path() const {
    std::string p = "/" + name_;
    for (const SceneObject* o = transform_.parent_; o; o = o->transform_.parent_)
        p = "/" + o->name_ + p;
    return p;
}

Component* SceneObject::AddComponent(std::unique_ptr<Component> component) {
    Component* c = component.get();
    // Stored before attaching, so hooks run by AttachComponent can already find it through
    // GetComponent.
    components_.push_back(std::move(component));
    world_->AttachComponent(*this, *c);
    return c;
}

Component* SceneObject::GetComponentByName(std::string_view className) const {
    for (auto& c : components_)
        if (!c->destroyed_ && c->ClassName() == className) return c.get();
    return nullptr;
}

}  // namespace Engine
