#pragma once
// What the render components hand the renderer (engine/render/backend/Renderer.h) each frame: a
// view, the meshes and streak fields to draw, the lights and the scene's look. No GL here.
#include <cstdint>
#include <string>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/render/Mesh.h"

namespace Engine {

class RenderTexture;

enum class LightType { Directional, Point, Spot };

struct DrawItem {
    MeshKind mesh = MeshKind::Box;
    glm::mat4 model{1.f};
    glm::vec4 color{1.f};
    glm::vec3 emission{0.f};
    std::string texture;  // an image file path, or empty
    /// Shows a render texture instead (a monitor); such a surface glows: lamps do not shade it.
    RenderTexture* renderTexture = nullptr;
    bool operator==(const DrawItem&) const = default;
};

/// A field of streaks drawn in one instanced draw (see StreakField): box meshes at `shape` (lean
/// and size) around places that the vertex shader scatters through the box of sides `span` by
/// StreakScatter, moved by `offset` and wrapped into the box, all in the space of `model`.
struct StreakDraw {
    glm::mat4 model{1.f};
    glm::mat3 shape{1.f};
    glm::vec3 span{1.f};
    glm::vec3 offset{0.f};
    uint32_t seed = 0;
    int count = 0;
    glm::vec4 color{1.f};
    glm::vec3 emission{0.f};
    bool operator==(const StreakDraw&) const = default;
};

/// Streak `i`'s starting place in its box, as fractions of the sides in [0, 1): the same hash as
/// the streak vertex shader's.
glm::vec3 StreakScatter(uint32_t i, uint32_t seed);

struct LightItem {
    LightType type = LightType::Point;
    glm::vec3 position{0.f};
    glm::vec3 direction{0.f, 0.f, 1.f};
    glm::vec3 color{1.f};
    float intensity = 1.f;
    float range = 10.f;
    float spotAngle = 30.f;  // full cone angle, degrees
    bool operator==(const LightItem&) const = default;
};

struct SceneLook {
    glm::vec3 ambient{0.2f};
    glm::vec3 fogColor{0.f};
    float fogStart = 0.f, fogEnd = 0.f;  // fog is off unless end > start
    bool operator==(const SceneLook&) const = default;
};

struct ViewDesc {
    glm::vec3 position{0.f};
    glm::quat rotation{1.f, 0.f, 0.f, 0.f};
    float fieldOfView = 60.f;  // vertical, degrees
    float nearClip = 0.3f, farClip = 1000.f;
    glm::vec4 clearColor{0.f, 0.f, 0.f, 1.f};
    RenderTexture* target = nullptr;  // nullptr: the screen
    bool operator==(const ViewDesc&) const = default;
};

/// View and projection matrices (left-handed, looking along +z) for a view of the given aspect.
glm::mat4 ViewMatrix(const ViewDesc& view);
glm::mat4 ProjectionMatrix(const ViewDesc& view, float aspect);

}  // namespace Engine
