#pragma once
// SceneLighting: a scene's ambient light and fog. The first enabled one found (active scene
// first) applies to every camera; without one the ambient is a dim grey and there is no fog.
// Fog is linear from fogStart to fogEnd metres; it is off when fogEnd <= fogStart.
#include "engine/core/ClassBuilderFwd.h"
#include "engine/core/Component.h"
#include "engine/render/backend/Renderer.h"

namespace Engine {

class SceneLighting : public Component {
public:
    Color ambientColor{0.2f, 0.2f, 0.2f, 1.f};
    Color fogColor{0.f, 0.f, 0.f, 1.f};
    float fogStart = 0.f;
    float fogEnd = 0.f;

    SceneLook Look() const;
    /// The look in effect: the first enabled SceneLighting's, or the default.
    static SceneLook Current();
    static void Describe(ClassBuilder<SceneLighting>& c);
};

}  // namespace Engine
