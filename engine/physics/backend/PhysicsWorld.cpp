#include "engine/physics/backend/PhysicsWorld.h"

#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <unordered_map>
#include <unordered_set>

#include "engine/core/SlotMap.h"
#include "engine/physics/MemberList.h"

namespace Engine {

namespace {

// Broadphase categories. Pairs that can never matter (static against static, a kinematic body
// against the static world) are never formed, which keeps the pair cache small.
constexpr int kStatic = 1 << 0;
constexpr int kStaticTrigger = 1 << 1;
constexpr int kDynamic = 1 << 2;
constexpr int kKinematic = 1 << 3;
constexpr int kBodyTrigger = 1 << 4;
constexpr int kAll = kStatic | kStaticTrigger | kDynamic | kKinematic | kBodyTrigger;
constexpr int kTriggers = kStaticTrigger | kBodyTrigger;

int MaskOf(int group) {
    switch (group) {
        case kStatic:
            return kDynamic | kBodyTrigger;
        case kStaticTrigger:
            return kDynamic | kKinematic | kBodyTrigger;
        case kDynamic:
            return kAll;
        case kKinematic:
            return kStaticTrigger | kDynamic | kBodyTrigger;
        default:
            return kAll;
    }
}

constexpr int kShapeTag = 1;
constexpr int kBodyTag = 2;
constexpr float kMaxRayLength = 1e5f;
constexpr float kFriction = 0.6f;

// A dynamic body's move: how far it stands off a surface it stops at, how many surfaces it slides
// along before it stops, and how shallow a surface it runs along may be without stopping it.
constexpr float kSkin = 0.001f;
constexpr int kMaxSlides = 4;
constexpr float kGrazing = 1e-3f;

btVector3 ToBt(const glm::vec3& v) {
    return {v.x, v.y, v.z};
}
glm::vec3 ToGlm(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
btQuaternion ToBt(const glm::quat& q) {
    return {q.x, q.y, q.z, q.w};
}
btTransform ToBt(const Pose& p) {
    return btTransform(ToBt(p.rotation), ToBt(p.position));
}
Pose ToPose(const btTransform& t) {
    btQuaternion q = t.getRotation();
    return {ToGlm(t.getOrigin()), glm::quat(q.w(), q.x(), q.y(), q.z())};
}

std::unique_ptr<btCollisionShape> MakeShape(const ShapeDesc& d) {
    constexpr float kMin = 1e-4f;
    switch (d.kind) {
        case ShapeKind::Sphere:
            return std::make_unique<btSphereShape>(std::max(d.radius, kMin));
        case ShapeKind::Capsule: {
            float r = std::max(d.radius, kMin);
            return std::make_unique<btCapsuleShape>(r, std::max(d.height - 2.f * r, 0.f));
        }
        case ShapeKind::Box:
        default: {
            glm::vec3 half = glm::max(glm::abs(d.size) * 0.5f, glm::vec3(kMin));
            auto box = std::make_unique<btBoxShape>(ToBt(half));
            float smallest = std::min({half.x, half.y, half.z});
            // The default margin would swallow a thin box (a wall panel, a floor slab).
            if (smallest < 2.f * box->getMargin()) box->setMargin(smallest * 0.5f);
            return box;
        }
    }
}

// Ghosts never take part in the solver; their overlaps are tested on demand after the step, so
// the step itself skips the narrow phase for them. The on-demand test must not be skipped: some
// algorithms (box against box) make no contact manifold for a pair this says it does not need.
class Dispatcher : public btCollisionDispatcher {
public:
    using btCollisionDispatcher::btCollisionDispatcher;
    bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override {
        if (!testingOverlaps &&
            ((a->getCollisionFlags() | b->getCollisionFlags()) & btCollisionObject::CF_NO_CONTACT_RESPONSE))
            return false;
        return btCollisionDispatcher::needsCollision(a, b);
    }
    bool testingOverlaps = false;
};

// Collects which parts of `body` really touch the other object.
struct PartContacts : btCollisionWorld::ContactResultCallback {
    const btCollisionObject* body;
    std::vector<int> parts;
    explicit PartContacts(const btCollisionObject* b) : body(b) {}
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                             const btCollisionObjectWrapper*, int, int index1) override {
        if (cp.getDistance() > 0.f) return 0;
        int part = w0->getCollisionObject() == body ? index0 : index1;
        if (part < 0) part = 0;
        if (std::find(parts.begin(), parts.end(), part) == parts.end()) parts.push_back(part);
        return 0;
    }
};

struct AnyContact : btCollisionWorld::ContactResultCallback {
    bool touching = false;
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper*, int, int,
                             const btCollisionObjectWrapper*, int, int) override {
        if (cp.getDistance() <= 0.f) touching = true;
        return 0;
    }
};

// The nearest solid surface a moving shape runs into, other than its own body's. Surfaces it moves
// along or away from (a floor under a walk) do not stop it; triggers are not in its way.
struct OpposingHit : btCollisionWorld::ConvexResultCallback {
    btVector3 direction;
    const btCollisionObject* self;
    btVector3 normal{0, 0, 0};

