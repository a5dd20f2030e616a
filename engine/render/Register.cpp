// Where the render folder meets the scene and input folders: scene files declare render textures,
// and input scripts ask for screenshots of the next finished frame.
#include <fmt/format.h>

#include "engine/Register.h"
#include "engine/core/Log.h"
#include "engine/core/Reflect.h"
#include "engine/input/InputScriptPlayer.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/SceneLighting.h"
#include "engine/render/backend/RenderSystem.h"
#include "engine/scene/SceneFile.h"

namespace Engine {

void RegisterRender() {
    Registry::Add<Camera>();
    Registry::Add<Light>();
    Registry::Add<MeshRenderer>();
    Registry::Add<SceneLighting>();
    SetRenderTextureDeclarer(
        [](const std::string& name, int w, int h) { RenderTexture::Declare(name, w, h); });
    InputScriptPlayer::Connect(InputEventKind::Screenshot, [](const InputEvent& e) {
        if (RenderSystem* rs = RenderSystem::Current())
            rs->RequestScreenshot(e.path);
        else
            Log::Warning(fmt::format("[Render] Screenshot skipped (no window): {}", e.path));
    });
}

}  // namespace Engine
