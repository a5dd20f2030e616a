#pragma once
// Small builders shared by the physics tests: objects with one collider, stepped one fixed step
// per frame.
#include <string>

#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

namespace PhysicsTest {

using namespace Engine;

inline constexpr float kStep = 0.02f;

inline void StepPhysics(World& w, int steps) {
    for (int i = 0; i < steps; ++i)
        w.Step(kStep);
}

/// An object at `pos` (local when it has a parent) carrying one collider of type C.
template <class C>
C& Shape(World& w, const std::string& name, Vec3 pos, bool trigger, Transform* parent) {
    auto& o = w.CreateObject(name, parent);
    if (parent)
        o.transform().SetLocalPosition(pos);
    else
        o.transform().SetPosition(pos);
    auto* c = o.AddComponent<C>();
    c->SetIsTrigger(trigger);
    return *c;
}

inline SceneObject& Box(World& w, const std::string& name, Vec3 pos, Vec3 size, bool trigger = false,
                        Transform* parent = nullptr) {
    auto& c = Shape<BoxCollider>(w, name, pos, trigger, parent);
    c.SetSize(size);
    return c.object();
}

inline SceneObject& Ball(World& w, const std::string& name, Vec3 pos, float radius, bool trigger = false,
                         Transform* parent = nullptr) {
    auto& c = Shape<SphereCollider>(w, name, pos, trigger, parent);
    c.SetRadius(radius);
    return c.object();
}

inline Rigidbody* AddBody(SceneObject& o, bool kinematic = false, bool gravity = true) {
    auto* rb = o.AddComponent<Rigidbody>();
    rb->SetIsKinematic(kinematic);
    rb->SetUseGravity(gravity);
    return rb;
}

}  // namespace PhysicsTest
