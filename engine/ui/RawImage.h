#pragma once
// RawImage: shows a texture, usually a RenderTexture a camera renders into. `texture` is a render
// texture's name (or an asset path); SetTexture(RenderTexture*) points at one directly.
#include <string>

#include "engine/core/ClassBuilderFwd.h"
#include "engine/ui/Graphic.h"

namespace Engine {

class RenderTexture;

class RawImage : public Graphic {
public:
    std::string texture;

    void SetTexture(RenderTexture* t) { textureObject_ = t, ++version_; }
    void SetTexture(std::string name) { texture = std::move(name), textureObject_ = nullptr, ++version_; }
    /// The texture set from code (nullptr: look `texture` up by name).
    RenderTexture* textureObject() const { return textureObject_; }
    /// Asks the renderer to draw the texture afresh.
    void MarkForRedraw() { ++version_; }
    /// Changes with every SetTexture / MarkForRedraw.
    unsigned version() const { return version_; }

    static void Describe(ClassBuilder<RawImage>& c);

private:
    RenderTexture* textureObject_ = nullptr;
    unsigned version_ = 0;
};

}  // namespace Engine
