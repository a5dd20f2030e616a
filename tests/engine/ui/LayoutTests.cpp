#include <cmath>

#include "UiFixture.h"
#include "engine/core/Reflect.h"
#include "engine/scene/SceneFile.h"

namespace UiTest {

/// A camera to the UI (the default view provider: 60 degrees, full screen), for scene files.
class UiTestCamera : public Component {
public:
    static void Describe(ClassBuilder<UiTestCamera>&) {}
};

/// Does what a virtual joystick does with a press: the local point in its own rect.
class StickProbe : public Component, public PointerHandler {
public:
    std::vector<Vec2> presses;
    void onPointerPress(const PointerEventData& e) override {
        auto* rect = object().GetComponent<UiRect>();
        Vec2 local{0.f};
        if (ScreenPointToLocalPointInRectangle(*rect, e.position, rect->canvas()->worldCamera(), local))
            presses.push_back(local);
    }
    void onPointerDrag(const PointerEventData&) override {}
    void onPointerRelease(const PointerEventData&) override {}
    static void Describe(ClassBuilder<StickProbe>&) {}
};

namespace {

constexpr float kEps = 1e-3f;

void ExpectNear(Vec2 a, Vec2 b, float eps = kEps) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
}

using LayoutTest = UiFixture;

TEST_F(LayoutTest, ScalerMatchesTheReferenceResolution) {
    struct Case {
        int w, h;
        float match, scale;
    };
    const Case cases[] = {{1920, 1080, 0.5f, 1.f},
                          {1280, 720, 0.5f, 2.f / 3.f},
                          {3840, 1080, 0.f, 2.f},
                          {3840, 1080, 1.f, 1.f},
                          {3840, 1080, 0.5f, std::sqrt(2.f)}};
    for (const Case& c : cases) {
        Screen::SetSize(c.w, c.h);
        canvas->matchWidthOrHeight = c.match;
        EXPECT_NEAR(canvas->scaleFactor(), c.scale, 1e-5f) << c.w << "x" << c.h << " match " << c.match;
        EXPECT_NEAR(canvas->size().x * c.scale, static_cast<float>(c.w), 1e-2f);
    }
}

// The arithmetic a virtual joystick does: screen point -> local point of the stick's background,
// relative to its pivot, under a canvas scaled 2/3 (canvas units are 1.5 screen pixels).
TEST_F(LayoutTest, ScreenPointToLocalPointIsRelativeToThePivotInCanvasUnits) {
    struct Case {
        Vec2 pivot, screen, local;
    };
    // Background anchored bottom-left at canvas (300, 300), 200x200: its pivot sits at screen (200, 200).
    const Case cases[] = {
        {{0.5f, 0.5f}, {200, 200}, {0, 0}},
        {{0.5f, 0.5f}, {240, 170}, {60, -45}},
        {{0.f, 0.f}, {240, 260}, {60, 90}},
        {{1.f, 1.f}, {100, 200}, {-150, 0}},
    };
    for (const Case& c : cases) {
        UiRect* bg = MakeRect("bg", {0, 0}, {0, 0}, c.pivot, {300, 300}, {200, 200});
        Vec2 local;
        ASSERT_TRUE(ScreenPointToLocalPointInRectangle(*bg, c.screen, nullptr, local));
        ExpectNear(local, c.local);
        world.Destroy(bg->object());
    }
}

TEST_F(LayoutTest, CameraCanvasGivesTheSameLocalPointsAsOverlay) {
    SceneObject& camObject = world.CreateObject("UICamera");
    camObject.transform().SetPosition({5, 2, -30});
    camObject.transform().SetEulerAngles({10, 30, 0});
    auto* cam = camObject.AddComponent<FakeCamera>();
    UiRect* bg = MakeRect("bg", {0, 0}, {0, 0}, {0.5f, 0.5f}, {300, 300}, {200, 200});
    Vec2 overlay;
    ASSERT_TRUE(ScreenPointToLocalPointInRectangle(*bg, {240, 170}, nullptr, overlay));

    canvas->renderMode = CanvasRenderMode::Camera;
    canvas->SetCamera(cam);
    ASSERT_EQ(canvas->worldCamera(), cam);
    Vec2 viaCamera;
    ASSERT_TRUE(ScreenPointToLocalPointInRectangle(*bg, {240, 170}, canvas->worldCamera(), viaCamera));
    ExpectNear(viaCamera, overlay, 1e-2f);
    // And the pivot's world position projects back to where the overlay puts it.
    Vec3 screen = WorldToScreenPoint(cam, bg->position());
    ExpectNear(Vec2(screen), {200, 200}, 1e-2f);
    EXPECT_NEAR(screen.z, canvas->planeDistance, 1e-2f);
}

// The controls sit in a nested canvas of a camera-mode canvas: a stick in it converts screen
// points exactly as a twin placed straight under the root.
TEST_F(LayoutTest, ANestedCanvasTakesItsRootsRenderModeCameraAndScale) {
    SceneObject& camObject = world.CreateObject("UICamera");
    camObject.transform().SetPosition({5, 2, -30});
    camObject.transform().SetEulerAngles({10, 30, 0});
    auto* cam = camObject.AddComponent<FakeCamera>();
    canvas->renderMode = CanvasRenderMode::Camera;
    canvas->SetCamera(cam);
    UiRect* controls = MakeRect("Controls", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    auto* nested = controls->object().AddComponent<Canvas>();
    UiRect* stick =
        MakeRect("stick", {0, 0}, {0, 0}, {0.5f, 0.5f}, {300, 300}, {200, 200}, &controls->object());
    UiRect* twin = MakeRect("twin", {0, 0}, {0, 0}, {0.5f, 0.5f}, {300, 300}, {200, 200});

    EXPECT_FALSE(nested->isRootCanvas());
    EXPECT_EQ(&nested->rootCanvas(), canvas);
    EXPECT_EQ(nested->effectiveRenderMode(), CanvasRenderMode::Camera);
    ASSERT_EQ(stick->canvas(), nested);
    EXPECT_EQ(stick->canvas()->worldCamera(), cam);
    EXPECT_FLOAT_EQ(nested->scaleFactor(), canvas->scaleFactor());
    for (Vec2 screen : {Vec2{200, 200}, Vec2{240, 170}, Vec2{0, 0}, Vec2{1100, 650}}) {
        Vec2 inNested, underRoot;
        ASSERT_TRUE(
            ScreenPointToLocalPointInRectangle(*stick, screen, stick->canvas()->worldCamera(), inNested));
        ASSERT_TRUE(
            ScreenPointToLocalPointInRectangle(*twin, screen, twin->canvas()->worldCamera(), underRoot));
        ExpectNear(inNested, underRoot, 1e-2f);
    }
    // A nested canvas without a rect passes its parent's area on, as any holder object does.
    UiRect* half = MakeRect("Half", {0, 0}, {0.5f, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    SceneObject& bare = world.CreateObject("Bare", &half->transform());
    bare.AddComponent<Canvas>();
    UiRect* fill = MakeRect("Fill", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, &bare);
    ExpectNear(fill->rect().size, half->rect().size);
}

// The same through a scene file, the frame loop and a real press: the stick hears the local point
// an overlay canvas would give (canvas units of 1.5 pixels, pivot at screen (200, 200)).
TEST(NestedCanvasScene, AStickInANestedCanvasOfACameraCanvasGetsTheOverlayLocalPoint) {
    Input::Reset();
    Screen::SetSize(1280, 720);
    World world;
    SceneLoadResult r = BuildSceneFromText(world, R"({ "objects": [
      { "name": "UICamera", "id": "uicam", "position": [5, 2, -30], "rotation": [10, 30, 0],
        "components": [ { "type": "UiTestCamera" } ] },
      { "name": "Canvas", "components": [
          { "type": "Canvas", "renderMode": "camera", "camera": { "ref": "uicam", "type": "UiTestCamera" } } ],
        "children": [
          { "name": "Controls", "components": [
              { "type": "UiRect", "anchorMin": [0, 0], "anchorMax": [1, 1] }, { "type": "Canvas" } ],
            "children": [
              { "name": "Stick", "components": [
                  { "type": "UiRect", "anchorMin": [0, 0], "anchorMax": [0, 0], "anchoredPosition": [300, 300],
                    "sizeDelta": [200, 200] },
                  { "type": "Image" }, { "type": "StickProbe" } ] } ] } ] } ] })",
                                           "scenes/Controls.json", "Controls", 0);
    ASSERT_TRUE(r.ok()) << (r.errors.empty() ? "" : r.errors[0].path + ": " + r.errors[0].message);
    world.SetActiveScene(*r.scene);
    world.ActivateScene(*r.scene);
    world.Step(1.f / 60);
    auto* probe = world.FindFirst<StickProbe>();
    ASSERT_TRUE(probe);
    Input::InjectPointer(0, PointerPhase::Down, {240, 170});
    world.Step(1.f / 60);
    Input::InjectPointer(0, PointerPhase::Up, {240, 170});
    world.Step(1.f / 60);
    ASSERT_EQ(probe->presses.size(), 1u);
    ExpectNear(probe->presses[0], {60, -45}, 1e-2f);
    Input::Reset();
}

// ClampScreenPointToZone: the input zone's world corners, bottom-left and top-right, as screen points.
TEST_F(LayoutTest, WorldCornersOfAStretchedZoneGiveItsScreenRectangle) {
    UiRect* zone = MakeRect("zone", {0, 0}, {0.5f, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    auto corners = zone->GetWorldCorners();
    const Vec2 expected[4] = {{0, 0}, {0, 720}, {640, 720}, {640, 0}};
    for (int i = 0; i < 4; ++i)
        ExpectNear(Vec2(WorldToScreenPoint(nullptr, corners[i])), expected[i], 1e-2f);
    // A size delta grows the stretched rect on both sides around the pivot.
    zone->SetSizeDelta({-60, 0});
    corners = zone->GetWorldCorners();
    ExpectNear(Vec2(corners[0]), {20, 0}, 1e-2f);
    ExpectNear(Vec2(corners[2]), {620, 720}, 1e-2f);
}

TEST_F(LayoutTest, CornersFollowParentsPivotAndNesting) {
    // Top-right corner panel with pivot (1, 1), then a child centred in it.
    UiRect* panel = MakeRect("panel", {1, 1}, {1, 1}, {1, 1}, {-30, -30}, {300, 150});
    UiRect* child =
        MakeRect("child", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {60, 30}, &panel->object());
    Vec3 c[4];
    panel->GetWorldCorners(c);
    ExpectNear(Vec2(c[2]), {1260, 700}, 1e-2f);  // (1920-30, 1080-30) canvas units x 2/3
    ExpectNear(Vec2(c[0]), {1060, 600}, 1e-2f);
    child->GetWorldCorners(c);
    ExpectNear(Vec2(c[0]), {1140, 640}, 1e-2f);
    ExpectNear(Vec2(c[2]), {1180, 660}, 1e-2f);
}

// SetBackgroundToScreenPoint: the screen point's world point on the parent's plane becomes the
// background's position; the anchored position follows so layout keeps it there.
TEST_F(LayoutTest, SettingTheWorldPositionMovesTheAnchoredPosition) {
    UiRect* space = MakeRect("space", {0, 0}, {0.5f, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    UiRect* bg =
        MakeRect("bg", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 200}, &space->object());
    Vec3 world;
    ASSERT_TRUE(ScreenPointToWorldPointInRectangle(*space, {400, 300}, nullptr, world));
    bg->SetPosition(world);
    ExpectNear(Vec2(bg->position()), {400, 300});
    ExpectNear(bg->anchoredPosition(), {(400 - 320) * 1.5f, (300 - 360) * 1.5f});
    bg->ApplyLayout();
    ExpectNear(Vec2(bg->position()), {400, 300});
}

TEST_F(LayoutTest, ResizingTheScreenMovesAnchoredRectsAtTheNextQuery) {
    UiRect* corner = MakeRect("corner", {1, 0}, {1, 0}, {1, 0}, {0, 0}, {100, 100});
    ExpectNear(Vec2(corner->position()), {1280, 0});
    Screen::SetSize(1920, 1080);
    ExpectNear(Vec2(corner->position()), {1920, 0});
}

// A phone in landscape with its notch on the left: overlay canvases scale to and fill the safe
// area, so corner elements and hits stay clear of the insets; a canvas that ignores the safe area
// (a fade) still covers the whole screen, and camera canvases are left alone.
TEST_F(LayoutTest, OverlayCanvasesKeepToTheSafeAreaUnlessTheyIgnoreIt) {
    struct Restore {
        ~Restore() { Screen::SetSafeAreaInsets({}); }
    } restore;
    Screen::SetSize(2340, 1080);
    Screen::SetSafeAreaInsets({132, 0, 40, 63});
    const ScreenRect safe = Screen::safeArea();
    EXPECT_EQ(safe.x, 132.f);
    EXPECT_EQ(safe.y, 63.f);
    EXPECT_EQ(safe.width, 2340.f - 172.f);
    EXPECT_EQ(safe.height, 1080.f - 63.f);

    UiRect* topLeft = MakeRect("topLeft", {0, 1}, {0, 1}, {0, 1}, {0, 0}, {200, 100});
    UiRect* bottomRight = MakeRect("bottomRight", {1, 0}, {1, 0}, {1, 0}, {0, 0}, {200, 100});
    UiRect* fill = MakeRect("fill", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    fill->object().AddComponent<Image>();
    ExpectNear(Vec2(topLeft->GetWorldCorners()[1]), {132, 1080}, 1e-2f);
    ExpectNear(Vec2(bottomRight->GetWorldCorners()[3]), {2300, 63}, 1e-2f);
    EXPECT_NEAR(canvas->scaleFactor(),
                std::exp2(0.5f * (std::log2(safe.width / 1920.f) + std::log2(safe.height / 1080.f))), 1e-5f);
    EventSystem* es = EventSystem::For(world);
    EXPECT_EQ(es->Raycast({100, 500}).rect, nullptr) << "the notch takes no taps of this canvas";
    EXPECT_EQ(es->Raycast({140, 500}).rect, fill);

    canvas->ignoreSafeArea = true;
    ExpectNear(Vec2(topLeft->GetWorldCorners()[1]), {0, 1080}, 1e-2f);
    ExpectNear(Vec2(fill->GetWorldCorners()[2]), {2340, 1080}, 1e-2f);
    EXPECT_EQ(es->Raycast({100, 500}).rect, fill);

    // Insets wider than the screen leave a pixel, never a negative size.
    Screen::SetSafeAreaInsets({3000, 0, 0, -5});
    EXPECT_EQ(Screen::safeArea().width, 1.f);
    EXPECT_EQ(Screen::safeArea().x, 2339.f);
    EXPECT_EQ(Screen::safeAreaInsets().bottom, 0);
}

// A full-screen panel under an object that holds a script and no rect, as a loading screen is
// built: the panel still stretches over the canvas, and the hit test finds it.
TEST_F(LayoutTest, RectsLookThroughHolderObjectsWithoutARect) {
    SceneObject& holder = world.CreateObject("LoadingScreen", &canvasObject->transform());
    holder.transform().SetLocalPosition({10, 20, 0});
    auto* panel = world.CreateObject("Panel", &holder.transform()).AddComponent<UiRect>();
    panel->SetAnchors({0, 0}, {1, 1});  // no size delta: fills its anchors
    panel->object().AddComponent<Image>();
    auto* word = world.CreateObject("Word", &panel->transform()).AddComponent<UiRect>();
    word->SetSizeDelta({300, 150});
    auto c = panel->GetWorldCorners();
    ExpectNear(Vec2(c[0]), {0, 0}, 1e-2f);
    ExpectNear(Vec2(c[2]), {1280, 720}, 1e-2f);
    ExpectNear(Vec2(word->position()), {640, 360}, 1e-2f);
    EventSystem* es = EventSystem::For(world);
    EXPECT_EQ(es->Raycast({5, 5}).rect, panel);
    es->UpdateLayout();  // the stage-7 pass agrees with the query path
    ExpectNear(Vec2(word->transform().position()), {640, 360}, 1e-2f);
}

}  // namespace
}  // namespace UiTest

namespace Tests {
/// The test classes above, for scene files (the program's REGISTER list names this).
void RegisterLayoutTestClasses() {
    Engine::Registry::Add<UiTest::UiTestCamera>();
    Engine::Registry::Add<UiTest::StickProbe>();
}
}  // namespace Tests
