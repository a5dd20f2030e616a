// The GL backend drawn for real, once with a GL 3.3 core context and once with GLES 3.0.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "engine/render/RenderTexture.h"
#include "engine/render/backend/GlContext.h"
#include "engine/render/backend/Renderer.h"
#include "tests/Platform.h"
#include "tests/TestPaths.h"
#include "tests/engine/render/TestAssets.h"

namespace Engine {
namespace {

// Draws small scenes with the real renderer and judges them by the pixels read back. Every test
// runs twice, the bool parameter choosing between GL 3.3 and GLES 3.0. The fixture creates the
// context first and the renderer on top of it; a test then draws with RenderView, or with
// ClearScreen and a BeginUi/EndUi pair, and captures the screen before drawing the next picture.
// Colours, distances and ranges are picked so that the expected channel values follow from simple
// arithmetic.
constexpr int kW = 320, kH = 240;

std::string FontPath() {
    return TestAssets::FontPath();
}

class RendererGl : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        BREVMOOR_NEEDS_WINDOW();
        std::string error;
        GlContextOptions opt;
        opt.width = kW;
        opt.height = kH;
        opt.gles = GetParam();
        opt.vsync = false;
        opt.resizable = false;
        ctx = GlContext::Create(opt, error);
        ASSERT_TRUE(ctx) << error;
        renderer = Renderer::Create(opt.gles, error);
        ASSERT_TRUE(renderer) << error;
        renderer->SetFontPath(FontPath());
        ctx->DrawableSize(w, h);
    }
    void TearDown() override {
        renderer.reset();
        ctx.reset();
    }
    // A camera at the origin looking along +z.
    ViewDesc View() const {
        ViewDesc v;
        v.clearColor = {0.f, 0.f, 0.f, 1.f};
        return v;
    }
    static DrawItem Box(glm::vec3 at, glm::vec4 color) {
        DrawItem d;
        d.model = glm::translate(glm::mat4(1.f), at);
        d.color = color;
        return d;
    }
    glm::u8vec4 Centre() { return renderer->CaptureScreen(w, h).At(w / 2, h / 2); }
    // A spot at the camera, shining along its view.
    static LightItem Torch(float range, float intensity, float spotAngle) {
        LightItem torch;
        torch.type = LightType::Spot;
        torch.direction = {0, 0, 1};
        torch.range = range;
        torch.intensity = intensity;
        torch.spotAngle = spotAngle;
        return torch;
    }

    // Declared before the renderer, so that member destruction, which runs in reverse, also ends
    // the renderer first.
    std::unique_ptr<GlContext> ctx;
    std::unique_ptr<Renderer> renderer;
    int w = 0, h = 0;
};

TEST_P(RendererGl, PointLightBrightensTheFaceItReachesAndRangeEndsIt) {
    SceneLook look;
    look.ambient = glm::vec3(0.1f);
    std::vector<DrawItem> items{Box({0, 0, 3}, {1.f, 0.2f, 0.2f, 1.f})};
    LightItem lamp;
    // The lamp hangs between the camera and the box, 1 unit in front of the face at 2.5.
    lamp.position = {0, 0, 1.5f};
    lamp.range = 5.f;
    lamp.intensity = 1.f;

    renderer->RenderView(View(), items, {}, look, w, h);
    glm::u8vec4 ambientOnly = Centre();
    EXPECT_NEAR(ambientOnly.r, 26, 3);  // 0.1 ambient * red 1.0
    EXPECT_LT(ambientOnly.g, 8);

    renderer->RenderView(View(), items, {lamp}, look, w, h);
    glm::u8vec4 lit = Centre();
    EXPECT_GT(lit.r, 150);
    EXPECT_GT(lit.r, 2 * lit.g);  // still red: the material tints the light

    lamp.range = 0.5f;  // the face is 1 unit away: out of reach
    renderer->RenderView(View(), items, {lamp}, look, w, h);
    EXPECT_NEAR(Centre().r, ambientOnly.r, 2);
}

TEST_P(RendererGl, SpotLightsOnlyInsideItsCone) {
    SceneLook look;
    look.ambient = glm::vec3(0.f);
    std::vector<DrawItem> items{Box({0, 0, 3}, {1, 1, 1, 1})};
    // The scale multiplies on the right, so it stretches the box about its own centre: it grows to
    // 6 by 6 and stays at z = 3, wide enough to be seen both inside and outside the cone.
    items[0].model = glm::scale(items[0].model, {6, 6, 1});
    renderer->RenderView(View(), items, {Torch(10.f, 4.f, 20.f)}, look, w, h);
    Bitmap shot = renderer->CaptureScreen(w, h);
    EXPECT_GT(shot.At(w / 2, h / 2).r, 100);
    // An eighth of the width is three quarters of the way from the centre to the left edge. With
    // no ambient light, whatever the cone misses stays black.
    EXPECT_LT(shot.At(w / 8, h / 2).r, 5);  // well outside the 20 degree cone
}

