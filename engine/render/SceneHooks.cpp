// Scene files declare render textures through the scene loader; this connects the two.
#include "engine/io/SceneFile.h"
#include "engine/render/RenderTexture.h"

namespace Engine {
namespace {

[[maybe_unused]] const bool kDeclarerSet = [] {
    SetRenderTextureDeclarer(
        [](const std::string& name, int w, int h) { RenderTexture::Declare(name, w, h); });
    return true;
}();

}  // namespace
}  // namespace Engine
