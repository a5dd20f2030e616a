#pragma once
#include "engine/physics/Collider.h"

namespace Engine {

/// Stands along the object's local y axis; `height` includes both caps.
class CapsuleCollider : public Collider {
public:
    float radius() const { return radius_; }
    void SetRadius(float r);
    float height() const { return height_; }
    void SetHeight(float h);
    /// The radius scales with the larger of x and z, the height with y.
    ShapeDesc WorldShape() const override;

    static void Describe(ClassBuilder<CapsuleCollider>& c);

private:
    float radius_ = 0.5f;
    float height_ = 2.f;
};

}  // namespace Engine
