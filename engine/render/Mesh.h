#pragma once
// Primitive meshes in the engine's left-handed, y-up frame, sized as scene authors expect:
// box 1x1x1, plane 10x10 facing +y, quad 1x1 facing -z (towards a camera looking along +z),
// sphere diameter 1, cylinder and capsule 2 high and 1 wide. CPU data needs no GL context.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

namespace Engine {

enum class MeshKind { Box, Plane, Quad, Sphere, Cylinder, Capsule };

/// "box", "plane", ... ; nullopt for any other name.
std::optional<MeshKind> ParseMeshKind(std::string_view name);
std::string_view MeshKindName(MeshKind kind);

struct Vertex {
    glm::vec3 position;
    glm::vec3 normal;
    glm::vec2 uv;
};

struct MeshData {
    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices;
    glm::vec3 boundsMin{0.f}, boundsMax{0.f};
};

MeshData BuildPrimitive(MeshKind kind);

/// A mesh uploaded to the GPU (one vertex array, one vertex buffer, one index buffer).
class GpuMesh {
public:
    GpuMesh() = default;
    explicit GpuMesh(const MeshData& data);
    ~GpuMesh();
    GpuMesh(const GpuMesh&) = delete;
    GpuMesh& operator=(const GpuMesh&) = delete;
    void Draw() const;
    /// `instances` copies in one draw (the vertex shader tells them apart by gl_InstanceID).
    void DrawInstanced(int instances) const;
    /// The sphere around the mesh's bounds, in its own frame.
    glm::vec3 boundsCentre() const { return boundsCentre_; }
    float boundsRadius() const { return boundsRadius_; }
    /// Half the box around the mesh's bounds along each of its own axes (centred on boundsCentre).
    glm::vec3 boundsHalfSize() const { return boundsHalf_; }

private:
    unsigned vao_ = 0, vbo_ = 0, ebo_ = 0;  // GL names
    int count_ = 0;
    glm::vec3 boundsCentre_{0.f};
    float boundsRadius_ = 0.f;
    glm::vec3 boundsHalf_{0.f};
};

}  // namespace Engine
