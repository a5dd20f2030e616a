#include "engine/render/SceneLighting.h"

#include "engine/core/World.h"
#include "engine/render/RenderCodecs.h"

namespace Engine {

SceneLook SceneLighting::Look() const {
    SceneLook l;
    l.ambient = Vec3(ambientColor);
    l.fogColor = Vec3(fogColor);
    l.fogStart = fogStart;
    l.fogEnd = fogEnd;
    return l;
}

SceneLook SceneLighting::Current() {
    if (World* w = World::Current())
        for (SceneLighting* s : w->FindAll<SceneLighting>())
            if (s->isActiveAndEnabled()) return s->Look();
    // Reached with no world, or none of these components enabled: the ambient is 0.2, and fogEnd 0
    // is not above fogStart 0.
    return SceneLook{};
}

void SceneLighting::Describe(ClassBuilder<SceneLighting>& c) {
    c.Field("ambientColor", &SceneLighting::ambientColor);
    c.Field("fogColor", &SceneLighting::fogColor);
    c.Field("fogStart", &SceneLighting::fogStart);
    c.Field("fogEnd", &SceneLighting::fogEnd);
}

}  // namespace Engine
