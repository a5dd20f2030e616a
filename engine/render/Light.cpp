#include "engine/render/Light.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/render/RenderCodecs.h"

namespace Engine {

LightItem Light::Item() const {
    LightItem l;
    l.type = type;
    l.position = transform().position();
    l.direction = transform().forward();
    l.color = Vec3(color);
    l.intensity = intensity;
    l.range = range;
    l.spotAngle = spotAngle;
    return l;
}

void Light::Describe(ClassBuilder<Light>& c) {
    // "type" already names the component class in a scene file, so the kind goes by "lightType".
    c.Field("lightType", &Light::type);
    c.Field("color", &Light::color);
    c.Field("intensity", &Light::intensity);
    c.Field("range", &Light::range);
    c.Field("spotAngle", &Light::spotAngle);
}

}  // namespace Engine
