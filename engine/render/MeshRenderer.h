#pragma once
// MeshRenderer: draws a primitive mesh at its object's transform with a colour, an emission
// (light of its own, unaffected by lamps) and an optional texture: a PNG in the asset folder, or
// the name of a declared render texture, which makes the mesh a glowing screen of that picture.
// A colour alpha below 1 draws it see-through after the opaque meshes.
#include <string>

#include "engine/core/ClassBuilderFwd.h"
#include "engine/core/Component.h"
#include "engine/render/Mesh.h"
#include "engine/render/View.h"

namespace Engine {

class MeshRenderer : public Component {
public:
    MeshKind mesh = MeshKind::Box;
    Color color{1.f, 1.f, 1.f, 1.f};
    Color emission{0.f, 0.f, 0.f, 1.f};
    std::string texture;  // path in the asset folder, render texture name, or empty

    /// The draw for this frame; `texturePath` is the resolved file path ("" when none or refused).
    DrawItem Item() const;
    static void Describe(ClassBuilder<MeshRenderer>& c);

private:
    mutable std::string resolvedFor_, resolved_;
};

}  // namespace Engine
