#include "engine/physics/BoxCollider.h"

#include "engine/core/Reflect.h"

namespace Engine {

void BoxCollider::SetSize(const Vec3& s) {
    size_ = s;
    ShapeChanged();
}

ShapeDesc BoxCollider::WorldShape() const {
    ShapeDesc d;
    d.kind = ShapeKind::Box;
    // Mirroring leaves no negative side: size (1, 2, 1) at scale (-2, 1, 1) gives (2, 2, 1).
    d.size = glm::abs(size_ * transform().lossyScale());
    return d;
}

void BoxCollider::Describe(ClassBuilder<BoxCollider>& c) {
    DescribeCommon(c);
    c.Field("size", &BoxCollider::size_);
    c.Method("SetIsTrigger", &BoxCollider::SetIsTrigger);
}

}  // namespace Engine