TEST_P(RendererGl, EachMeshTakesTheLightsThatReachItUpToTheLimit) {
    SceneLook look;
    look.ambient = glm::vec3(0.f);
    // Lamps by the camera that light nothing in view fill the limit; the one by the box is further.
    std::vector<LightItem> lights;
    // These lamps stand at z = -0.5 with a range of 0.8, so they reach z = 0.3 at most and never
    // touch the box face at 2.5.
    for (int i = 0; i < Renderer::kMaxLights; ++i) {
        LightItem idle;
        idle.position = {-1.2f + 0.3f * static_cast<float>(i), 0.f, -0.5f};
        idle.range = 0.8f;
        lights.push_back(idle);
    }
    LightItem lamp;
    lamp.position = {0, 0, 1.5f};
    lamp.range = 5.f;
    // Added last, so a renderer that took the first kMaxLights of the list would leave it out. It
    // is also further from the camera, 1.5 against about 1.3 for the first idle lamp, so choosing
    // by distance to the camera could drop it too.
    lights.push_back(lamp);
    renderer->RenderView(View(), {Box({0, 0, 3}, {1, 1, 1, 1})}, lights, look, w, h);
    EXPECT_GT(Centre().r, 150) << "the lamp that reaches the box lights it";

    // A wide wall whose centre is outside a spot's cone is still lit where the cone meets it.
    DrawItem wall = Box({4.f, 0, 8}, {1, 1, 1, 1});
    // The wall spans x from 0 to 8, so the spot, shining along +z, meets it at its left edge. Its
    // centre (4, 0, 8) lies about 27 degrees off the axis, outside the 12 degree spot, so a test
    // of the centre alone would wrongly skip the light.
    wall.model = glm::scale(wall.model, {8, 8, 1});
    renderer->RenderView(View(), {wall}, {Torch(20.f, 16.f, 12.f)}, look, w, h);
    Bitmap shot = renderer->CaptureScreen(w, h);
    int lit = 0;
    // Counts lit pixels along the whole middle row, so the check does not depend on the exact
    // place or width of the patch.
    for (int x = 0; x < w; ++x)
        lit += shot.At(x, h / 2).r > 60 ? 1 : 0;
    EXPECT_GT(lit, 0) << "the spot's patch on the wall";
    EXPECT_LT(shot.At(w - 4, h / 2).r, 5) << "outside the cone";
}

TEST_P(RendererGl, LightsOfEveryKindTogetherAndALampByTheEndOfATurnedWall) {
    SceneLook look;
    look.ambient = glm::vec3(0.f);
    // A tall wall: a box turned a quarter about the view axis and stretched along its own x. The
    // lamp is by its upper end, out of reach of its middle.
    DrawItem wall = Box({0, 0, 8}, {1, 1, 1, 1});
    wall.model = glm::scale(glm::rotate(wall.model, glm::radians(90.f), {0, 0, 1}), {8, 1, 1});
    LightItem lamp;
    lamp.position = {0, 3, 7};
    lamp.range = 1.2f;
    LightItem moon;  // shines at the camera: it lights nothing of the face, only takes the first place
    moon.type = LightType::Directional;
    moon.direction = {0, 0, -1};
    // Given out of kind order; the renderer sorts them for its shader.
    renderer->RenderView(View(), {wall}, {Torch(20.f, 16.f, 6.f), lamp, moon}, look, w, h);
    Bitmap shot = renderer->CaptureScreen(w, h);
    // World y = +-3 on the face at z = 7.5 lands 83 px above and below the middle (60 degrees high).
    const int up = shot.At(w / 2, h / 2 - 83).r, down = shot.At(w / 2, h / 2 + 83).r;
    EXPECT_GT(shot.At(w / 2, h / 2).r, 100) << "the spot's patch";
    EXPECT_GT(std::max(up, down), 100) << "the lamp by the wall's end";
    EXPECT_LT(std::min(up, down), 5) << "the other end: no lamp, outside the cone";
}

TEST_P(RendererGl, FogFadesFarObjectsToTheFogColour) {
    SceneLook look;
    look.ambient = glm::vec3(1.f);
    look.fogColor = {0.f, 0.f, 1.f};
    // Fog runs from 2 to 10. The near face at 2.5 is only 0.5 into those 8 units, about 6 percent,
    // so it stays mostly red; the far box at z = 30 is well past the end and shows nothing but the
    // fog colour.
    look.fogStart = 2.f;
    look.fogEnd = 10.f;
    renderer->RenderView(View(), {Box({0, 0, 3}, {1, 0, 0, 1})}, {}, look, w, h);
    glm::u8vec4 nearBox = Centre();
    renderer->RenderView(View(), {Box({0, 0, 30}, {1, 0, 0, 1})}, {}, look, w, h);
    glm::u8vec4 farBox = Centre();
    EXPECT_GT(nearBox.r, 200);
    EXPECT_LT(nearBox.b, 60);
    EXPECT_LT(farBox.r, 5);
    EXPECT_GT(farBox.b, 250);
}

