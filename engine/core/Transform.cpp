#include "engine/core/Transform.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

namespace Engine {

void Transform::NoteChange() const {
    owner_->world_->NoteWatchedChange();
}

Transform* Transform::parent() const {
    return parent_ ? &parent_->transform_ : nullptr;
}

Vec3 Transform::position() const {
    if (!parent_) return localPosition_;
    return parent_->transform_.TransformPoint(localPosition_);
}

Quat Transform::rotation() const {
    if (!parent_) return localRotation_;
    return glm::normalize(parent_->transform_.rotation() * localRotation_);
}

// Multiplies scales axis by axis and ignores rotation, so it is approximate when a rotated child
// sits under a non-uniformly scaled parent.
Vec3 Transform::lossyScale() const {
    if (!parent_) return localScale_;
    return parent_->transform_.lossyScale() * localScale_;
}

void Transform::SetPosition(const Vec3& p) {
    SetLocalPosition(parent_ ? parent_->transform_.InverseTransformPoint(p) : p);
}

void Transform::SetRotation(const Quat& q) {
    SetNormalizedRotation(parent_ ? glm::normalize(glm::inverse(parent_->transform_.rotation()) * q)
                                  : glm::normalize(q));
}

void Transform::SetPositionAndRotation(const Vec3& p, const Quat& q) {
    SetPosition(p);
    SetRotation(q);
}

void Transform::LookAt(const Vec3& target, const Vec3& up) {
    Vec3 dir = target - position();
    // At almost zero distance there is no direction to look along, so the rotation stays.
    if (glm::length(dir) > 1e-6f) SetRotation(Math::LookRotation(dir, up));
}

void Transform::Rotate(const Vec3& e) {
    SetNormalizedRotation(glm::normalize(localRotation_ * Math::Euler(e)));
}

Mat4 Transform::localToWorld() const {
    // Applied to a point, this scales first, then rotates, then translates.
    Mat4 local = glm::translate(Mat4(1.f), localPosition_) * glm::mat4_cast(localRotation_) *
                 glm::scale(Mat4(1.f), localScale_);
    return parent_ ? parent_->transform_.localToWorld() * local : local;
}

Mat4 Transform::worldToLocal() const {
    return glm::inverse(localToWorld());
}

Vec3 Transform::TransformPoint(const Vec3& p) const {
    return Vec3(localToWorld() * Vec4(p, 1.f));
}

Vec3 Transform::InverseTransformPoint(const Vec3& p) const {
    return Vec3(worldToLocal() * Vec4(p, 1.f));
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    SceneObject* np = newParent ? &newParent->object() : nullptr;
    if (np == parent_) return;
    for (SceneObject* a = np; a; a = a->transform_.parent_)
        if (a == owner_) return;  // would make a cycle
    Vec3 wp = position();
    Quat wr = rotation();
    Vec3 ws = lossyScale();
    bool wasActive = owner_->activeInHierarchy();
    owner_->world_->NoteHierarchyChange();

    auto& oldList = parent_ ? parent_->transform_.children_ : owner_->scene_->roots_;
    std::erase(oldList, owner_);
    parent_ = np;
    if (np) {
        np->transform_.children_.push_back(owner_);
        if (np->scene_ != owner_->scene_) owner_->world_->MoveToScene(*owner_, *np->scene_);
    } else {
        owner_->scene_->roots_.push_back(owner_);
    }
    if (worldPositionStays) {
        SetPosition(wp);
        SetRotation(wr);
        Vec3 ps = parent_ ? parent_->transform_.lossyScale() : Vec3(1.f);
        SetLocalScale(Vec3(ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y,
                           ps.z != 0 ? ws.z / ps.z : ws.z));
    }
    owner_->world_->HierarchyActivityChanged(*owner_, wasActive);
}

int Transform::childCount() const {
    int n = 0;
    for (auto* c : children_)
        if (!c->destroyed()) ++n;
    return n;
}

// With children A, destroyed B and C, index 1 gives C; an index past the live children gives
// nullptr.
Transform* Transform::GetChild(int index) const {
    for (auto* c : children_) {
        if (c->destroyed()) continue;
        if (index-- == 0) return &c->transform_;
    }
    return nullptr;
}

Transform* Transform::Find(std::string_view path) const {
    size_t slash = path.find('/');
    std::string_view head = path.substr(0, slash);
    for (auto* c : children_) {
        if (c->destroyed() || c->name() != head) continue;
        if (slash == std::string_view::npos) return &c->transform_;
        // When siblings share a name, a failed branch falls through to the next: for "Arm/Hand" a
        // second "Arm" is tried if the first has no "Hand".
        if (Transform* t = c->transform_.Find(path.substr(slash + 1))) return t;
    }
    return nullptr;
}

int Transform::GetSiblingIndex() const {
    const auto& list = parent_ ? parent_->transform_.children_ : owner_->scene_->roots_;
    int i = 0;
    for (auto* c : list) {
        if (c == owner_) return i;
        if (!c->destroyed()) ++i;
    }
    return -1;
}

// An object counts as a child of itself.
bool Transform::IsChildOf(const Transform& ancestor) const {
    for (const SceneObject* o = owner_; o; o = o->transform_.parent_)
        if (o == ancestor.owner_) return true;
    return false;
}

}  // namespace Engine
