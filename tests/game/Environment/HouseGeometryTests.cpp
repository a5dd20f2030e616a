// The shipped Game scene's house and grounds, built by the real loader and measured as drawn: no
// two surfaces that can be seen lie in one plane facing the same way (they would fight for the
// same pixels and flicker as the view moves), and every door's button shows as far from its
// doorway as any other's, on both sides.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/files/AssetFolder.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/SceneFile.h"
#include "game/Environment/DoorOpening.h"
#include "game/Environment/DoorOpeningInterior.h"
#include "tests/TestPaths.h"

namespace {

using Engine::Vec3;

constexpr float kSamePlane = 0.002f;  // nearer than this, depth cannot tell two surfaces apart
constexpr float kOverlap = 0.002f;    // what touches along an edge does not count

std::string PathOf(const Engine::SceneObject& o) {
    std::string path = o.name();
    for (auto* p = o.transform().parent(); p; p = p->parent())
        path = p->object().name() + "/" + path;
    return path;
}

/// One flat surface as drawn: its corners in world space and the way it faces.
struct Face {
    const Engine::SceneObject* owner;
    Vec3 normal;
    std::vector<Vec3> corners;  // a convex polygon, in order
    bool twoSided;              // planes and quads are drawn from both sides
};

Vec3 Apply(const Engine::Mat4& m, Vec3 p) {
    return Vec3(m * glm::vec4(p, 1.f));
}

/// The flat faces of a mesh: a box's six, a plane's or quad's one, a cylinder's caps (each as the
/// square inside its disc, so that only a sure overlap counts).
void AddFaces(const Engine::MeshRenderer& r, std::vector<Face>& out) {
    const Engine::Mat4 m = r.object().transform().localToWorld();
    auto face = [&](std::vector<Vec3> local, bool twoSided) {
        Face f{&r.object(), {}, {}, twoSided};
        for (const Vec3& p : local)
            f.corners.push_back(Apply(m, p));
        f.normal = glm::normalize(glm::cross(f.corners[1] - f.corners[0], f.corners[2] - f.corners[0]));
        out.push_back(std::move(f));
    };
    switch (r.mesh) {
        case Engine::MeshKind::Box:
            for (int axis = 0; axis < 3; ++axis)
                for (float side : {-0.5f, 0.5f}) {
                    const int a = (axis + 1) % 3, b = (axis + 2) % 3;
                    std::vector<Vec3> quad;
                    for (auto [u, v] :
                         {std::pair{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}}) {
                        Vec3 p(0.f);
                        p[axis] = side, p[a] = u, p[b] = v;
                        quad.push_back(p);
                    }
                    if (side < 0) std::reverse(quad.begin(), quad.end());  // outward
                    face(quad, false);
                }
            break;
        case Engine::MeshKind::Plane:
            face({{-5, 0, -5}, {-5, 0, 5}, {5, 0, 5}, {5, 0, -5}}, true);
            break;
        case Engine::MeshKind::Quad:
            face({{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}}, true);
            break;
        case Engine::MeshKind::Cylinder: {
            const float h = 0.35f;
            face({{-h, 1, -h}, {-h, 1, h}, {h, 1, h}, {h, 1, -h}}, false);
            face({{-h, -1, -h}, {h, -1, -h}, {h, -1, h}, {-h, -1, h}}, false);
            break;
        }
        default:
            break;
    }
}

/// `poly` cut down to the part inside the convex face `by` (both in one plane).
std::vector<Vec3> Clip(std::vector<Vec3> poly, const Face& by) {
    Vec3 centre(0.f);
    for (const Vec3& c : by.corners)
        centre += c / float(by.corners.size());
    for (size_t i = 0; i < by.corners.size() && !poly.empty(); ++i) {
        const Vec3 a = by.corners[i], b = by.corners[(i + 1) % by.corners.size()];
        Vec3 inward = glm::cross(by.normal, b - a);
        if (glm::dot(inward, centre - a) < 0) inward = -inward;
        std::vector<Vec3> kept;
        for (size_t k = 0; k < poly.size(); ++k) {
            const Vec3 p = poly[k], q = poly[(k + 1) % poly.size()];
            const float dp = glm::dot(inward, p - a), dq = glm::dot(inward, q - a);
            if (dp >= 0) kept.push_back(p);
            if ((dp >= 0) != (dq >= 0)) kept.push_back(p + (q - p) * (dp / (dp - dq)));
        }
        poly = std::move(kept);
    }
    return poly;
}

/// Whether two polygons in one plane share an area wider than kOverlap (separating axes).
bool OverlapInPlane(const Face& a, const Face& b) {
    auto separated = [](const Face& edges, const Face& p, const Face& q) {
        for (size_t i = 0; i < edges.corners.size(); ++i) {
            const Vec3 edge = edges.corners[(i + 1) % edges.corners.size()] - edges.corners[i];
            const Vec3 axis = glm::normalize(glm::cross(edges.normal, edge));
            float p0 = 1e9f, p1 = -1e9f, q0 = 1e9f, q1 = -1e9f;
            for (const Vec3& c : p.corners)
                p0 = std::min(p0, glm::dot(axis, c)), p1 = std::max(p1, glm::dot(axis, c));
            for (const Vec3& c : q.corners)
                q0 = std::min(q0, glm::dot(axis, c)), q1 = std::max(q1, glm::dot(axis, c));
            if (std::min(p1, q1) - std::max(p0, q0) < kOverlap) return true;
        }
        return false;
    };
    return !separated(a, a, b) && !separated(b, a, b);
}

class HouseGeometry : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Log::SetEchoToStderr(false);
        Engine::Audio::UseSilentBackend();
        oldRoot = Engine::AssetFolder::Root();
        Engine::AssetFolder::SetRoot(Tests::AssetsDir());
        std::ifstream in(Tests::SourceDir() + "/assets/scenes/Game.json");
        std::stringstream text;
        text << in.rdbuf();
        auto result = Engine::BuildSceneFromText(world, text.str(), "Game.json", "Game", 2);
        ASSERT_TRUE(result.ok()) << (result.errors.empty() ? "" : result.errors[0].ToString());
        scene = result.scene;
    }
    void TearDown() override {
        Engine::AssetFolder::SetRoot(oldRoot);
        Engine::Audio::Shutdown();
    }
    template <class T>
    std::vector<T*> All() const {
        std::vector<T*> all;
        for (Engine::SceneObject* root : scene->roots())
            for (T* c : root->GetComponentsInChildren<T>(true))
                all.push_back(c);
        return all;
    }

    std::string oldRoot;
    Engine::World world;
    Engine::Scene* scene = nullptr;
};

