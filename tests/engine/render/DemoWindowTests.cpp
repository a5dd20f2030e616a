// The demo room through the whole window path: scene file, App, cameras, render texture, UI
// text, screenshot. Runs under xvfb-run (or SDL's offscreen driver), with GL 3.3 and GLES 3.0.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "engine/app/App.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/files/AssetFolder.h"
#include "engine/input/Screen.h"
#include "engine/render/Bitmap.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/backend/RenderSystem.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/UiCamera.h"
#include "engine/ui/UiRect.h"
#include "tests/Platform.h"
#include "tests/TestPaths.h"
#include "tests/engine/render/TestAssets.h"

namespace Engine {
namespace {

// Mean colour of a square around a pixel, with channels in 0..255 and alpha dropped. The side is 2
// * radius + 1, so radius 3 averages 49 pixels. The square is not clipped here, so the caller must
// keep it inside the image.
glm::vec3 Average(const Bitmap& img, glm::ivec2 at, int radius) {
    glm::vec3 sum(0.f);
    int n = 0;
    for (int y = at.y - radius; y <= at.y + radius; ++y)
        for (int x = at.x - radius; x <= at.x + radius; ++x, ++n)
            sum += glm::vec3(img.At(x, y));
    return sum / static_cast<float>(n);
}

// Counts near-white pixels in a box whose upper edges are excluded. The corners are truncated to
// whole pixels: 10.7 to 20.2 covers columns 10 to 19.
int BrightPixels(const Bitmap& img, glm::vec2 lo, glm::vec2 hi) {
    int n = 0;
    for (int y = static_cast<int>(lo.y); y < static_cast<int>(hi.y); ++y)
        for (int x = static_cast<int>(lo.x); x < static_cast<int>(hi.x); ++x) {
            glm::u8vec4 p = img.At(x, y);
            if (p.r > 180 && p.g > 170 && p.b > 150) ++n;
        }
    return n;
}

class DemoWindow : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        BREVMOOR_NEEDS_WINDOW();
        AssetFolder::SetRoot(TestAssets::Dir());
        ASSERT_TRUE(AssetFolder::Exists("scenes/Demo.json")) << "no demo scene in " << AssetFolder::Root();
        AppOptions o;
        o.width = 1280;
        o.height = 720;
        o.gles = GetParam();
        o.vsync = false;
        app = std::make_unique<App>(o);
        std::string error;
        ASSERT_TRUE(app->Init(world, error)) << error;
        scenes.SetSceneList({"scenes/Demo.json"});
        ASSERT_TRUE(scenes.LoadNow(0));
    }
    void TearDown() override { app.reset(); }

    // The request is made before the frame that fulfils it, so the file is read only after Frame
    // returns. A failed load is reported here and yields an empty bitmap, which the size checks in
    // the test then stop on.
    Bitmap Screenshot(const std::string& name) {
        auto path = shots / name;
        EXPECT_TRUE(app->renderSystem()->RequestScreenshot(path.string()));
        app->Frame();
        std::string error;
        auto img = LoadImageFile(path.string(), error);
        EXPECT_TRUE(img) << error;
        return img ? *img : Bitmap();
    }

    LogCapture log;
    World world;
    SceneManager scenes{world};
    std::unique_ptr<App> app;
    Tests::TempFolder shots{"brevmoor-demo-window"};
};

