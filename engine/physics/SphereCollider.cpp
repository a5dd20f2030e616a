#include "engine/physics/SphereCollider.h"

#include "engine/core/Reflect.h"

namespace Engine {

void SphereCollider::SetRadius(float r) {
    radius_ = r;
    ShapeChanged();
}

ShapeDesc SphereCollider::WorldShape() const {
    // Absolute values keep mirrored objects valid: radius 0.5 at scale (1, -3, 2) gives 1.5.
    Vec3 s = glm::abs(transform().lossyScale());
    ShapeDesc d;
    d.kind = ShapeKind::Sphere;
    d.radius = std::abs(radius_) * std::max({s.x, s.y, s.z});
    return d;
}

void SphereCollider::Describe(ClassBuilder<SphereCollider>& c) {
    DescribeCommon(c);
    c.Field("radius", &SphereCollider::radius_);
    c.Method("SetIsTrigger", &SphereCollider::SetIsTrigger);
    c.Method("SetRadius", &SphereCollider::SetRadius);
}

}  // namespace Engine