/// A closed, opaque box: a solid mesh, or a solid collider (the ground under the moor, which no
/// one sees from below). Nothing is seen from inside one.
struct Solid {
    Engine::Mat4 toLocal;  // world to the unit box's space
    Vec3 size;             // in metres, for the tolerance below
};

Solid SolidOf(const Engine::Mat4& unitBoxToWorld) {
    return {glm::inverse(unitBoxToWorld),
            {glm::length(Vec3(unitBoxToWorld[0])), glm::length(Vec3(unitBoxToWorld[1])),
             glm::length(Vec3(unitBoxToWorld[2]))}};
}

/// Inside a solid, or on the face two solids share (0.1 mm in hand).
bool InsideASolid(Vec3 p, const std::vector<Solid>& solids) {
    for (const Solid& solid : solids) {
        const Vec3 local = Apply(solid.toLocal, p);
        bool inside = true;
        for (int k = 0; k < 3 && inside; ++k)
            inside = (std::fabs(local[k]) - 0.5f) * solid.size[k] < 1e-4f;
        if (inside) return true;
    }
    return false;
}

/// Whether any of the area two faces share can be seen: a point of it, just off the side it is
/// seen from, outside every box (the faces of walls meeting in a corner share a plane inside the
/// ceiling, which shows neither).
bool SharedAreaShows(const Face& a, const Face& b, Vec3 side, const std::vector<Solid>& solids) {
    const std::vector<Vec3> shared = Clip(a.corners, b);
    if (shared.empty()) return false;
    Vec3 centre(0.f);
    for (const Vec3& c : shared)
        centre += c / float(shared.size());
    std::vector<Vec3> samples = {centre};
    for (const Vec3& c : shared)
        samples.push_back(c + (centre - c) * 0.1f);
    for (const Vec3& p : samples)
        if (!InsideASolid(p + side * 0.001f, solids)) return true;
    return false;
}

