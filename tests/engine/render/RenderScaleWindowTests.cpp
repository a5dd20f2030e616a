// The render scale in a real window, with GL 3.3 and GLES 3.0: the 3D view drawn at half the
// window's size shows the same colours at the same places as at full size, only softer, while the
// UI over it stays pixel for pixel what it was. The scale is read from the preferences at start
// and followed from the next frame when it changes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/app/App.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/files/AssetFolder.h"
#include "engine/files/Preferences.h"
#include "engine/input/Screen.h"
#include "engine/render/Bitmap.h"
#include "engine/render/RenderScale.h"
#include "engine/render/backend/RenderSystem.h"
#include "engine/scene/SceneFile.h"
#include "engine/ui/UiCamera.h"
#include "engine/ui/UiRect.h"
#include "tests/Platform.h"
#include "tests/engine/render/TestAssets.h"

namespace Engine {
namespace {

namespace fs = std::filesystem;

// Two flat boxes side by side (full ambient light and no lamp in reach, so a face is its material
// colour) meeting at an edge that falls between pixels at either scale, a third above them, a
// lamp's gradient on the floor, and a caption on an opaque panel in the top-left corner.
constexpr const char* kScene = R"({ "objects": [
  { "name": "Look", "components": [ { "type": "SceneLighting", "ambientColor": [1, 1, 1] } ] },
  { "name": "Eye", "tag": "MainCamera", "position": [0, 1, -4],
    "components": [ { "type": "Camera", "fieldOfView": 60, "clearColor": [0.05, 0.05, 0.2] } ] },
  { "name": "Red", "position": [-1.465, 1.2, 4], "scale": [3.07, 2, 1], "components": [
      { "type": "MeshRenderer", "mesh": "box", "color": [0.8, 0.1, 0.1] } ] },
  { "name": "Green", "position": [1.535, 1.2, 4], "scale": [2.93, 2, 1], "components": [
      { "type": "MeshRenderer", "mesh": "box", "color": [0.1, 0.7, 0.2] } ] },
  { "name": "Blue", "position": [0, 2.8, 4], "scale": [6, 0.8, 1], "components": [
      { "type": "MeshRenderer", "mesh": "box", "color": [0.2, 0.3, 0.9] } ] },
  { "name": "Floor", "scale": [12, 1, 20], "components": [ { "type": "MeshRenderer", "mesh": "plane",
      "color": [0.3, 0.3, 0.3] } ] },
  { "name": "Lamp", "position": [0, 0.3, -2], "components": [
      { "type": "Light", "lightType": "point", "intensity": 2, "range": 2.5 } ] },
  { "name": "Canvas", "components": [ { "type": "Canvas" } ], "children": [
    { "name": "Panel", "id": "panel", "components": [
        { "type": "UiRect", "anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1],
          "anchoredPosition": [40, -40], "sizeDelta": [760, 150] },
        { "type": "Image", "color": [0.15, 0.15, 0.15, 1] } ], "children": [
      { "name": "Caption", "components": [
          { "type": "UiRect", "anchorMin": [0, 0], "anchorMax": [1, 1] },
          { "type": "TextLabel", "text": "Дом ação — Brevmoor", "fontSize": 64, "color": [1, 1, 0.9, 1],
            "alignment": "middleCenter" } ] } ] } ] } ] })";

constexpr int kW = 640, kH = 360;

glm::vec3 BlockMean(const Bitmap& img, int x0, int y0, int size) {
    glm::vec3 sum(0.f);
    for (int y = y0; y < y0 + size; ++y)
        for (int x = x0; x < x0 + size; ++x)
            sum += glm::vec3(img.At(x, y));
    return sum / static_cast<float>(size * size);
}

// Pixels along row y between x0 and x1 that are neither the colour on the left nor the one on the
// right of the run: what a stretched picture leaves along an edge, and a sharp one does not.
int MixedPixels(const Bitmap& img, int y, int x0, int x1) {
    const glm::ivec3 left(img.At(x0, y)), right(img.At(x1, y));
    int mixed = 0;
    for (int x = x0; x <= x1; ++x) {
        const glm::ivec3 p(img.At(x, y));
        auto near = [&](glm::ivec3 c) {
            glm::ivec3 d = glm::abs(p - c);
            return d.r <= 2 && d.g <= 2 && d.b <= 2;
        };
        if (!near(left) && !near(right)) ++mixed;
    }
    return mixed;
}

