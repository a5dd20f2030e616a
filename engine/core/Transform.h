#pragma once
// Position, rotation and scale of a SceneObject, relative to its parent. World values are derived
// on demand from the parent chain, so they are never stale. A watched transform tells its World
// when its local pose changes (World::watchedVersion): the UI layout watches the objects it places.
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace Engine {

class SceneObject;

class Transform {
public:
    explicit Transform(SceneObject& owner) : owner_(&owner) {}

    SceneObject& object() const { return *owner_; }

    const Vec3& localPosition() const { return localPosition_; }
    const Quat& localRotation() const { return localRotation_; }
    const Vec3& localScale() const { return localScale_; }
    void SetLocalPosition(const Vec3& p) {
        if (watched_ && p != localPosition_) NoteChange();
        localPosition_ = p;
    }
    void SetLocalRotation(const Quat& q) { SetNormalizedRotation(glm::normalize(q)); }
    void SetLocalScale(const Vec3& s) {
        if (watched_ && s != localScale_) NoteChange();
        localScale_ = s;
    }
    Vec3 localEulerAngles() const { return Math::ToEuler(localRotation_); }
    void SetLocalEulerAngles(const Vec3& e) { SetNormalizedRotation(Math::Euler(e)); }
    /// Whether changes of the local pose count in the World's watchedVersion().
    void SetWatched(bool watched) { watched_ = watched; }
    bool watched() const { return watched_; }

    Vec3 position() const;
    Quat rotation() const;
    Vec3 lossyScale() const;
    void SetPosition(const Vec3& p);
    void SetRotation(const Quat& q);
    void SetPositionAndRotation(const Vec3& p, const Quat& q);
    Vec3 eulerAngles() const { return Math::ToEuler(rotation()); }
    void SetEulerAngles(const Vec3& e) { SetRotation(Math::Euler(e)); }

    Vec3 forward() const { return rotation() * Math::kForward; }
    Vec3 right() const { return rotation() * Math::kRight; }
    Vec3 up() const { return rotation() * Math::kUp; }
    void LookAt(const Vec3& target, const Vec3& up = Math::kUp);
    void Rotate(const Vec3& eulerDegrees);  // in local space

    Mat4 localToWorld() const;
    Mat4 worldToLocal() const;
    Vec3 TransformPoint(const Vec3& p) const;
    Vec3 InverseTransformPoint(const Vec3& p) const;
    Vec3 TransformDirection(const Vec3& d) const { return rotation() * d; }
    Vec3 InverseTransformDirection(const Vec3& d) const { return glm::inverse(rotation()) * d; }

    Transform* parent() const;
    /// Re-parents (nullptr: to the scene's root). With worldPositionStays the world pose is kept.
    /// The object moves to the new parent's scene. Refuses cycles.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    int childCount() const;
    /// The i-th live child in hierarchy order.
    Transform* GetChild(int index) const;
    /// A descendant by "Child/Grandchild" names; nullptr when absent.
    Transform* Find(std::string_view path) const;
    int GetSiblingIndex() const;
    bool IsChildOf(const Transform& ancestor) const;

private:
    friend class SceneObject;
    friend class World;
    void SetNormalizedRotation(const Quat& q) {
        if (watched_ && q != localRotation_) NoteChange();
        localRotation_ = q;
    }
    void NoteChange() const;
    SceneObject* owner_;
    SceneObject* parent_ = nullptr;
    std::vector<SceneObject*> children_;
    Vec3 localPosition_{0.f};
    Quat localRotation_{1.f, 0.f, 0.f, 0.f};
    Vec3 localScale_{1.f};
    bool watched_ = false;
};

}  // namespace Engine
