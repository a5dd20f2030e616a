#pragma once
// SceneObject: a named node of a scene with a Transform and an ordered list of components.
// Owned by the World; hold an ObjectRef, never a raw pointer, across frames.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Transform.h"

namespace Engine {

class Scene;
class World;

constexpr int kIgnoreRaycastLayer = 2;

class SceneObject {
public:
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;
    ~SceneObject();

    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return tag_ == tag; }
    int layer() const { return layer_; }
    void SetLayer(int layer);
    /// The scene file's id of this object ("" for objects made at run time).
    const std::string& id() const { return id_; }
    void SetId(std::string id) { id_ = std::move(id); }

    bool activeSelf() const { return activeSelf_; }
    /// Active itself and every ancestor, not destroyed, in a scene that has been activated.
    bool activeInHierarchy() const;
    /// Runs onCreated / onEnabled / onDisabled of the affected components before it returns.
    void SetActive(bool active);
    bool destroyed() const { return destroyed_; }

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }
    Scene& scene() const { return *scene_; }
    World& world() const { return *world_; }
    ObjectRef ref() const { return ObjectRef(this); }
    Handle handle() const { return handle_; }
    /// "/Root/Child/Name" through the hierarchy.
    std::string path() const;

    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        return static_cast<T*>(AddComponent(std::make_unique<T>(std::forward<Args>(args)...)));
    }
    /// Takes ownership; runs onCreated / onEnabled at once when the object is active.
    Component* AddComponent(std::unique_ptr<Component> component);

    template <class T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (!c->destroyed_)
                if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (!c->destroyed_)
                if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }
    /// This object, then its descendants depth-first; inactive ones only when asked.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        T* found = nullptr;
        VisitSubtree(includeInactive, [&](SceneObject& o) {
            if (!found) found = o.GetComponent<T>();
            return found == nullptr;
        });
        return found;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        VisitSubtree(includeInactive, [&](SceneObject& o) {
            for (T* t : o.GetComponents<T>())
                out.push_back(t);
            return true;
        });
        return out;
    }
    /// This object, then its ancestors.
    template <class T>
    T* GetComponentInParent() const {
        for (const SceneObject* o = this; o; o = o->transform_.parent_)
            if (T* t = o->GetComponent<T>()) return t;
        return nullptr;
    }
    /// The first component whose registered class name matches.
    Component* GetComponentByName(std::string_view className) const;
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    /// Visits this object and its live descendants depth-first (pre-order) until `fn` returns false.
    /// Inactive objects and their subtrees are skipped unless includeInactive.
    template <class Fn>
    bool VisitSubtree(bool includeInactive, Fn&& fn) const {
        if (destroyed_) return true;
        if (!includeInactive && !activeInHierarchy()) return true;
        if (!fn(const_cast<SceneObject&>(*this))) return false;
        for (size_t i = 0; i < transform_.children_.size(); ++i)
            if (!transform_.children_[i]->VisitSubtree(includeInactive, fn)) return false;
        return true;
    }

private:
    friend class World;
    friend class Transform;
    friend class Scene;
    SceneObject(World& world, Scene& scene, std::string name);

    World* world_;
    Scene* scene_;
    std::string name_;
    std::string tag_ = "Untagged";
    std::string id_;
    int layer_ = 0;
    bool activeSelf_ = true;
    bool destroyed_ = false;
    Handle handle_;
    Transform transform_;
    std::vector<std::unique_ptr<Component>> components_;
};

}  // namespace Engine