    OpposingHit(const btVector3& dir, const btCollisionObject* me) : direction(dir), self(me) {
        m_collisionFilterGroup = kDynamic;
        m_collisionFilterMask = kStatic | kKinematic | kDynamic;
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return proxy->m_clientObject != self && ConvexResultCallback::needsCollision(proxy);
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        btVector3 n = normalInWorldSpace
                          ? r.m_hitNormalLocal
                          : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        if (n.fuzzyZero()) return m_closestHitFraction;
        n.normalize();
        if (n.dot(direction) > -kGrazing) return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        normal = n;
        return r.m_hitFraction;
    }
};

// Bullet's pair cache finds the pairs of a proxy that leaves by walking every pair in the world,
// and the dynamics world finds a removed body by a linear search: a scene's objects going one by
// one took time growing with the square of their number. This cache knows each proxy's partners.
class PairCache : public btHashedOverlappingPairCache {
public:
    btBroadphasePair* addOverlappingPair(btBroadphaseProxy* a, btBroadphaseProxy* b) override {
        const int before = getNumOverlappingPairs();
        btBroadphasePair* pair = btHashedOverlappingPairCache::addOverlappingPair(a, b);
        if (getNumOverlappingPairs() != before) {
            partners_[a].insert(b);
            partners_[b].insert(a);
        }
        return pair;
    }
    void* removeOverlappingPair(btBroadphaseProxy* a, btBroadphaseProxy* b,
                                btDispatcher* dispatcher) override {
        Forget(a, b);
        Forget(b, a);
        return btHashedOverlappingPairCache::removeOverlappingPair(a, b, dispatcher);
    }
    void removeOverlappingPairsContainingProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override {
        auto it = partners_.find(proxy);
        if (it == partners_.end()) return;
        std::unordered_set<btBroadphaseProxy*> partners = std::move(it->second);
        partners_.erase(it);
        for (btBroadphaseProxy* other : partners)
            removeOverlappingPair(proxy, other, dispatcher);
    }
    void cleanProxyFromPairs(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override {
        auto it = partners_.find(proxy);
        if (it == partners_.end()) return;
        for (btBroadphaseProxy* other : it->second)
            if (btBroadphasePair* pair = findPair(proxy, other)) cleanOverlappingPair(*pair, dispatcher);
    }

private:
    void Forget(btBroadphaseProxy* of, btBroadphaseProxy* partner) {
        auto it = partners_.find(of);
        if (it == partners_.end()) return;
        it->second.erase(partner);
        if (it->second.empty()) partners_.erase(it);
    }
    std::unordered_map<btBroadphaseProxy*, std::unordered_set<btBroadphaseProxy*>> partners_;
};

// Removes a body in O(1): its place among the moving bodies is kept in its user index 2.
class DynamicsWorld : public btDiscreteDynamicsWorld {
public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
    void addRigidBody(btRigidBody* body) override {
        btDiscreteDynamicsWorld::addRigidBody(body);
        NotePlace(body);
    }
    void addRigidBody(btRigidBody* body, int group, int mask) override {
        btDiscreteDynamicsWorld::addRigidBody(body, group, mask);
        NotePlace(body);
    }
    void removeRigidBody(btRigidBody* body) override {
        const int place = body->getUserIndex2();
        const int last = m_nonStaticRigidBodies.size() - 1;
        if (place < 0 || place > last || m_nonStaticRigidBodies[place] != body)
            return btDiscreteDynamicsWorld::removeRigidBody(body);
        m_nonStaticRigidBodies[place] = m_nonStaticRigidBodies[last];
        m_nonStaticRigidBodies[place]->setUserIndex2(place);
        m_nonStaticRigidBodies.pop_back();
        body->setUserIndex2(-1);
        btCollisionWorld::removeCollisionObject(body);
    }

private:
    void NotePlace(btRigidBody* body) {
        const int n = m_nonStaticRigidBodies.size();
        body->setUserIndex2(n > 0 && m_nonStaticRigidBodies[n - 1] == body ? n - 1 : -1);
    }
};

// Wakes the bodies whose bounds meet a box: what rested on something that moved or went away.
struct Waker : btBroadphaseAabbCallback {
    bool process(const btBroadphaseProxy* proxy) override {
        auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (o && o->getInternalType() == btCollisionObject::CO_RIGID_BODY && !o->isStaticOrKinematicObject())
            o->activate();
        return true;
    }
};

// How far around a surface a body resting on it may stand (Bullet's contact breaking distance).
constexpr float kRestingGap = 0.05f;

// A part at its body's origin needs no compound around it. `reach`: how far from the world's
// origin the body stands, which the rounding of the part's offset grows with.
bool AtOrigin(const btTransform& local, float reach) {
    constexpr float kTolerance = 1e-5f;
    const btMatrix3x3& m = local.getBasis();
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            if (std::abs(m[r][c] - (r == c ? 1.f : 0.f)) > kTolerance) return false;
    const float offset = kTolerance * (1.f + reach);
    return local.getOrigin().length2() <= offset * offset;
}

float DampingFor(float drag) {
    if (!(drag > 0.f)) return 0.f;
    // Bullet scales velocity by (1 - d)^dt; match v *= 1 / (1 + drag * dt) at the fixed step.
    float perStep = 1.f / (1.f + drag * PhysicsWorld::kFixedStep);
    return std::clamp(1.f - std::pow(perStep, 1.f / PhysicsWorld::kFixedStep), 0.f, 1.f);
}

SlotId Slot(ShapeId id) {
    return {id.index, id.generation};
}
SlotId Slot(BodyId id) {
    return {id.index, id.generation};
}

}  // namespace

// ---------------------------------------------------------------- the world's insides

struct PhysicsWorld::Impl {
    struct Body;

