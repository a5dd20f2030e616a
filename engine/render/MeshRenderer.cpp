#include "engine/render/MeshRenderer.h"

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/files/AssetFolder.h"
#include "engine/render/RenderCodecs.h"

namespace Engine {

DrawItem MeshRenderer::Item() const {
    DrawItem d;
    d.mesh = mesh;
    d.model = transform().localToWorld();
    d.color = color;
    d.emission = Vec3(emission);
    // A declared render texture's name shows what its camera sees; anything else is an image file.
    d.renderTexture = texture.empty() ? nullptr : RenderTexture::Find(texture);
    if (d.renderTexture) return d;
    if (texture != resolvedFor_) {
        // Resolved once per value: the asset folder refuses paths that leave it.
        resolvedFor_ = texture;
        resolved_.clear();
        if (!texture.empty()) {
            std::string error;
            auto path = AssetFolder::Resolve(texture, &error);
            if (path)
                resolved_ = *path;
            else
                Log::Error(
                    fmt::format("[Render] {}: texture '{}' refused: {}", object().name(), texture, error));
        }
    }
    d.texture = resolved_;
    return d;
}

void MeshRenderer::Describe(ClassBuilder<MeshRenderer>& c) {
    c.Field("mesh", &MeshRenderer::mesh);
    c.Field("color", &MeshRenderer::color);
    c.Field("emission", &MeshRenderer::emission);
    c.Field("texture", &MeshRenderer::texture);
}

}  // namespace Engine