TEST_F(HouseGeometry, NoTwoSurfacesThatShowShareAPlaneFacingTheSameWay) {
    std::vector<Face> faces;
    std::vector<Solid> solids;  // what hides
    for (auto* r : All<Engine::MeshRenderer>()) {
        AddFaces(*r, faces);
        if (r->mesh == Engine::MeshKind::Box && r->color.a >= 1.f)
            solids.push_back(SolidOf(r->object().transform().localToWorld()));
    }
    for (auto* c : All<Engine::BoxCollider>())
        if (!c->isTrigger())
            solids.push_back(SolidOf(c->object().transform().localToWorld() *
                                     glm::translate(Engine::Mat4(1.f), c->center()) *
                                     glm::scale(Engine::Mat4(1.f), c->size())));
    ASSERT_GT(faces.size(), 3000u) << "the whole house";
    std::vector<std::string> fights;
    for (size_t i = 0; i < faces.size(); ++i)
        for (size_t j = i + 1; j < faces.size(); ++j) {
            const Face &a = faces[i], &b = faces[j];
            if (a.owner == b.owner) continue;
            const float facing = glm::dot(a.normal, b.normal);
            if (std::fabs(facing) < 0.9999f) continue;
            // Opposite faces in one plane touch back to back: neither shows where the other is.
            if (facing < 0 && !a.twoSided && !b.twoSided) continue;
            if (std::fabs(glm::dot(a.normal, b.corners[0] - a.corners[0])) > kSamePlane) continue;
            if (!OverlapInPlane(a, b)) continue;
            // The side both are seen from: a one-sided face's front, or either side of two planes.
            std::vector<Vec3> sides;
            if (!a.twoSided) sides.push_back(a.normal);
            if (!b.twoSided && (a.twoSided || facing > 0)) sides.push_back(b.normal);
            if (a.twoSided && b.twoSided) sides = {a.normal, -a.normal};
            if (facing > 0 && !a.twoSided && !b.twoSided) sides = {a.normal};
            for (const Vec3& side : sides)
                if (SharedAreaShows(a, b, side, solids)) {
                    fights.push_back(PathOf(*a.owner) + " and " + PathOf(*b.owner));
                    break;
                }
        }
    std::sort(fights.begin(), fights.end());
    fights.erase(std::unique(fights.begin(), fights.end()), fights.end());
    std::string all;
    for (const auto& f : fights)
        all += "\n  " + f;
    EXPECT_TRUE(fights.empty()) << fights.size() << " pairs of surfaces fight:" << all;
}

/// How far a door's zone reaches from the plane of its doorway, on each side. The leaf, a child
/// at the hinge, is closed in the scene, so its thin blocking box lies in the doorway's plane.
struct DoorReach {
    std::string name;
    float nearSide, farSide;
};

DoorReach ReachOf(Engine::SceneObject& door, Engine::Collider* zone, Engine::Collider* leaf) {
    auto* zoneBox = dynamic_cast<Engine::BoxCollider*>(zone);
    auto* leafBox = dynamic_cast<Engine::BoxCollider*>(leaf);
    EXPECT_TRUE(zoneBox && leafBox) << door.name();
    if (!zoneBox || !leafBox) return {door.name(), 0, 0};
    EXPECT_EQ(leafBox->object().transform().localEulerAngles(), Vec3(0.f)) << door.name() << ": closed";
    const int across = leafBox->size().x < leafBox->size().z ? 0 : 2;  // the doorway's normal, x or z
    const float plane = leafBox->object().transform().localPosition()[across] + leafBox->center()[across];
    const float mid = zoneBox->center()[across], half = zoneBox->size()[across] / 2;
    return {door.name(), plane - (mid - half), (mid + half) - plane};
}

TEST_F(HouseGeometry, EveryDoorsButtonShowsAsFarFromItsDoorwayOnBothSides) {
    std::vector<DoorReach> reaches;
    for (auto* d : All<Brevmoor::Environment::DoorOpening>())
        reaches.push_back(ReachOf(d->object(), d->_interactionTrigger.get(), d->_doorCollider.get()));
    for (auto* d : All<Brevmoor::Environment::DoorOpeningInterior>())
        reaches.push_back(ReachOf(d->object(), d->interactionTrigger.get(), d->doorCollider.get()));
    ASSERT_EQ(reaches.size(), 4u) << "the front, cellar, bedroom and study doors";
    for (const DoorReach& r : reaches) {
        EXPECT_NEAR(r.nearSide, reaches[0].nearSide, 1e-3f) << r.name << " against " << reaches[0].name;
        EXPECT_NEAR(r.farSide, r.nearSide, 1e-3f) << r.name;
        EXPECT_GT(r.nearSide, 1.f) << r.name << ": a player must not have to touch the door";
    }
}

}  // namespace
