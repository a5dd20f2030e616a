// Where the render module meets io: scene files declare render textures, and input scripts ask
// for screenshots of the next finished frame.
#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/io/InputScriptPlayer.h"
#include "engine/io/SceneFile.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/RenderTexture.h"

namespace Engine {
namespace {

[[maybe_unused]] const bool kConnected = [] {
    SetRenderTextureDeclarer(
        [](const std::string& name, int w, int h) { RenderTexture::Declare(name, w, h); });
    InputScriptPlayer::Connect(InputEventKind::Screenshot, [](const InputEvent& e) {
        if (RenderSystem* rs = RenderSystem::Current())
            rs->RequestScreenshot(e.path);
        else
            Log::Warning(fmt::format("[Render] Screenshot skipped (no window): {}", e.path));
    });
    return true;
}();

}  // namespace
}  // namespace Engine