    struct Shape {
        ShapeId id;
        ShapeInfo info;
        std::unique_ptr<btCollisionShape> btShape;
        std::unique_ptr<btCollisionObject> object;  // static solid or ghost; null for a body's solid
        int childIndex = -1;                        // place among the body's solids
        int ghostPlace = -1;                        // place in `ghosts`
        bool inWorld = false;                       // `object` is in Bullet's world (see Join)
        int group = 0;
    };

    struct Body {
        BodyId id;
        BodyInfo info;
        std::vector<Shape*> solids;    // compound children, in child order
        std::vector<Shape*> triggers;  // volumes that count as the body's
        std::unique_ptr<btRigidBody> rb;
        // Null when the body has no solid, or one at its origin, which is then its shape itself.
        std::unique_ptr<btCompoundShape> compound;
        bool inWorld = false;
        int listPlace = -1;  // place in `bodyList`
    };

    struct SweepHit {
        btScalar fraction = 1;
        btVector3 normal{0, 0, 0};
    };

    Impl();
    ~Impl();

    Shape* FindShape(ShapeId id) const {
        auto* s = shapes.Find(Slot(id));
        return s ? s->get() : nullptr;
    }
    Body* FindBody(BodyId id) const {
        auto* b = bodies.Find(Slot(id));
        return b ? b->get() : nullptr;
    }

    void RebuildBody(Body& b);
    /// Objects join Bullet's world at the next step or query, not when they are made: a scene's
    /// objects made or changed one by one then join once each, and one that goes before then
    /// never joins at all.
    void Join();
    std::vector<BodyId> joiningBodies;
    std::vector<ShapeId> joiningShapes;
    /// Wakes the bodies touching the object's bounds (it is about to move, change or go).
    void WakeAround(const btCollisionObject& o);
    void Detach(Shape& s);
    void Attach(Shape& s);
    void Teleport(Body& b, const btTransform& t);
    SweepHit Sweep(const Body& b, const btTransform& from, const btVector3& motion);
    void Slide(Body& b, const Pose& target);
    void CollectOverlaps();
    /// The shape a ray hit names: a static object or ghost is one shape, a body one per part.
    static Shape* ShapeOfHit(const btCollisionObject* o, const btCollisionWorld::LocalShapeInfo* info);

    // Made in this order, destroyed in the reverse one, after ~Impl took every object out.
    std::unique_ptr<btDefaultCollisionConfiguration> config;
    std::unique_ptr<Dispatcher> dispatcher;
    std::unique_ptr<PairCache> pairCache;
    std::unique_ptr<btDbvtBroadphase> broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
    std::unique_ptr<DynamicsWorld> world;
    std::unique_ptr<btGhostPairCallback> ghostCallback;
    std::unique_ptr<btEmptyShape> emptyShape;

