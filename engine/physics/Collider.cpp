/*
 * Ties a collider component to its shape in the physics world. Enabling registers it with the
 * World's PhysicsScene, which fills in scene_ and shape_; disabling or destroying it takes it out
 * again. While scene_ is null the setters only store their values, and registration reads them
 * later.
 */
#include "engine/physics/Collider.h"

#include "engine/core/SceneObject.h"
#include "engine/physics/PhysicsScene.h"
#include "engine/physics/Rigidbody.h"

namespace Engine {

Collider::~Collider() {
    // The physics scene keeps raw pointers to this collider, so one still registered must leave
    // before its memory goes.
    if (scene_) scene_->RemoveCollider(*this);
}

void Collider::SetIsTrigger(bool trigger) {
    if (isTrigger_ == trigger) return;
    isTrigger_ = trigger;
    ShapeChanged();
}

void Collider::SetCenter(const Vec3& c) {
    center_ = c;
    if (scene_) scene_->physics().SetShapePose(shape_, WorldPose());
}

void Collider::ShapeChanged() {
    if (scene_) scene_->physics().UpdateShape(shape_, WorldShape(), isTrigger_);
}

Pose Collider::WorldPose() const {
    const Transform& t = transform();
    // Most colliders sit at their object's origin: skip the matrix chain, read every step.
    Vec3 position = center_ == Vec3(0.f) ? t.position() : t.TransformPoint(center_);
    return {position, t.rotation()};
}

Bounds Collider::bounds() const {
    ShapeDesc d = WorldShape();
    Pose p = WorldPose();
    Bounds b;
    b.center = p.position;
    switch (d.kind) {
        case ShapeKind::Box: {
            glm::mat3 r = glm::mat3_cast(p.rotation);
            Vec3 half = glm::abs(d.size) * 0.5f;
            // Sums each turned axis's reach: a cube of size 2 turned 45 degrees about y reaches
            // 0.707 + 0.707 = 1.41 along x.
            for (int axis = 0; axis < 3; ++axis)
                b.extents += glm::abs(r[axis]) * half[axis];
            break;
        }
        case ShapeKind::Sphere:
            b.extents = Vec3(d.radius);
            break;
        case ShapeKind::Capsule: {
            Vec3 up = p.rotation * Math::kUp;
            // Height 2 and radius 0.5 leave a half segment of 0.5, so upright extents are (0.5, 1,
            // 0.5). A height below the diameter gives a sphere.
            float halfSegment = std::max(d.height * 0.5f - d.radius, 0.f);
            b.extents = glm::abs(up) * halfSegment + Vec3(d.radius);
            break;
        }
    }
    return b;
}

Rigidbody* Collider::attachedRigidbody() const {
    if (!scene_) return nullptr;
    const ShapeInfo* shape = scene_->physics().FindShape(shape_);
    const BodyInfo* body = shape ? scene_->physics().FindBody(shape->body) : nullptr;
    return body ? static_cast<Rigidbody*>(body->user) : nullptr;
}

void Collider::onEnabled() {
    PhysicsScene::Get(world()).AddCollider(*this);
}

void Collider::onDisabled() {
    if (scene_) scene_->RemoveCollider(*this);
}

}  // namespace Engine