TEST_P(RendererGl, RenderTextureHoldsItsViewAndUiShowsIt) {
    RenderTexture* screen = RenderTexture::Declare("gl-test-screen", 64, 32);
    SceneLook look;
    look.ambient = glm::vec3(1.f);
    ViewDesc second = View();
    second.target = screen;
    second.clearColor = {0, 0, 1, 1};
    // The count is compared with an earlier reading rather than with 1, so the check holds
    // whatever was drawn into the texture before.
    unsigned before = screen->renderCount();
    renderer->RenderView(second, {Box({0, 0, 3}, {0, 1, 0, 1})}, {}, look, w, h);
    EXPECT_EQ(screen->renderCount(), before + 1);

    // Gives the screen itself a known black, which the pixel outside the quad is checked against.
    renderer->ClearScreen({0, 0, 0, 1}, w, h);
    renderer->BeginUi(w, h);
    // The quad has the texture's 2:1 shape, 160 by 80 for 64 by 32, so the picture is enlarged
    // without distortion and its middle lands at (80, 40).
    renderer->DrawQuad({0, 0}, {160, 80}, {1, 1, 1, 1}, screen->colorTexture());
    renderer->EndUi();
    Bitmap shot = renderer->CaptureScreen(w, h);
    glm::u8vec4 middle = shot.At(80, 40), edge = shot.At(4, 4), outside = shot.At(200, 150);
    EXPECT_GT(middle.g, 250);  // the box, centred in the texture's view
    EXPECT_LT(middle.b, 5);
    EXPECT_GT(edge.b, 250);  // the texture's clear colour around it
    EXPECT_EQ(outside, glm::u8vec4(0, 0, 0, 255));
}

TEST_P(RendererGl, TextDrawsGlyphPixelsInsideItsBoxAndFadesWithAlpha) {
    // Draws the text at the given alpha and returns how many pixels inside the box are brighter
    // than 128, and the brightest value anywhere. A pixel that bright outside the box fails the
    // test.
    auto coverage = [&](float alpha) {
        renderer->ClearScreen({0, 0, 0, 1}, w, h);
        renderer->BeginUi(w, h);
        renderer->DrawText("Дом ação", 32.f, {10, 100}, {300, 40}, {1, 1, 1, alpha}, TextAlign::Left,
                           TextVAlign::Middle, false);
        renderer->EndUi();
        Bitmap shot = renderer->CaptureScreen(w, h);
        int inside = 0, outside = 0, brightest = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                int v = shot.At(x, y).r;
                // The box is 40 high from y = 100; 5 pixels of slack above and below leave room
                // for glyph parts that pass its edges.
                bool inBox = x >= 10 && x < 310 && y >= 95 && y < 145;
                if (v > 128) (inBox ? inside : outside)++;
                brightest = std::max(brightest, v);
            }
        EXPECT_EQ(outside, 0);
        return std::pair{inside, brightest};
    };
    auto [opaquePixels, opaqueMax] = coverage(1.f);
    EXPECT_GT(opaquePixels, 200);
    EXPECT_GT(opaqueMax, 250);
    // White at alpha 0.5 over black gives 255 * 0.5, about 128, right at the counting threshold.
    // The pixel count therefore means nothing here, and only the brightest value is checked.
    auto [halfPixels, halfMax] = coverage(0.5f);
    EXPECT_NEAR(halfMax, 128, 4);
    (void)halfPixels;
    EXPECT_TRUE(renderer->TakeErrors().empty());
}

TEST_P(RendererGl, ScreenshotRoundTripsThroughPng) {
    renderer->ClearScreen({0, 0, 0, 1}, w, h);
    renderer->BeginUi(w, h);
    renderer->DrawQuad({0, 0}, {20, 10}, {1, 0, 0, 1});  // bottom-left marks orientation
    renderer->EndUi();
    Bitmap shot = renderer->CaptureScreen(w, h);
    Tests::TempFolder folder("brevmoor-shot");
    auto path = folder / "shot.png";
    std::string error;
    ASSERT_TRUE(SavePng(shot, path.string(), error)) << error;
    auto back = LoadImageFile(path.string(), error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->rgba, shot.rgba);
    // (5, 5) lies inside the 20 by 10 red quad and (5, h - 5) is its mirror near the top. A
    // picture flipped on its way to the file or back would swap the two.
    EXPECT_EQ(back->At(5, 5), glm::u8vec4(255, 0, 0, 255));
    EXPECT_EQ(back->At(5, h - 5), glm::u8vec4(0, 0, 0, 255));
    std::filesystem::remove(path);
}