    glm::vec3 gravity{0.f, -9.81f, 0.f};
    SlotMap<std::unique_ptr<Shape>> shapes;
    SlotMap<std::unique_ptr<Body>> bodies;
    MemberList<Body, &Body::listPlace> bodyList;   // in the order they were added
    MemberList<Shape, &Shape::ghostPlace> ghosts;  // trigger shapes in the order they were added
    TriggerPairs pairs;
    std::vector<TriggerPairs::Overlap> overlaps;
    // The step leaves the moved bodies' bounds where they were before it; queries bring them up
    // to date when they need them.
    bool boundsStale = false;
    void RefreshBounds() {
        Join();
        if (!boundsStale) return;
        world->updateAabbs();
        boundsStale = false;
    }
};

PhysicsWorld::Impl::Impl() {
    // Bullet's default pools (4,096 manifolds and algorithms, some 5 MB) are laid out and touched
    // page by page when the world is made, which is the first collider of a scene's activation
    // frame. A house holds a few bodies among static walls; a pool that runs out falls back to
    // the heap.
    btDefaultCollisionConstructionInfo pools;
    pools.m_defaultMaxPersistentManifoldPoolSize = 256;
    pools.m_defaultMaxCollisionAlgorithmPoolSize = 256;
    config = std::make_unique<btDefaultCollisionConfiguration>(pools);
    dispatcher = std::make_unique<Dispatcher>(config.get());
    pairCache = std::make_unique<PairCache>();
    broadphase = std::make_unique<btDbvtBroadphase>(pairCache.get());
    solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    world = std::make_unique<DynamicsWorld>(dispatcher.get(), broadphase.get(), solver.get(), config.get());
    ghostCallback = std::make_unique<btGhostPairCallback>();
    broadphase->getOverlappingPairCache()->setInternalGhostPairCallback(ghostCallback.get());
    world->setGravity(ToBt(gravity));
    // Static objects are refreshed by hand when they move; only bodies are updated every step.
    world->setForceUpdateAllAabbs(false);
    emptyShape = std::make_unique<btEmptyShape>();
}

PhysicsWorld::Impl::~Impl() {
    for (uint32_t i = 0; i < shapes.Capacity(); ++i)
        if (shapes.Live(i) && shapes.At(i)->inWorld) world->removeCollisionObject(shapes.At(i)->object.get());
    bodyList.ForEach([&](Body* b) {
        if (b->inWorld) world->removeRigidBody(b->rb.get());
    });
    // Bodies go before the shapes their compounds point at.
    bodies.Clear();
    shapes.Clear();
}

void PhysicsWorld::Impl::WakeAround(const btCollisionObject& o) {
    if (!o.getBroadphaseHandle()) return;
    RefreshBounds();
    btVector3 min, max;
    o.getCollisionShape()->getAabb(o.getWorldTransform(), min, max);
    const btVector3 gap(kRestingGap, kRestingGap, kRestingGap);
    Waker waker;
    broadphase->aabbTest(min - gap, max + gap, waker);
}

void PhysicsWorld::Impl::RebuildBody(Body& b) {
    btRigidBody* rb = b.rb.get();
    if (b.inWorld) {
        WakeAround(*rb);  // what rests on it may lose its support
        world->removeRigidBody(rb);
    }
    b.inWorld = false;
    rb->setCollisionShape(emptyShape.get());
    b.compound.reset();

    btTransform bodyInv = rb->getWorldTransform().inverse();
    for (size_t i = 0; i < b.solids.size(); ++i)
        b.solids[i]->childIndex = int(i);
    const float reach = rb->getWorldTransform().getOrigin().length();
    if (b.solids.size() == 1 && AtOrigin(bodyInv * ToBt(b.solids[0]->info.world), reach)) {
        // Box against box then meets Bullet's box algorithm, not the compound one around it.
        rb->setCollisionShape(b.solids[0]->btShape.get());
    } else if (!b.solids.empty()) {
        b.compound = std::make_unique<btCompoundShape>(true, int(b.solids.size()));
        for (Shape* s : b.solids)
            b.compound->addChildShape(bodyInv * ToBt(s->info.world), s->btShape.get());
        rb->setCollisionShape(b.compound.get());
    }

    const BodySettings& st = b.info.settings;
    int flags = rb->getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
    if (st.isKinematic) {
        rb->setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
        rb->setMassProps(0.f, btVector3(0, 0, 0));
    } else {
        rb->setCollisionFlags(flags);
        float mass = std::max(st.mass, 1e-4f);
        btVector3 inertia(0, 0, 0);
        if (b.compound)
            b.compound->calculateLocalInertia(mass, inertia);
        else if (!b.solids.empty())
            b.solids[0]->btShape->calculateLocalInertia(mass, inertia);
        else
            inertia.setValue(0.1f * mass, 0.1f * mass, 0.1f * mass);
        rb->setMassProps(mass, inertia);
    }
    rb->updateInertiaTensor();
    rb->setAngularFactor(st.freezeRotation ? 0.f : 1.f);
    if (st.freezeRotation) rb->setAngularVelocity(btVector3(0, 0, 0));
    rb->setFlags(rb->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    rb->setGravity(st.useGravity && !st.isKinematic ? ToBt(gravity) : btVector3(0, 0, 0));
    rb->setDamping(DampingFor(st.drag), DampingFor(st.angularDrag));
    rb->setFriction(kFriction);
    rb->setRestitution(0.f);
    // Dynamic bodies fall asleep at rest and wake when pushed, moved, met by a moving body or a
    // trigger, or when what they rest on moves or goes. Kinematic ones move by code: always awake.
    rb->forceActivationState(st.isKinematic ? DISABLE_DEACTIVATION : ACTIVE_TAG);
    rb->setDeactivationTime(0.f);

    joiningBodies.push_back(b.id);
}

void PhysicsWorld::Impl::Join() {
    if (joiningBodies.empty() && joiningShapes.empty()) return;
    // The broadphase's tree puts each new object beside the nearest it holds and rebalances only
    // a little each step: a crowd put in at once in the order it was made (row by row, each
    // beside the last) grows it deep, and every insertion walks the depth. In a shuffled order
    // the tree comes out about balanced. The order is fixed, so runs repeat exactly.
    constexpr size_t kCrowd = 256;
    if (joiningBodies.size() + joiningShapes.size() >= kCrowd) {
        std::minstd_rand order(1);
        std::shuffle(joiningBodies.begin(), joiningBodies.end(), order);
        std::shuffle(joiningShapes.begin(), joiningShapes.end(), order);
    }
    for (BodyId id : joiningBodies) {
        Body* b = FindBody(id);
        if (!b || b->inWorld) continue;
        const int group = b->info.settings.isKinematic ? kKinematic : kDynamic;
        world->addRigidBody(b->rb.get(), group, MaskOf(group));
        b->inWorld = true;
    }
    joiningBodies.clear();
    for (ShapeId id : joiningShapes) {
        Shape* s = FindShape(id);
        if (!s || !s->object || s->inWorld) continue;
        world->addCollisionObject(s->object.get(), s->group, MaskOf(s->group));
        s->inWorld = true;
    }
    joiningShapes.clear();
}

void PhysicsWorld::Impl::Detach(Shape& s) {
    if (s.object && s.inWorld) {
        if (!s.info.trigger) WakeAround(*s.object);
        world->removeCollisionObject(s.object.get());
    }
    s.object.reset();
    s.inWorld = false;
    Body* body = FindBody(s.info.body);
    if (body && s.childIndex >= 0) {
        std::erase(body->solids, &s);
        s.childIndex = -1;
        RebuildBody(*body);
    }
    if (body && s.info.trigger) std::erase(body->triggers, &s);
}

void PhysicsWorld::Impl::Attach(Shape& s) {
    Body* body = FindBody(s.info.body);
    if (body && !s.info.trigger) {
        body->solids.push_back(&s);
        RebuildBody(*body);
        return;
    }
    if (body) body->triggers.push_back(&s);
    std::unique_ptr<btCollisionObject> o;
    if (s.info.trigger)
        o = std::make_unique<btGhostObject>();
    else
        o = std::make_unique<btCollisionObject>();
    o->setCollisionShape(s.btShape.get());
    o->setWorldTransform(ToBt(s.info.world));
    o->setUserPointer(&s);
    o->setUserIndex(kShapeTag);
    o->setFriction(kFriction);
    if (s.info.trigger)
        o->setCollisionFlags(o->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
    // Not updated by the step; SetShapePose refreshes its bounds when it moves.
    o->forceActivationState(ISLAND_SLEEPING);
    s.group = s.info.trigger ? (body ? kBodyTrigger : kStaticTrigger) : kStatic;
    s.object = std::move(o);
    joiningShapes.push_back(s.id);
}

void PhysicsWorld::Impl::Teleport(Body& b, const btTransform& t) {
    btRigidBody* rb = b.rb.get();
    rb->setWorldTransform(t);
    rb->setInterpolationWorldTransform(t);
    rb->setCenterOfMassTransform(t);
    rb->activate();
    // Seen where it now is by sweeps and contact tests before the next step.
    if (b.inWorld) world->updateSingleAabb(rb);
}

PhysicsWorld::Impl::SweepHit PhysicsWorld::Impl::Sweep(const Body& b, const btTransform& from,
                                                       const btVector3& motion) {
    SweepHit best;
    if (b.solids.empty()) return best;
    RefreshBounds();
    btTransform to(from.getBasis(), from.getOrigin() + motion);
    btVector3 direction = motion.normalized();
    const int parts = b.compound ? b.compound->getNumChildShapes() : 1;
    for (int i = 0; i < parts; ++i) {
        btCollisionShape* child = b.compound ? b.compound->getChildShape(i) : b.rb->getCollisionShape();
        if (!child->isConvex()) continue;
        const btTransform local = b.compound ? b.compound->getChildTransform(i) : btTransform::getIdentity();
        OpposingHit hit(direction, b.rb.get());
        world->convexSweepTest(static_cast<btConvexShape*>(child), from * local, to * local, hit);
        if (hit.hasHit() && hit.m_closestHitFraction < best.fraction) {
            best.fraction = hit.m_closestHitFraction;
            best.normal = hit.normal;
        }
    }
    return best;
}

void PhysicsWorld::Impl::Slide(Body& b, const Pose& target) {
    btTransform pose = b.rb->getWorldTransform();
    pose.setRotation(ToBt(target.rotation));
    btVector3 motion = ToBt(target.position) - pose.getOrigin();
    btVector3 firstNormal(0, 0, 0);
    for (int slide = 0; slide < kMaxSlides && motion.length2() > btScalar(1e-12); ++slide) {
        SweepHit hit = Sweep(b, pose, motion);
        if (hit.fraction >= 1) {
            pose.getOrigin() += motion;
            break;
        }
        const btVector3& n = hit.normal;
        pose.getOrigin() += motion * hit.fraction + n * kSkin;
        motion *= 1 - hit.fraction;
        if (slide == 0) {
            motion -= n * motion.dot(n);  // along the surface
            firstNormal = n;
        } else {
            // Into a crease of two surfaces: along it, or stop when the crease leads back into either.
            btVector3 crease = firstNormal.cross(n);
            if (crease.length2() < btScalar(1e-6)) {
                motion -= n * motion.dot(n);
            } else {
                crease.normalize();
                motion = crease * motion.dot(crease);
            }
            firstNormal = n;
        }
    }
    Teleport(b, pose);
}

PhysicsWorld::Impl::Shape* PhysicsWorld::Impl::ShapeOfHit(const btCollisionObject* o,
                                                          const btCollisionWorld::LocalShapeInfo* info) {
    if (o->getUserIndex() == kShapeTag) return static_cast<Shape*>(o->getUserPointer());
    if (o->getUserIndex() != kBodyTag) return nullptr;
    auto* body = static_cast<Body*>(o->getUserPointer());
    int part = info ? info->m_triangleIndex : 0;
    if (part < 0 || part >= int(body->solids.size())) return nullptr;
    return body->solids[part];
}

void PhysicsWorld::Impl::CollectOverlaps() {
    overlaps.clear();
    dispatcher->testingOverlaps = true;
    ghosts.ForEach([&](Shape* g) {
        auto& found = btGhostObject::upcast(g->object.get())->getOverlappingPairs();
        for (int i = 0; i < found.size(); ++i) {
            btCollisionObject* o = found[i];
            if (o->getUserIndex() == kBodyTag) {
                auto* body = static_cast<Body*>(o->getUserPointer());
                if (body->id == g->info.body || body->solids.empty()) continue;
                PartContacts contacts(o);
                world->contactPairTest(g->object.get(), o, contacts);
                for (int part : contacts.parts)
                    if (part < int(body->solids.size())) overlaps.emplace_back(g->id, body->solids[part]->id);
            } else if (o->getUserIndex() == kShapeTag) {
                auto* s = static_cast<Shape*>(o->getUserPointer());
                if (s->info.trigger && s->id < g->id) continue;  // met from the other ghost's side
                if (!g->info.body && !s->info.body) continue;
                if (g->info.body == s->info.body) continue;
                AnyContact contact;
                world->contactPairTest(g->object.get(), o, contact);
                if (contact.touching) overlaps.emplace_back(g->id, s->id);
            }
        }
    });
    dispatcher->testingOverlaps = false;
}

// ---------------------------------------------------------------- world

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {}

PhysicsWorld::~PhysicsWorld() = default;

glm::vec3 PhysicsWorld::gravity() const {
    return impl_->gravity;
}

void PhysicsWorld::SetGravity(const glm::vec3& g) {
    impl_->gravity = g;
    impl_->world->setGravity(ToBt(g));
    impl_->bodyList.ForEach([&](Impl::Body* b) { impl_->RebuildBody(*b); });
}

// ---------------------------------------------------------------- bodies

BodyId PhysicsWorld::AddBody(const BodySettings& settings, const Pose& pose, void* user) {
    auto owned = std::make_unique<Impl::Body>();
    Impl::Body* b = owned.get();
    b->info = {settings, user};
    btRigidBody::btRigidBodyConstructionInfo info(1.f, nullptr, impl_->emptyShape.get());
    b->rb = std::make_unique<btRigidBody>(info);
    b->rb->setWorldTransform(ToBt(pose));
    b->rb->setInterpolationWorldTransform(ToBt(pose));
    b->rb->setUserPointer(b);
    b->rb->setUserIndex(kBodyTag);
    SlotId slot = impl_->bodies.Insert(std::move(owned));
    b->id = {slot.index, slot.generation};
    impl_->bodyList.Add(b);
    impl_->RebuildBody(*b);
    return b->id;
}

void PhysicsWorld::RemoveBody(BodyId id) {
    Impl::Body* b = impl_->FindBody(id);
    if (!b) return;
    std::vector<Impl::Shape*> owned = b->solids;
    owned.insert(owned.end(), b->triggers.begin(), b->triggers.end());
    if (b->inWorld) {
        impl_->WakeAround(*b->rb);
        impl_->world->removeRigidBody(b->rb.get());
        b->inWorld = false;
    }
    // Out of the world already: its parts leave it without rebuilding it each time.
    b->solids.clear();
    b->triggers.clear();
    for (Impl::Shape* s : owned) {
        if (s->inWorld) impl_->world->removeCollisionObject(s->object.get());
        s->object.reset();
        s->inWorld = false;
        s->childIndex = -1;
        s->info.body = {};
        impl_->Attach(*s);
    }
    b->rb->setCollisionShape(impl_->emptyShape.get());
    b->compound.reset();
    impl_->bodyList.Remove(b);
    impl_->bodies.Free(id.index);
}

bool PhysicsWorld::IsAwake(BodyId id) const {
    Impl::Body* b = impl_->FindBody(id);
    return b && b->rb->isActive();
}

void PhysicsWorld::WakeBody(BodyId id) {
    if (Impl::Body* b = impl_->FindBody(id)) b->rb->activate();
}

void PhysicsWorld::BodyShapes(BodyId id, std::vector<ShapeId>& out) const {
    out.clear();
    Impl::Body* b = impl_->FindBody(id);
    if (!b) return;
    for (const Impl::Shape* s : b->solids)
        out.push_back(s->id);
    for (const Impl::Shape* s : b->triggers)
        out.push_back(s->id);
}

void PhysicsWorld::FollowBody(BodyId id, const Pose& bodyPose, Pose (*poseOf)(void* user)) {
    Impl::Body* b = impl_->FindBody(id);
    if (!b) return;
    // SetShapePose may rebuild the body, which leaves its lists as they are.
    for (size_t i = 0; i < b->solids.size() + b->triggers.size(); ++i) {
        Impl::Shape* s = i < b->solids.size() ? b->solids[i] : b->triggers[i - b->solids.size()];
        const Pose pose = poseOf(s->info.user);
        // The body's shape itself, where the body is: nothing in the simulation to change.
        if (!b->compound && s->childIndex == 0 && pose == bodyPose)
            s->info.world = pose;
        else
            SetShapePose(s->id, pose);
    }
}

const BodyInfo* PhysicsWorld::FindBody(BodyId id) const {
    Impl::Body* b = impl_->FindBody(id);
    return b ? &b->info : nullptr;
}

void PhysicsWorld::SetBodySettings(BodyId id, const BodySettings& settings) {
    Impl::Body* b = impl_->FindBody(id);
    if (!b) return;
    b->info.settings = settings;
    impl_->RebuildBody(*b);
}

Pose PhysicsWorld::BodyPose(BodyId id) const {
    Impl::Body* b = impl_->FindBody(id);
    return b ? ToPose(b->rb->getWorldTransform()) : Pose{};
}

void PhysicsWorld::TeleportBody(BodyId id, const Pose& pose) {
    if (Impl::Body* b = impl_->FindBody(id)) impl_->Teleport(*b, ToBt(pose));
}

void PhysicsWorld::MoveBody(BodyId id, const Pose& pose) {
    Impl::Body* b = impl_->FindBody(id);
    if (!b) return;
    // A kinematic body's velocity for the step is derived from where it was to where it is set.
    if (b->info.settings.isKinematic)
        b->rb->setWorldTransform(ToBt(pose));
    else
        impl_->Slide(*b, pose);
}

glm::vec3 PhysicsWorld::Velocity(BodyId id) const {
    Impl::Body* b = impl_->FindBody(id);
    return b ? ToGlm(b->rb->getLinearVelocity()) : glm::vec3(0.f);
}

void PhysicsWorld::SetVelocity(BodyId id, const glm::vec3& v) {
    Impl::Body* b = impl_->FindBody(id);
    if (!b || b->info.settings.isKinematic) return;
    // Setting what it already has (a resting body told to keep still) does not wake it.
    if (ToBt(v) != b->rb->getLinearVelocity()) b->rb->activate();
    b->rb->setLinearVelocity(ToBt(v));
}

glm::vec3 PhysicsWorld::AngularVelocity(BodyId id) const {
    Impl::Body* b = impl_->FindBody(id);
    return b ? ToGlm(b->rb->getAngularVelocity()) : glm::vec3(0.f);
}

void PhysicsWorld::SetAngularVelocity(BodyId id, const glm::vec3& w) {
    Impl::Body* b = impl_->FindBody(id);
    if (!b || b->info.settings.isKinematic || b->info.settings.freezeRotation) return;
    if (ToBt(w) != b->rb->getAngularVelocity()) b->rb->activate();
    b->rb->setAngularVelocity(ToBt(w));
}

void PhysicsWorld::AddForce(BodyId id, const glm::vec3& f, ForceMode mode) {
    Impl::Body* b = impl_->FindBody(id);
    if (!b || b->info.settings.isKinematic) return;
    btRigidBody* rb = b->rb.get();
    if (f != glm::vec3(0.f)) rb->activate();
    switch (mode) {
        case ForceMode::Force:
            rb->applyCentralForce(ToBt(f));
            break;
        case ForceMode::Acceleration:
            rb->applyCentralForce(ToBt(f) / rb->getInvMass());
            break;
        case ForceMode::Impulse:
            rb->applyCentralImpulse(ToBt(f));
            break;
        case ForceMode::VelocityChange:
            rb->setLinearVelocity(rb->getLinearVelocity() + ToBt(f));
            break;
    }
}

// ---------------------------------------------------------------- shapes

ShapeId PhysicsWorld::AddShape(const ShapeDesc& desc, bool trigger, const Pose& world, BodyId body,
                               void* user) {
    auto owned = std::make_unique<Impl::Shape>();
    Impl::Shape* s = owned.get();
    s->info = {desc, trigger, world, impl_->FindBody(body) ? body : BodyId{}, user};
    s->btShape = MakeShape(desc);
    SlotId slot = impl_->shapes.Insert(std::move(owned));
    s->id = {slot.index, slot.generation};
    if (trigger) impl_->ghosts.Add(s);
    impl_->Attach(*s);
    return s->id;
}

void PhysicsWorld::RemoveShape(ShapeId id) {
    Impl::Shape* s = impl_->FindShape(id);
    if (!s) return;
    impl_->pairs.Remove(id);
    impl_->Detach(*s);
    if (s->info.trigger) impl_->ghosts.Remove(s);
    impl_->shapes.Free(id.index);
}

void PhysicsWorld::UpdateShape(ShapeId id, const ShapeDesc& desc, bool trigger) {
    Impl::Shape* s = impl_->FindShape(id);
    if (!s) return;
    if (s->info.trigger != trigger) {
        // Whether it forms a trigger pair at all changes with the flag: start over.
        impl_->pairs.Remove(id);
    }
    impl_->Detach(*s);
    if (s->info.trigger != trigger) {
        if (s->info.trigger)
            impl_->ghosts.Remove(s);
        else
            impl_->ghosts.Add(s);
    }
    s->info.desc = desc;
    s->info.trigger = trigger;
    s->btShape = MakeShape(desc);
    impl_->Attach(*s);
}

void PhysicsWorld::SetShapeBody(ShapeId id, BodyId body) {
    Impl::Shape* s = impl_->FindShape(id);
    if (!s) return;
    if (!impl_->FindBody(body)) body = {};
    if (s->info.body == body) return;
    impl_->Detach(*s);
    s->info.body = body;
    impl_->Attach(*s);
}

void PhysicsWorld::SetShapePose(ShapeId id, const Pose& world) {
    Impl::Shape* s = impl_->FindShape(id);
    if (!s) return;
    s->info.world = world;
    if (s->object) {
        // What rests on a static solid follows it where it was and where it goes.
        const bool support = !s->info.trigger;
        if (support) impl_->WakeAround(*s->object);
        s->object->setWorldTransform(ToBt(world));
        if (s->inWorld) impl_->world->updateSingleAabb(s->object.get());
        if (support) impl_->WakeAround(*s->object);
    } else if (Impl::Body* b = impl_->FindBody(s->info.body); b && s->childIndex >= 0) {
        btTransform local = b->rb->getWorldTransform().inverse() * ToBt(world);
        if (b->compound)
            b->compound->updateChildTransform(s->childIndex, local, true);
        else if (!AtOrigin(local, b->rb->getWorldTransform().getOrigin().length()))
            impl_->RebuildBody(*b);  // off its origin now: the part goes into a compound
    }
}

const ShapeInfo* PhysicsWorld::FindShape(ShapeId id) const {
    Impl::Shape* s = impl_->FindShape(id);
    return s ? &s->info : nullptr;
}

// ---------------------------------------------------------------- step and pairs

void PhysicsWorld::Simulate(float dt) {
    impl_->Join();
    if (dt > 0.f) {
        impl_->world->stepSimulation(dt, 0);
        impl_->boundsStale = true;
    }
}

void PhysicsWorld::UpdateTriggerPairs() {
    // Volumes meet the bodies where the step left them. Without a volume there is no pair to
    // find; ray casts and sweeps bring the bounds up to date when they come.
    impl_->Join();
    if (!impl_->ghosts.empty()) {
        impl_->RefreshBounds();
        impl_->world->computeOverlappingPairs();
    }
    impl_->CollectOverlaps();
    impl_->pairs.Update(impl_->overlaps);
    // A body entering a volume wakes up, so what the volume's hooks do to it takes effect.
    for (const TriggerEvent& e : impl_->pairs.events()) {
        if (e.phase != TriggerPhase::Enter) continue;
        for (ShapeId side : {e.a, e.b})
            if (Impl::Shape* s = impl_->FindShape(side))
                if (Impl::Body* b = impl_->FindBody(s->info.body)) b->rb->activate();
    }
}

const std::vector<TriggerEvent>& PhysicsWorld::events() const {
    return impl_->pairs.events();
}

size_t PhysicsWorld::pairCount() const {
    return impl_->pairs.size();
}

// ---------------------------------------------------------------- queries

std::optional<RayHit> PhysicsWorld::Raycast(const glm::vec3& origin, const glm::vec3& direction,
                                            float maxDistance, bool hitTriggers,
                                            const std::function<bool(const ShapeInfo&)>& accept) const {
    float len = glm::length(direction);
    if (!(len > 0.f) || !std::isfinite(len) || !(maxDistance > 0.f)) return std::nullopt;
    if (!std::isfinite(origin.x) || !std::isfinite(origin.y) || !std::isfinite(origin.z)) return std::nullopt;
    float dist = std::min(maxDistance, kMaxRayLength);
    glm::vec3 dir = direction / len;

    struct Nearest : btCollisionWorld::RayResultCallback {
        bool hitTriggers;
        const std::function<bool(const ShapeInfo&)>& accept;
        Impl::Shape* best = nullptr;
        glm::vec3 normal{0.f};

        Nearest(bool t, const std::function<bool(const ShapeInfo&)>& a) : hitTriggers(t), accept(a) {}
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            return hitTriggers || !(proxy->m_collisionFilterGroup & kTriggers);
        }
        btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
            Impl::Shape* s = Impl::ShapeOfHit(r.m_collisionObject, r.m_localShapeInfo);
            // A hit at the very start means the ray begins inside the shape: not a hit.
            if (!s || r.m_hitFraction <= 0.f) return m_closestHitFraction;
            if (s->info.trigger && !hitTriggers) return m_closestHitFraction;
            if (accept && !accept(s->info)) return m_closestHitFraction;
            if (r.m_hitFraction < m_closestHitFraction) {
                m_closestHitFraction = r.m_hitFraction;
                m_collisionObject = r.m_collisionObject;
                best = s;
                btVector3 n = normalInWorldSpace
                                  ? r.m_hitNormalLocal
                                  : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
                normal = ToGlm(n.fuzzyZero() ? n : n.normalized());
            }
            return m_closestHitFraction;
        }
    };
    Nearest cb(hitTriggers, accept);
    impl_->RefreshBounds();
    impl_->world->rayTest(ToBt(origin), ToBt(origin + dir * dist), cb);
    if (!cb.best) return std::nullopt;
    RayHit hit;
    hit.shape = cb.best->id;
    hit.user = cb.best->info.user;
    hit.distance = cb.m_closestHitFraction * dist;
    hit.point = origin + dir * hit.distance;
    hit.normal = cb.normal;
    return hit;
}

}  // namespace Engine