TEST_P(DemoWindow, ShowsTheLitCrateTheLabelAndTheSecurityPicture) {
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(app->Frame());
    const Bitmap shot = Screenshot(GetParam() ? "brevmoor-demo-gles.png" : "brevmoor-demo-gl.png");
    ASSERT_EQ(shot.width, Screen::width());
    ASSERT_EQ(shot.height, Screen::height());

    // The crate fills the middle of the view, lit warm by the flashlight and the lamp.
    Camera* main = Camera::Main();
    ASSERT_TRUE(main);
    // Samples 49 pixels at the centre. Red must clearly lead: 180, 90, 80 passes, as 1.8 * 90 is
    // 162 and 2 * 80 is 160, while a neutral grey of any brightness fails.
    glm::vec3 crate = Average(shot, {shot.width / 2, shot.height / 2}, 3);
    EXPECT_GT(crate.r, 90.f);
    EXPECT_GT(crate.r, 1.8f * crate.g);
    EXPECT_GT(crate.r, 2.f * crate.b);

    // Glyphs where the title label is, none in the same-sized stretch of dark wall below it.
    UiRect* title = world.FindByIdOrPath("title")->GetComponent<UiRect>();
    ASSERT_TRUE(title);
    // Starting with the bounds inside out lets the first corner set both of them; the loop then
    // grows them to the label's box in screen pixels.
    glm::vec2 lo(1e9f), hi(-1e9f);
    for (const Vec3& c : title->GetWorldCorners()) {
        glm::vec2 s(WorldToScreenPoint(nullptr, c));
        lo = glm::min(lo, s);
        hi = glm::max(hi, s);
    }
    EXPECT_GT(BrightPixels(shot, lo, hi), 1500);
    // Screen y grows upwards, so subtracting moves the box down by its own height plus a 10 pixel
    // gap. A label from y 600 to 660 is compared with the strip from 530 to 590.
    const glm::vec2 below{0.f, hi.y - lo.y + 10.f};
    EXPECT_LT(BrightPixels(shot, lo - below, hi - below), 20);

    // The monitor shows what the security camera rendered into its texture this frame.
    RenderTexture* cctv = RenderTexture::Find("cctv");
    ASSERT_TRUE(cctv);
    EXPECT_GT(cctv->renderCount(), 0u);
    // ReadFramebuffer is given only a rectangle, so the texture's framebuffer is bound for the
    // read and the default one is put back afterwards.
    glBindFramebuffer(GL_FRAMEBUFFER, cctv->framebuffer());
    Bitmap picture = ReadFramebuffer(0, 0, cctv->width(), cctv->height());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    SceneObject* screen = world.FindByIdOrPath("monitorScreen");
    ASSERT_TRUE(screen);
    int compared = 0;
    // The two points away from the centre catch a mirrored or shifted picture, which the centre
    // alone would not show.
    for (glm::vec2 uv : {glm::vec2(0.5f, 0.5f), glm::vec2(0.25f, 0.4f), glm::vec2(0.75f, 0.6f)}) {
        // The quad spans -0.5..0.5 and faces -z, so texture u runs along +x.
        Vec3 world = screen->transform().TransformPoint({uv.x - 0.5f, uv.y - 0.5f, 0.f});
        Vec3 s = main->WorldToScreenPoint(world);
        glm::vec3 onScreen = Average(shot, {static_cast<int>(s.x), static_cast<int>(s.y)}, 1);
        // The same uv scaled by the texture size gives the matching texel. 81 texels are averaged
        // here against 9 screen pixels, and each channel may differ by up to 30 of 255.
        glm::vec3 inTexture = Average(picture,
                                      {static_cast<int>(uv.x * static_cast<float>(picture.width)),
                                       static_cast<int>(uv.y * static_cast<float>(picture.height))},
                                      4);
        EXPECT_NEAR(onScreen.r, inTexture.r, 30.f) << uv.x << "," << uv.y;
        EXPECT_NEAR(onScreen.g, inTexture.g, 30.f);
        EXPECT_NEAR(onScreen.b, inTexture.b, 30.f);
        ++compared;
    }
    EXPECT_EQ(compared, 3);
    // Radius 60 averages a block of 121 by 121 pixels, so the texture must be at least that large
    // both ways.
    glm::vec3 pictureMean = Average(picture, {picture.width / 2, picture.height / 2}, 60);
    EXPECT_GT(pictureMean.r + pictureMean.g + pictureMean.b, 40.f);  // a lit room, not a black screen
    // The streamed message is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(log.Messages(LogLevel::Error).empty()) << log.Messages(LogLevel::Error).front();
}

// Runs the suite once per context kind, with the generated name showing which one failed.
INSTANTIATE_TEST_SUITE_P(Contexts, DemoWindow, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Gles30" : "Gl33"; });

}  // namespace
}  // namespace Engine
