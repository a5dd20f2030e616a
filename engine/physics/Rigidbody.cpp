#include "engine/physics/Rigidbody.h"

#include "engine/core/Reflect.h"
#include "engine/physics/PhysicsScene.h"

namespace Engine {

namespace {
Json ToJson(const Vec3& v) {
    return Json::array({v.x, v.y, v.z});
}
}  // namespace

Rigidbody::~Rigidbody() {
    if (scene_) scene_->RemoveBody(*this);
}

// Leaves angularDrag at the BodySettings default, 0.05, as no member here feeds it.
BodySettings Rigidbody::settings() const {
    BodySettings s;
    s.mass = mass_;
    s.useGravity = useGravity_;
    s.isKinematic = isKinematic_;
    s.freezeRotation = freezeRotation_;
    s.drag = drag_;
    return s;
}

// The member is stored first because settings() rebuilds the whole struct from the members.
#define BREVMOOR_BODY_SETTER(Name, member, Type)                          \
    void Rigidbody::Name(Type v) {                                        \
        member = v;                                                       \
        if (scene_) scene_->physics().SetBodySettings(body_, settings()); \
    }
BREVMOOR_BODY_SETTER(SetMass, mass_, float)
BREVMOOR_BODY_SETTER(SetUseGravity, useGravity_, bool)
BREVMOOR_BODY_SETTER(SetIsKinematic, isKinematic_, bool)
BREVMOOR_BODY_SETTER(SetFreezeRotation, freezeRotation_, bool)
BREVMOOR_BODY_SETTER(SetDrag, drag_, float)
#undef BREVMOOR_BODY_SETTER

Vec3 Rigidbody::velocity() const {
    return scene_ ? scene_->physics().Velocity(body_) : Vec3(0.f);
}

void Rigidbody::SetVelocity(const Vec3& v) {
    if (scene_) scene_->physics().SetVelocity(body_, v);
}

Vec3 Rigidbody::angularVelocity() const {
    return scene_ ? scene_->physics().AngularVelocity(body_) : Vec3(0.f);
}

void Rigidbody::SetAngularVelocity(const Vec3& w) {
    if (scene_) scene_->physics().SetAngularVelocity(body_, w);
}

bool Rigidbody::PositionMovePending() const {
    return movePosition_ && transform().position() == movedFrom_.position;
}

bool Rigidbody::RotationMovePending() const {
    return moveRotation_ && transform().rotation() == movedFrom_.rotation;
}

Vec3 Rigidbody::position() const {
    return PositionMovePending() ? *movePosition_ : transform().position();
}

Quat Rigidbody::rotation() const {
    return RotationMovePending() ? *moveRotation_ : transform().rotation();
}

void Rigidbody::SetPosition(const Vec3& p) {
    // Drops a pending MovePosition target, which position() would otherwise go on returning in
    // place of p. A pending rotation is kept.
    movePosition_.reset();
    transform().SetPosition(p);
    if (!scene_) return;
    // Read back from the transform, so the teleport carries the current rotation along with the
    // new position.
    written_ = {transform().position(), transform().rotation()};
    scene_->physics().TeleportBody(body_, written_);
}

void Rigidbody::SetRotation(const Quat& q) {
    moveRotation_.reset();
    transform().SetRotation(q);
    if (!scene_) return;
    written_ = {transform().position(), transform().rotation()};
    scene_->physics().TeleportBody(body_, written_);
}

void Rigidbody::MovePosition(const Vec3& p) {
    // Out of the simulation there is nothing to sweep: the move still happens.
    if (!scene_) return transform().SetPosition(p);
    movePosition_ = p;
    movedFrom_.position = transform().position();
}

void Rigidbody::MoveRotation(const Quat& q) {
    if (!scene_) return transform().SetRotation(q);
    moveRotation_ = glm::normalize(q);
    movedFrom_.rotation = transform().rotation();
}

void Rigidbody::AddForce(const Vec3& force, ForceMode mode) {
    if (scene_) scene_->physics().AddForce(body_, force, mode);
}

bool Rigidbody::IsSleeping() const {
    return scene_ && !scene_->physics().IsAwake(body_);
}

void Rigidbody::WakeUp() {
    if (scene_) scene_->physics().WakeBody(body_);
}

void Rigidbody::onEnabled() {
    PhysicsScene::Get(world()).AddBody(*this);
}

void Rigidbody::onDisabled() {
    if (scene_) scene_->RemoveBody(*this);
}

void Rigidbody::Describe(ClassBuilder<Rigidbody>& c) {
    c.Field("mass", &Rigidbody::mass_);
    c.Field("useGravity", &Rigidbody::useGravity_);
    c.Field("isKinematic", &Rigidbody::isKinematic_);
    c.Field("freezeRotation", &Rigidbody::freezeRotation_);
    c.Field("drag", &Rigidbody::drag_);
    // Goes through the getter, so it gives [0, 0, 0] while scene_ is null.
    c.StateFn("velocity", [](const Rigidbody& r) { return ToJson(r.velocity()); });
    c.Method("SetMass", &Rigidbody::SetMass);
    c.Method("SetUseGravity", &Rigidbody::SetUseGravity);
    c.Method("SetIsKinematic", &Rigidbody::SetIsKinematic);
    c.Method("SetFreezeRotation", &Rigidbody::SetFreezeRotation);
    c.Method("SetDrag", &Rigidbody::SetDrag);
}

}  // namespace Engine
