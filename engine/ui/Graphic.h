#pragma once
// Graphic: what the renderer draws and the event system hits: a colour (alpha included) on a
// UiRect. Drawn alpha = color.a x the FadeGroup alphas above (EffectiveAlpha).
#include "engine/core/Component.h"

namespace Engine {

class UiRect;

class Graphic : public Component {
public:
    Color color{1.f, 1.f, 1.f, 1.f};
    bool raycastTarget = true;

    void SetColor(const Color& c) { color = c; }
    float alpha() const { return color.a; }
    void SetAlpha(float a) { color.a = a; }
    void SetRaycastTarget(bool on) { raycastTarget = on; }

    /// The UiRect on the same object (nullptr when there is none).
    UiRect* rect() const;
    /// color.a x every FadeGroup alpha on this object and above.
    float EffectiveAlpha() const;
};

}  // namespace Engine
