#include "engine/render/Mesh.h"

#include "engine/render/backend/Gl.h"

#include <cmath>
#include <cstddef>

namespace Engine {

namespace {

constexpr float kPi = 3.14159265358979323846f;

// Helpers append to what is already there, so one shape can mix parts. Triangles wind
// counter-clockwise as seen from the side their normal points to.
struct Builder {
    MeshData mesh;
    uint32_t Add(glm::vec3 p, glm::vec3 n, glm::vec2 uv) {
        mesh.vertices.push_back({p, n, uv});
        return static_cast<uint32_t>(mesh.vertices.size() - 1);
    }
    void Tri(uint32_t a, uint32_t b, uint32_t c) { mesh.indices.insert(mesh.indices.end(), {a, b, c}); }
    // A rectangle with corners origin, origin+u, origin+u+v, origin+v; its normal is u x v in a
    // left-handed frame, so pass u and v ordered so that the face looks where `n` says.
    void Face(glm::vec3 origin, glm::vec3 u, glm::vec3 v, glm::vec3 n) {
        // The normal is stored as given, not derived from u and v. Faces share no vertices, which
        // keeps the edges of a box sharply lit.
        uint32_t a = Add(origin, n, {0, 0});
        uint32_t b = Add(origin + u, n, {1, 0});
        uint32_t c = Add(origin + u + v, n, {1, 1});
        uint32_t d = Add(origin + v, n, {0, 1});
        Tri(a, b, c);
        Tri(a, c, d);
    }
    // A surface of revolution around y: rings of (radius, y, normal) profile points.
    void Lathe(const std::vector<glm::vec3>& profile, const std::vector<glm::vec2>& normals, int segments) {
        uint32_t base = static_cast<uint32_t>(mesh.vertices.size());
        const int rings = static_cast<int>(profile.size());
        for (int r = 0; r < rings; ++r) {
            // The extra vertex closes the ring at the position of the first but with u = 1 instead
            // of 0; sharing one vertex would run the texture backwards across the last segment. 32
            // segments therefore give 33 vertices per ring.
            for (int s = 0; s <= segments; ++s) {
                float a = 2.f * kPi * static_cast<float>(s) / static_cast<float>(segments);
                float ca = std::cos(a), sa = std::sin(a);
                glm::vec3 p{profile[r].x * ca, profile[r].y, profile[r].x * sa};
                glm::vec3 n{normals[r].x * ca, normals[r].y, normals[r].x * sa};
                // Normalizing a zero vector would yield NaN, so a zero normal is left alone.
                if (glm::length(n) > 0.f) n = glm::normalize(n);
                // The profile's z goes straight into the v texture coordinate.
                Add(p, n, {static_cast<float>(s) / static_cast<float>(segments), profile[r].z});
            }
        }
        const uint32_t stride = static_cast<uint32_t>(segments + 1);
        for (int r = 0; r + 1 < rings; ++r)
            for (int s = 0; s < segments; ++s) {
                uint32_t a = base + static_cast<uint32_t>(r) * stride + static_cast<uint32_t>(s);
                uint32_t b = a + stride;
                // Here b sits one ring further along the profile than a. The winding faces
                // outwards only when the profile runs from low y to high y.
                Tri(a, a + 1, b);
                Tri(a + 1, b + 1, b);
            }
    }
    // A flat cap with rim vertices of its own, since their normals differ from those of the side
    // they meet. The circle inscribed in the texture maps onto it.
    void Disc(float y, float radius, float ny, int segments) {
        uint32_t centre = Add({0, y, 0}, {0, ny, 0}, {0.5f, 0.5f});
        uint32_t first = static_cast<uint32_t>(mesh.vertices.size());
        for (int s = 0; s <= segments; ++s) {
            float a = 2.f * kPi * static_cast<float>(s) / static_cast<float>(segments);
            Add({radius * std::cos(a), y, radius * std::sin(a)}, {0, ny, 0},
                {0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)});
        }
        for (int s = 0; s < segments; ++s) {
            uint32_t a = first + static_cast<uint32_t>(s);
            // Angles run from +x towards +z, counter-clockwise seen from above, so a downward cap
            // swaps two corners to face the other way.
            if (ny > 0.f)
                Tri(centre, a, a + 1);
            else
                Tri(centre, a + 1, a);
        }
    }
};

// Appends steps + 1 points, both ends included, in the form Lathe takes; steps must be above zero
// because it is a divisor. Normals are unit directions from the arc's centre. With the sphere's
// values, y from -0.5 to 0.5 gives v from 0 to 1.
void ArcProfile(std::vector<glm::vec3>& profile, std::vector<glm::vec2>& normals, float radius, float centreY,
                float fromAngle, float toAngle, int steps, float vScale, float vOffset) {
    for (int i = 0; i <= steps; ++i) {
        float t = fromAngle + (toAngle - fromAngle) * static_cast<float>(i) / static_cast<float>(steps);
        float r = radius * std::cos(t), y = centreY + radius * std::sin(t);
        profile.push_back({r, y, vOffset + vScale * (y - centreY + radius)});
        normals.push_back({std::cos(t), std::sin(t)});
    }
}

}  // namespace

std::optional<MeshKind> ParseMeshKind(std::string_view name) {
    // The match is exact, case included. A new kind needs an entry in this list as well as in
    // MeshKindName, and in the EnumNames table of RenderCodecs.h.
    for (MeshKind k : {MeshKind::Box, MeshKind::Plane, MeshKind::Quad, MeshKind::Sphere, MeshKind::Cylinder,
                       MeshKind::Capsule})
        if (MeshKindName(k) == name) return k;
    return std::nullopt;
}

