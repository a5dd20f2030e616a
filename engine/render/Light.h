#pragma once
// Light: a directional, point or spot light, lighting every MeshRenderer while it is enabled on
// an active object. It shines along its object's forward axis; a spot on the camera's object is
// a flashlight. At most eight (Renderer::kMaxLights) light a mesh: of those whose range (and cone) reach
// it, directional first, then the nearest.
#include "engine/core/ClassBuilderFwd.h"
#include "engine/core/Component.h"
#include "engine/render/View.h"

namespace Engine {

class Light : public Component {
public:
    LightType type = LightType::Point;  // scene key "lightType"
    Color color{1.f, 1.f, 1.f, 1.f};
    float intensity = 1.f;
    float range = 10.f;
    float spotAngle = 30.f;  // full cone, degrees

    LightItem Item() const;
    static void Describe(ClassBuilder<Light>& c);
};

}  // namespace Engine
