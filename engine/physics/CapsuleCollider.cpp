#include "engine/physics/CapsuleCollider.h"

#include "engine/core/Reflect.h"

namespace Engine {

void CapsuleCollider::SetRadius(float r) {
    radius_ = r;
    ShapeChanged();
}

void CapsuleCollider::SetHeight(float h) {
    height_ = h;
    ShapeChanged();
}

ShapeDesc CapsuleCollider::WorldShape() const {
    Vec3 s = glm::abs(transform().lossyScale());
    ShapeDesc d;
    d.kind = ShapeKind::Capsule;
    // Caps stay round under uneven scale: radius 0.5 and height 2 at scale (1, 3, 2) give radius
    // 0.5 * 2 = 1 and height 6.
    d.radius = std::abs(radius_) * std::max(s.x, s.z);
    d.height = std::abs(height_) * s.y;
    return d;
}

void CapsuleCollider::Describe(ClassBuilder<CapsuleCollider>& c) {
    DescribeCommon(c);
    c.Field("radius", &CapsuleCollider::radius_);
    c.Field("height", &CapsuleCollider::height_);
    c.Method("SetIsTrigger", &CapsuleCollider::SetIsTrigger);
    c.Method("SetRadius", &CapsuleCollider::SetRadius);
    c.Method("SetHeight", &CapsuleCollider::SetHeight);
}

}  // namespace Engine
