// UI drawing in a real window: a dropdown shows its caption, and its open list lies over the
// rest of the canvas; canvases stack on screen as the hit test stacks them.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/app/App.h"
#include "engine/core/World.h"
#include "engine/files/AssetFolder.h"
#include "engine/input/Screen.h"
#include "engine/render/Bitmap.h"
#include "engine/render/backend/RenderSystem.h"
#include "engine/scene/SceneFile.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UiRect.h"
#include "tests/Platform.h"
#include "tests/engine/render/TestAssets.h"

namespace Engine {
namespace {

// Runs the whole app on small UI scenes, takes screenshots and looks for the expected colours
// where the UI says its parts are. Each test starts the App on a World, builds and activates its
// scene, then requests a shot, runs one frame to produce it and loads the file. The dropdown test
// compares the closed and open list row by row, while the canvas test also casts a ray at the
// sampled point, so that drawing and hit testing are held to the same order.
constexpr const char* kMenu = R"({ "objects": [
  { "name": "Canvas", "components": [ { "type": "Canvas" } ], "children": [
    { "name": "Languages", "id": "languages", "components": [
      { "type": "UiRect", "anchorMin": [0.5, 0.8], "anchorMax": [0.5, 0.8], "sizeDelta": [600, 100] },
      { "type": "Image", "color": [0.1, 0.1, 0.15, 1] },
      { "type": "Dropdown", "options": ["English", "Русский", "Português"] } ] },
    { "name": "Below", "components": [
      { "type": "UiRect", "anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5], "sizeDelta": [800, 400] },
      { "type": "Image", "color": [0.3, 0, 0, 1] } ] } ] } ] })";

// Counts pixels high in both red and green, which picks out light text. The panels of the menu
// scene stay out: their strongest channel is 0.3, about 77 of 255. The upper bounds are exclusive.
int BrightPixels(const Bitmap& img, Vec2 lo, Vec2 hi) {
    int n = 0;
    for (int y = static_cast<int>(lo.y); y < static_cast<int>(hi.y); ++y)
        for (int x = static_cast<int>(lo.x); x < static_cast<int>(hi.x); ++x)
            if (img.At(x, y).r > 170 && img.At(x, y).g > 170) ++n;
    return n;
}

TEST(UiPainter, DropdownShowsItsCaptionAndItsOpenListOnTop) {
    BREVMOOR_NEEDS_WINDOW();
    AssetFolder::SetRoot(TestAssets::Dir());
    World world;
    AppOptions o;
    o.vsync = false;
    App app(o);
    std::string error;
    ASSERT_TRUE(app.Init(world, error)) << error;
    auto built = BuildSceneFromText(world, kMenu, "menu.json", "Menu", 0);
    ASSERT_TRUE(built.ok());
    world.SetActiveScene(*built.scene);
    world.ActivateScene(*built.scene);
    auto* dropdown = world.FindFirst<Dropdown>();
    ASSERT_TRUE(dropdown);

    Tests::TempFolder shots("brevmoor-ui-painter");
    auto shoot = [&](const char* name) {
        auto path = (shots / name).string();
        EXPECT_TRUE(app.renderSystem()->RequestScreenshot(path));
        app.Frame();
        auto img = LoadImageFile(path, error);
        EXPECT_TRUE(img) << error;
        return img ? *img : Bitmap();
    };
    auto rowOnScreen = [&](int row, Vec2& lo, Vec2& hi) {
        Vec3 corners[4];
        ASSERT_TRUE(row < 0 ? (dropdown->object().GetComponent<UiRect>()->GetWorldCorners(corners), true)
                            : dropdown->GetOptionWorldCorners(row, corners));
        lo = Vec2(corners[0]);
        hi = Vec2(corners[2]);
    };

    app.Frame();
    Bitmap closed = shoot("brevmoor-dropdown-closed.png");
    Vec2 lo, hi;
    rowOnScreen(-1, lo, hi);
    EXPECT_GT(BrightPixels(closed, lo, hi), 100) << "the caption is drawn";
    rowOnScreen(1, lo, hi);
    EXPECT_LT(BrightPixels(closed, lo, hi), 5) << "a closed list draws no rows";

    dropdown->Show();
    Bitmap open = shoot("brevmoor-dropdown-open.png");
    for (int row = 0; row < 3; ++row) {
        rowOnScreen(row, lo, hi);
        EXPECT_GT(BrightPixels(open, lo, hi), 100) << "row " << row << " has its label";
    }
}

// Two full-screen canvases of one sort order, red first in the hierarchy and green second. Which
// one covers the screen follows the hierarchy and the scene, never the order they were switched on,
// and the tap goes to the one that is seen.
TEST(UiPainter, CanvasesOfOneSortOrderDrawInTheOrderTheHitTestUses) {
    BREVMOOR_NEEDS_WINDOW();
    AssetFolder::SetRoot(TestAssets::Dir());
    World world;
    AppOptions o;
    o.vsync = false;
    App app(o);
    std::string error;
    ASSERT_TRUE(app.Init(world, error)) << error;
    auto built = BuildSceneFromText(world, R"({ "objects": [
      { "name": "Red", "components": [ { "type": "Canvas" } ], "children": [ { "name": "RedPanel",
          "components": [ { "type": "UiRect", "anchorMin": [0, 0], "anchorMax": [1, 1] },
                          { "type": "Image", "color": [1, 0, 0, 1] } ] } ] },
      { "name": "Green", "components": [ { "type": "Canvas" } ], "children": [ { "name": "GreenPanel",
          "components": [ { "type": "UiRect", "anchorMin": [0, 0], "anchorMax": [1, 1] },
                          { "type": "Image", "color": [0, 1, 0, 1] } ] } ] } ] })",
                                    "stack.json", "Stack", 0);
    ASSERT_TRUE(built.ok());
    world.SetActiveScene(*built.scene);
    world.ActivateScene(*built.scene);
    SceneObject* red = world.FindObject("Red");
    ASSERT_TRUE(red);
    red->GetComponent<Canvas>()->SetEnabled(false);
    red->GetComponent<Canvas>()->SetEnabled(true);  // switched on last

    const Vec2 centre{Screen::width() * 0.5f, Screen::height() * 0.5f};
    Tests::TempFolder shots("brevmoor-ui-painter");
    auto seenAndTapped = [&](const char* file) {
        auto path = (shots / file).string();
        EXPECT_TRUE(app.renderSystem()->RequestScreenshot(path));
        app.Frame();
        auto img = LoadImageFile(path, error);
        EXPECT_TRUE(img) << error;
        auto px = img ? img->At(static_cast<int>(centre.x), static_cast<int>(centre.y)) : glm::u8vec4(0);
        std::string seen = px.r > 200 && px.g < 50   ? "RedPanel"
                           : px.g > 200 && px.r < 50 ? "GreenPanel"
                                                     : "?";
        UiHit hit = EventSystem::For(world)->Raycast(centre);
        return seen + " " + (hit.rect ? hit.rect->object().name() : std::string("nothing"));
    };
    EXPECT_EQ(seenAndTapped("brevmoor-stack-scene.png"), "GreenPanel GreenPanel");
    world.MakePersistent(*red);  // the persistent scene comes last in search order
    EXPECT_EQ(seenAndTapped("brevmoor-stack-persistent.png"), "RedPanel RedPanel");
}

}  // namespace
}  // namespace Engine
