#include "engine/render/backend/RenderSystem.h"

#include <algorithm>
#include <filesystem>

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/input/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderScale.h"
#include "engine/render/SceneLighting.h"
#include "engine/render/StreakField.h"

namespace Engine {

namespace {
// The World's slot names the system that draws it (the app's window owns the system).
struct DrawnBy {
    RenderSystem* system = nullptr;
};
}  // namespace

RenderSystem::RenderSystem(World& world, Renderer& renderer) : world_(world), renderer_(renderer) {
    world_.Context<DrawnBy>().system = this;
    hook_ = world_.AddStageHook(
        FrameStage::Late,
        [this] {
            if (drawing_) RenderFrame();
        },
        StageOrder::kRender, true);
    AddUiDrawer(0, [this](Renderer& r, int w, int h) { ui_.Draw(world_, r, w, h); });
}

RenderSystem::~RenderSystem() {
    world_.RemoveStageHook(hook_);
    if (auto* slot = world_.FindContext<DrawnBy>(); slot && slot->system == this) slot->system = nullptr;
}

RenderSystem* RenderSystem::Current() {
    World* w = World::Current();
    auto* slot = w ? w->FindContext<DrawnBy>() : nullptr;
    return slot ? slot->system : nullptr;
}

void RenderSystem::Gather() {
    items_.clear();
    lights_.clear();
    for (MeshRenderer* m : world_.FindAll<MeshRenderer>())
        if (m->isActiveAndEnabled()) items_.push_back(m->Item());
    streaks_.clear();
    for (const StreakField::Shown& s : StreakField::ShownIn(world_))
        streaks_.push_back(s.field->Draw(s.owner->transform().localToWorld(), world_.time()));
    for (Light* l : world_.FindAll<Light>())
        if (l->isActiveAndEnabled()) lights_.push_back(l->Item());
    look_ = SceneLighting::Current();
}

void RenderSystem::RenderCamera(const Camera& camera) {
    // Called from game code mid-frame, the scene is read afresh so the picture is of this moment.
    if (!inFrame_) Gather();
    renderer_.RenderView(camera.View(), items_, streaks_, lights_, look_, Screen::width(), Screen::height());
    if (!inFrame_ && !camera.targetTexture) renderer_.PresentScene(Screen::width(), Screen::height());
}

void RenderSystem::RenderFrame() {
    const int w = Screen::width(), h = Screen::height();
    renderer_.SetSceneScale(RenderScale::Current());
    Gather();
    inFrame_ = true;
    std::vector<Camera*> cameras;
    for (Camera* c : world_.FindAll<Camera>())
        if (c->isActiveAndEnabled()) cameras.push_back(c);
    // Texture cameras first so a screen showing one is current in the same frame.
    std::stable_sort(cameras.begin(), cameras.end(), [](const Camera* a, const Camera* b) {
        bool ta = a->targetTexture != nullptr, tb = b->targetTexture != nullptr;
        if (ta != tb) return ta;
        return a->depth < b->depth;
    });
    bool screenDrawn = false;
    for (Camera* c : cameras) {
        RenderCamera(*c);
        screenDrawn = screenDrawn || c->targetTexture == nullptr;
    }
    inFrame_ = false;
    if (screenDrawn)
        renderer_.PresentScene(w, h);
    else
        renderer_.ClearScreen({0, 0, 0, 1}, w, h);

    std::stable_sort(drawers_.begin(), drawers_.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    renderer_.BeginUi(w, h);
    for (auto& [order, drawer] : drawers_)
        drawer(renderer_, w, h);
    renderer_.EndUi();

    for (const std::string& message : renderer_.TakeErrors())
        Log::Error(fmt::format("[Render] {}", message));
    ++frames_;

    for (const std::string& path : std::exchange(screenshots_, {})) {
        std::string error;
        // A relative path (every script's) stays below the working folder, links included.
        Bitmap shot = renderer_.CaptureScreen(w, h);
        bool saved = std::filesystem::path(path).is_absolute() ? SavePng(shot, path, error)
                                                               : SavePngBelow(shot, ".", path, error);
        if (saved)
            Log::Info(fmt::format("[Render] Screenshot saved: {}", path));
        else
            Log::Error(fmt::format("[Render] Screenshot failed: {}", error));
    }
}

void RenderSystem::AddUiDrawer(int order, UiDrawer drawer) {
    drawers_.emplace_back(order, std::move(drawer));
}

bool RenderSystem::RequestScreenshot(const std::string& path) {
    std::filesystem::path p(path);
    bool climbs =
        std::any_of(p.begin(), p.end(), [](const std::filesystem::path& part) { return part == ".."; });
    if (path.empty() || climbs || p.extension() != ".png") {
        Log::Error(fmt::format("[Render] Screenshot refused: '{}' must be a .png path without '..'", path));
        return false;
    }
    screenshots_.push_back(path);
    return true;
}

Bitmap RenderSystem::CaptureScreen() {
    return renderer_.CaptureScreen(Screen::width(), Screen::height());
}

}  // namespace Engine