class RenderScaleWindow : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        BREVMOOR_NEEDS_WINDOW();
        AssetFolder::SetRoot(TestAssets::Dir());
        std::string tmpl = (fs::temp_directory_path() / "brevmoor-render-scale-XXXXXX").string();
        ASSERT_TRUE(mkdtemp(tmpl.data()));
        dir = tmpl;
        oldPrefs = Preferences::File();
        std::ofstream(dir / "prefs.json") << R"({"RenderScale": "0.5"})";
        Preferences::SetFile((dir / "prefs.json").string());
    }
    void TearDown() override {
        app.reset();
        RenderScale::Set(RenderScale::kDefault);
        Preferences::SetFile(oldPrefs);
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    void Open() {
        AppOptions o;
        o.width = kW;
        o.height = kH;
        o.gles = GetParam();
        o.vsync = false;
        app = std::make_unique<App>(o);
        std::string error;
        ASSERT_TRUE(app->Init(world, error)) << error;
        ASSERT_EQ(Screen::width(), kW);  // the checks below are laid out for this size
        auto built = BuildSceneFromText(world, kScene, "scale.json", "Scale", 0);
        ASSERT_TRUE(built.ok()) << built.errors[0].ToString();
        world.SetActiveScene(*built.scene);
        world.ActivateScene(*built.scene);
    }
    Bitmap Shot(const char* name) {
        auto path = (dir / name).string();
        EXPECT_TRUE(app->renderSystem()->RequestScreenshot(path));
        EXPECT_TRUE(app->Frame());
        std::string error;
        auto img = LoadImageFile(path, error);
        EXPECT_TRUE(img) << error;
        return img ? *img : Bitmap(kW, kH);
    }
    // The panel's pixels on screen, from its corners.
    void PanelOnScreen(glm::ivec2& lo, glm::ivec2& hi) {
        UiRect* panel = world.FindByIdOrPath("panel")->GetComponent<UiRect>();
        glm::vec2 a(1e9f), b(-1e9f);
        for (const Vec3& c : panel->GetWorldCorners()) {
            glm::vec2 s(WorldToScreenPoint(nullptr, c));
            a = glm::min(a, s);
            b = glm::max(b, s);
        }
        lo = glm::ivec2(glm::ceil(a)) + 1;
        hi = glm::ivec2(glm::floor(b)) - 1;
    }

    fs::path dir;
    std::string oldPrefs;
    LogCapture log;
    World world;
    std::unique_ptr<App> app;
};

TEST_P(RenderScaleWindow, HalfScaleKeepsThePictureSoftensItsEdgesAndLeavesTheUiExact) {
    Open();
    EXPECT_FLOAT_EQ(RenderScale::Current(), 0.5f) << "the saved setting holds from the start";
    app->Frame();
    const Bitmap half = Shot("half.png");
    RenderScale::Set(1.f);  // as a settings panel would, between frames
    const Bitmap full = Shot("full.png");
    ASSERT_EQ(half.width, kW);
    ASSERT_EQ(full.width, kW);

    // Same colours at the same places: every 20-pixel block of the view within a small margin
    // (edges blur a little into their blocks), the flat faces' centres within rounding.
    int blocks = 0;
    for (int y = 0; y + 20 <= kH; y += 20)
        for (int x = 0; x + 20 <= kW; x += 20, ++blocks) {
            glm::vec3 d = glm::abs(BlockMean(half, x, y, 20) - BlockMean(full, x, y, 20));
            ASSERT_LT(std::max({d.r, d.g, d.b}), 14.f) << "block at " << x << "," << y;
        }
    EXPECT_EQ(blocks, 32 * 18);
    for (glm::ivec2 at : {glm::ivec2(259, 188), glm::ivec2(384, 188), glm::ivec2(320, 255)}) {
        glm::vec3 d =
            glm::abs(BlockMean(half, at.x - 3, at.y - 3, 7) - BlockMean(full, at.x - 3, at.y - 3, 7));
        EXPECT_LT(std::max({d.r, d.g, d.b}), 3.f) << at.x << "," << at.y;
    }
    const glm::u8vec4 red = full.At(259, 188), green = full.At(384, 188);
    EXPECT_GT(red.r, 190);
    EXPECT_LT(red.g, 40);
    EXPECT_GT(green.g, 160);
    EXPECT_LT(green.r, 40);

    // Drawn at half size for real: the red-green edge is hard at full size and a ramp when stretched.
    EXPECT_EQ(MixedPixels(full, 188, 250, 390), 0);
    EXPECT_GE(MixedPixels(half, 188, 250, 390), 1);

    // The caption on its panel: the very same pixels at both scales, glyph edges included.
    glm::ivec2 lo, hi;
    PanelOnScreen(lo, hi);
    ASSERT_LT(lo.x, hi.x);
    ASSERT_LT(lo.y, hi.y);
    int differing = 0, glyphEdges = 0, glyphCores = 0;
    for (int y = lo.y; y <= hi.y; ++y)
        for (int x = lo.x; x <= hi.x; ++x) {
            differing += half.At(x, y) != full.At(x, y);
            const int v = full.At(x, y).r;
            glyphEdges += v > 60 && v < 200;  // between the panel's grey and the text's white
            glyphCores += v >= 240;
        }
    EXPECT_EQ(differing, 0);
    EXPECT_GT(glyphEdges, 50) << "the comparison covers anti-aliased glyph edges";
    EXPECT_GT(glyphCores, 200);
    EXPECT_TRUE(log.Messages(LogLevel::Error).empty()) << log.Messages(LogLevel::Error).front();
}

TEST_P(RenderScaleWindow, TheCommandLinesScaleWinsOverTheSavedOne) {
    AppOptions o;
    o.width = kW;
    o.height = kH;
    o.gles = GetParam();
    o.vsync = false;
    o.renderScale = 0.9f;
    app = std::make_unique<App>(o);
    std::string error;
    ASSERT_TRUE(app->Init(world, error)) << error;
    EXPECT_FLOAT_EQ(RenderScale::Current(), 0.9f);
    EXPECT_EQ(Preferences::GetString(RenderScale::kPreferenceKey), "0.5") << "and the saved one is kept";
}

INSTANTIATE_TEST_SUITE_P(Contexts, RenderScaleWindow, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Gles30" : "Gl33"; });

}  // namespace
}  // namespace Engine
