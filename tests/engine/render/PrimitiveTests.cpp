/*
 * Checks the built-in meshes as plain data: their names, bounds, indices, normals and winding.
 * Each test builds shapes through BuildPrimitive and walks the vertices or triangles, so a new
 * shape has to be added to the table and to the lists of kinds below to be covered.
 */
#include <gtest/gtest.h>

#include "engine/render/Mesh.h"

namespace Engine {
namespace {

// One row per shape, holding the name that must parse and the exact corners of its bounding box.
struct PrimitiveCase {
    const char* name;
    glm::vec3 min, max;
};
constexpr PrimitiveCase kPrimitives[] = {
    {"box", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
    {"plane", {-5, 0, -5}, {5, 0, 5}},
    {"quad", {-0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}},
    {"sphere", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
    {"cylinder", {-0.5f, -1.f, -0.5f}, {0.5f, 1.f, 0.5f}},
    {"capsule", {-0.5f, -1.f, -0.5f}, {0.5f, 1.f, 0.5f}},
};

TEST(Primitives, EachHasItsSizeUnitNormalsAndValidTriangles) {
    for (const PrimitiveCase& c : kPrimitives) {
        SCOPED_TRACE(c.name);
        auto kind = ParseMeshKind(c.name);
        ASSERT_TRUE(kind);
        EXPECT_EQ(MeshKindName(*kind), c.name);
        MeshData m = BuildPrimitive(*kind);
        ASSERT_FALSE(m.indices.empty());
        EXPECT_EQ(m.indices.size() % 3, 0u);
        // An index past the vertex list would make later reads run out of bounds, so the test
        // stops at the first one.
        for (uint32_t i : m.indices)
            ASSERT_LT(i, m.vertices.size());
        for (int a = 0; a < 3; ++a) {
            EXPECT_NEAR(m.boundsMin[a], c.min[a], 1e-4f);
            EXPECT_NEAR(m.boundsMax[a], c.max[a], 1e-4f);
        }
        for (const Vertex& v : m.vertices)
            ASSERT_NEAR(glm::length(v.normal), 1.f, 1e-3f);
    }
    EXPECT_FALSE(ParseMeshKind("teapot"));
    // Names are matched with their case.
    EXPECT_FALSE(ParseMeshKind("Box"));
}

TEST(Primitives, NormalsPointAwayFromTheCentre) {
    // A lit face whose normal points inwards renders dark from outside; catch it for every shape.
    for (MeshKind k : {MeshKind::Box, MeshKind::Sphere, MeshKind::Cylinder, MeshKind::Capsule}) {
        SCOPED_TRACE(std::string(MeshKindName(k)));
        for (const Vertex& v : BuildPrimitive(k).vertices) {
            // A vertex at the origin has no outward direction to compare with.
            if (glm::length(v.position) > 1e-3f) {
                ASSERT_GE(glm::dot(v.normal, v.position), 0.f);
            }
        }
    }
    // Plane and quad pass through the origin, where the product above would be 0 for either
    // facing, so their direction is pinned through one normal.
    EXPECT_EQ(BuildPrimitive(MeshKind::Plane).vertices[0].normal, glm::vec3(0, 1, 0));
    EXPECT_EQ(BuildPrimitive(MeshKind::Quad).vertices[0].normal, glm::vec3(0, 0, -1));
}

TEST(Primitives, EveryTriangleWindsTheSameWayRoundItsNormal) {
    // Back-face culling drops a triangle wound the other way: a hole in the shape.
    for (MeshKind k : {MeshKind::Box, MeshKind::Plane, MeshKind::Quad, MeshKind::Sphere, MeshKind::Cylinder,
                       MeshKind::Capsule}) {
        SCOPED_TRACE(std::string(MeshKindName(k)));
        MeshData m = BuildPrimitive(k);
        for (size_t i = 0; i < m.indices.size(); i += 3) {
            const Vertex &a = m.vertices[m.indices[i]], &b = m.vertices[m.indices[i + 1]],
                         &c = m.vertices[m.indices[i + 2]];
            // Adding the three vertex normals gives a facing for curved shapes too. A negative
            // product means clockwise seen from outside: corners (0,0,0), (0,1,0), (1,0,0) give a
            // face of (0,0,-1), and with normals along +z the product is -3.
            glm::vec3 face = glm::cross(b.position - a.position, c.position - a.position);
            if (glm::length(face) < 1e-7f) continue;  // a sliver at a pole
            ASSERT_LT(glm::dot(face, a.normal + b.normal + c.normal), 0.f) << "triangle " << i / 3;
        }
    }
}

}  // namespace
}  // namespace Engine