std::string_view MeshKindName(MeshKind kind) {
    switch (kind) {
        case MeshKind::Box:
            return "box";
        case MeshKind::Plane:
            return "plane";
        case MeshKind::Quad:
            return "quad";
        case MeshKind::Sphere:
            return "sphere";
        case MeshKind::Cylinder:
            return "cylinder";
        case MeshKind::Capsule:
            return "capsule";
    }
    // Reached only by a value outside the enumerators.
    return "box";
}

MeshData BuildPrimitive(MeshKind kind) {
    Builder b;
    const int seg = 32;
    switch (kind) {
        case MeshKind::Box: {
            const float h = 0.5f;
            b.Face({-h, -h, -h}, {1, 0, 0}, {0, 1, 0}, {0, 0, -1});  // front (-z)
            b.Face({h, -h, h}, {-1, 0, 0}, {0, 1, 0}, {0, 0, 1});    // back (+z)
            b.Face({-h, -h, h}, {0, 0, -1}, {0, 1, 0}, {-1, 0, 0});  // left
            b.Face({h, -h, -h}, {0, 0, 1}, {0, 1, 0}, {1, 0, 0});    // right
            b.Face({-h, h, -h}, {1, 0, 0}, {0, 0, 1}, {0, 1, 0});    // top
            b.Face({-h, -h, h}, {1, 0, 0}, {0, 0, -1}, {0, -1, 0});  // bottom
            break;
        }
        case MeshKind::Plane:
            b.Face({-5, 0, -5}, {10, 0, 0}, {0, 0, 10}, {0, 1, 0});
            break;
        case MeshKind::Quad:
            b.Face({-0.5f, -0.5f, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, -1});
            break;
        case MeshKind::Sphere: {
            std::vector<glm::vec3> profile;
            std::vector<glm::vec2> normals;
            // From the south pole up to the north pole in 16 steps: 17 rings of 33 vertices, 561
            // in all.
            ArcProfile(profile, normals, 0.5f, 0.f, -kPi / 2, kPi / 2, seg / 2, 1.f, 0.f);
            b.Lathe(profile, normals, seg);
            break;
        }
        case MeshKind::Cylinder: {
            // Two rings with purely horizontal normals make the side; the discs add the ends.
            b.Lathe({{0.5f, -1.f, 0.f}, {0.5f, 1.f, 1.f}}, {{1, 0}, {1, 0}}, seg);
            b.Disc(1.f, 0.5f, 1.f, seg);
            b.Disc(-1.f, 0.5f, -1.f, seg);
            break;
        }
        case MeshKind::Capsule: {
            std::vector<glm::vec3> profile;
            std::vector<glm::vec2> normals;
            // Two quarter arcs centred at y = -0.5 and y = 0.5. Lathe joins the last ring of the
            // lower one to the first of the upper one, and that strip is the straight side.
            ArcProfile(profile, normals, 0.5f, -0.5f, -kPi / 2, 0.f, seg / 4, 0.5f, 0.f);
            ArcProfile(profile, normals, 0.5f, 0.5f, 0.f, kPi / 2, seg / 4, 0.5f, 0.f);
            b.Lathe(profile, normals, seg);
            break;
        }
    }
    MeshData& m = b.mesh;
    if (!m.vertices.empty()) {
        // Starting from a real vertex keeps the zero defaults from being counted as a point of the
        // mesh.
        m.boundsMin = m.boundsMax = m.vertices[0].position;
        for (const Vertex& v : m.vertices) {
            m.boundsMin = glm::min(m.boundsMin, v.position);
            m.boundsMax = glm::max(m.boundsMax, v.position);
        }
    }
    // A member of a local is not moved implicitly, so without std::move both vectors would be
    // copied.
    return std::move(b.mesh);
}

GpuMesh::GpuMesh(const MeshData& data) {
    glGenVertexArrays(1, &vao_);
    glBindVertexArray(vao_);
    glGenBuffers(1, &vbo_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(Vertex)),
                 data.vertices.data(), GL_STATIC_DRAW);
    glGenBuffers(1, &ebo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.indices.size() * sizeof(uint32_t)),
                 data.indices.data(), GL_STATIC_DRAW);
    const auto stride = static_cast<GLsizei>(sizeof(Vertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(Vertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(Vertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, uv)));
    glBindVertexArray(0);
    count_ = static_cast<GLsizei>(data.indices.size());
    boundsCentre_ = (data.boundsMin + data.boundsMax) * 0.5f;
    boundsRadius_ = glm::length(data.boundsMax - data.boundsMin) * 0.5f;
    boundsHalf_ = (data.boundsMax - data.boundsMin) * 0.5f;
}

// The zero checks let a default-constructed mesh be destroyed without any GL call.
GpuMesh::~GpuMesh() {
    if (ebo_) glDeleteBuffers(1, &ebo_);
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (vao_) glDeleteVertexArrays(1, &vao_);
}

void GpuMesh::DrawInstanced(int instances) const {
    glBindVertexArray(vao_);
    glDrawElementsInstanced(GL_TRIANGLES, count_, GL_UNSIGNED_INT, nullptr, instances);
}

// The caller sets up the shader and its uniforms first. The vertex array stays bound afterwards.
void GpuMesh::Draw() const {
    glBindVertexArray(vao_);
    glDrawElements(GL_TRIANGLES, count_, GL_UNSIGNED_INT, nullptr);
}

}  // namespace Engine