TEST_P(RendererGl, UnreadableTextureFallsBackToPlainColourAndReportsOnce) {
    SceneLook look;
    look.ambient = glm::vec3(1.f);
    DrawItem item = Box({0, 0, 3}, {0, 1, 0, 1});
    item.texture = "/nonexistent/brick.png";
    renderer->RenderView(View(), {item}, {}, look, w, h);
    // Drawn a second time on purpose: a renderer that tried the file again on every draw would
    // report two errors.
    renderer->RenderView(View(), {item}, {}, look, w, h);
    EXPECT_GT(Centre().g, 250);
    std::vector<std::string> errors = renderer->TakeErrors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("/nonexistent/brick.png"), std::string::npos);
}

TEST_P(RendererGl, StreakFieldIsOneDrawWithEachStreakWhereItsScatterPutsIt) {
    // One big streak in a flat box 3 m ahead: the shader must put it where StreakScatter and the
    // offset say, and nowhere else, in one draw call for the field.
    SceneLook look;
    look.ambient = glm::vec3(1.f);
    const glm::mat4 proj = ProjectionMatrix(View(), float(w) / float(h));
    for (float shift : {0.f, 0.6f}) {
        StreakDraw field;
        field.model = glm::translate(glm::mat4(1.f), {0, 0, 3});
        field.shape = glm::mat3(0.25f);
        field.span = {2.f, 1.6f, 1e-4f};
        field.offset = {shift, 0.f, 0.f};
        field.seed = 7;
        field.count = 1;
        field.color = {1, 0, 0, 1};
        renderer->TakeDrawCalls();
        renderer->RenderView(View(), {}, {field}, {}, look, w, h);
        EXPECT_EQ(renderer->TakeDrawCalls(), 1);
        glm::vec3 start = StreakScatter(0, 7) * field.span;
        glm::vec3 p = start + field.offset;
        p = p - field.span * glm::floor(p / field.span) - 0.5f * field.span;
        auto pixelOf = [&](glm::vec3 local) {
            glm::vec4 clip = proj * glm::vec4(local + glm::vec3(0, 0, 3), 1.f);
            glm::vec2 ndc = glm::vec2(clip) / clip.w;
            return glm::ivec2((ndc * 0.5f + 0.5f) * glm::vec2(w, h));
        };
        Bitmap shot = renderer->CaptureScreen(w, h);
        glm::ivec2 at = pixelOf(p);
        EXPECT_GT(shot.At(at.x, at.y).r, 200) << "shift " << shift;
        // Its mirror image across the box's centre is empty (the streak is far from the centre).
        if (glm::length(glm::vec2(p)) > 0.5f) {
            glm::ivec2 away = pixelOf(-p);
            EXPECT_LT(shot.At(away.x, away.y).r, 20) << "shift " << shift;
        }
    }
}

TEST_P(RendererGl, UnchangedViewIsNotDrawnAgainAtALowerRenderScale) {
    renderer->SetSceneScale(0.5f);
    SceneLook look;
    LightItem lamp;
    lamp.position = {0, 0, 1};
    lamp.intensity = 0.3f;
    auto frame = [&](const LightItem& light, const LightItem* second = nullptr) {
        renderer->RenderView(View(), {Box({0, 0, 3}, {1, 1, 1, 1})}, {light}, look, w, h);
        if (second) renderer->RenderView(View(), {Box({0, 0, 3}, {1, 1, 1, 1})}, {*second}, look, w, h);
        renderer->PresentScene(w, h);
        return Centre();
    };
    const glm::u8vec4 first = frame(lamp);
    renderer->TakeReusedViews();
    renderer->TakeDrawCalls();
    EXPECT_EQ(frame(lamp), first);
    EXPECT_EQ(renderer->TakeReusedViews(), 1);
    EXPECT_EQ(renderer->TakeDrawCalls(), 1) << "the stretch alone";
    // Anything different is drawn: a brighter lamp here.
    LightItem brighter = lamp;
    brighter.intensity = 0.6f;
    EXPECT_GT(frame(brighter).r, first.r + 10);
    EXPECT_EQ(renderer->TakeReusedViews(), 0);
    // Two views of the screen in each frame: the picture holds the second, so both are drawn.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(frame(lamp, &brighter), frame(brighter));
    EXPECT_EQ(renderer->TakeReusedViews(), 3) << "only each frame's repeat of the second";
}

// The generator's names follow the parameter: false runs as Gl33 and true as Gles30.
INSTANTIATE_TEST_SUITE_P(Contexts, RendererGl, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Gles30" : "Gl33"; });

}  // namespace
}  // namespace Engine
