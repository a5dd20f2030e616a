// The frame's layout pass lays out only what changed, and still agrees with the query path after
// any change: fields written directly, the screen, the canvas's scaler, holders' transforms, a
// transform moved by hand, and the hierarchy itself.
#include "UiFixture.h"
#include "engine/core/Transform.h"
#include "engine/scene/SceneFile.h"

namespace UiTest {
namespace {

// A menu as scene files build it: rects under the canvas, a nested rect, and a panel under a
// holder object that has no rect (as the loading screen is built).
constexpr const char* kMenu = R"({"objects": [
  {"name": "Canvas", "id": "canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "Title", "id": "title", "components": [
      {"type": "UiRect", "anchorMin": [0.5, 0.7], "anchorMax": [0.5, 0.7], "sizeDelta": [1200, 160]}]},
    {"name": "Button", "id": "button", "components": [
      {"type": "UiRect", "anchorMin": [0.5, 0.4], "anchorMax": [0.5, 0.4], "sizeDelta": [600, 140]}],
     "children": [{"name": "Label", "id": "label", "components": [
       {"type": "UiRect", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [-20, -20]}]}]},
    {"name": "Holder", "id": "holder", "position": [10, 20, 0], "children": [
      {"name": "Panel", "id": "panel", "components": [
        {"type": "UiRect", "anchorMin": [0, 0], "anchorMax": [1, 1]}],
       "children": [{"name": "Word", "id": "word", "components": [
         {"type": "UiRect", "anchorMin": [1, 0], "anchorMax": [1, 0], "pivot": [1, 0],
          "anchoredPosition": [-40, 40], "sizeDelta": [300, 80]}]}]}]}]}]})";

std::unique_ptr<World> MakeMenu() {
    Screen::SetSize(1280, 720);
    auto world = std::make_unique<World>();
    SceneLoadResult r = BuildSceneFromText(*world, kMenu, "Menu.json", "Menu", 0);
    EXPECT_TRUE(r.ok()) << (r.errors.empty() ? "" : r.errors[0].ToString());
    if (!r.ok()) return nullptr;
    world->SetActiveScene(*r.scene);
    world->ActivateScene(*r.scene);
    world->Step(1.f / 60.f);
    return world;
}

UiRect& RectOf(World& w, const char* id) {
    return *w.FindByIdOrPath(id)->GetComponent<UiRect>();
}
Transform& TransformOf(World& w, const char* id) {
    return w.FindByIdOrPath(id)->transform();
}

/// Every rect where the frame's pass left it, then where the query path puts it.
void ExpectPassAgreesWithQueries(World& w, const std::string& what) {
    for (UiRect* r : w.FindAll<UiRect>(Include::Inactive)) {
        Vec3 byPass = r->transform().position();
        UiRectArea area = r->laidOutArea();
        Vec3 byQuery = r->position();
        UiRectArea fresh = r->rect();
        const std::string& name = r->object().name();
        EXPECT_NEAR(byPass.x, byQuery.x, 1e-3f) << what << ": " << name;
        EXPECT_NEAR(byPass.y, byQuery.y, 1e-3f) << what << ": " << name;
        EXPECT_NEAR(area.size.x, fresh.size.x, 1e-3f) << what << ": " << name;
        EXPECT_NEAR(area.size.y, fresh.size.y, 1e-3f) << what << ": " << name;
        EXPECT_NEAR(area.min.x, fresh.min.x, 1e-3f) << what << ": " << name;
        EXPECT_NEAR(area.min.y, fresh.min.y, 1e-3f) << what << ": " << name;
    }
}

class LayoutPass : public ::testing::Test {
protected:
    void SetUp() override {
        world = MakeMenu();
        ASSERT_TRUE(world);
    }
    void Frame() { world->Step(1.f / 60.f); }
    const UiLayout& Layout() { return EventSystem::For(*world)->layout(); }

    std::unique_ptr<World> world;
};

TEST_F(LayoutPass, AtRestItPlacesNothingAndRemakesNothing) {
    ExpectPassAgreesWithQueries(*world, "first frame");
    long long placed = Layout().placements(), rebuilt = Layout().rebuilds();
    for (int i = 0; i < 10; ++i)
        Frame();
    EXPECT_EQ(Layout().placements(), placed);
    EXPECT_EQ(Layout().rebuilds(), rebuilt);
}

TEST_F(LayoutPass, AChangePlacesTheRectAndWhatLiesInItOnly) {
    long long before = Layout().placements();
    RectOf(*world, "button").SetSizeDelta({800, 200});
    Frame();
    EXPECT_EQ(Layout().placements() - before, 2) << "the button and its label";
    ExpectPassAgreesWithQueries(*world, "button resized");
    before = Layout().placements();
    RectOf(*world, "label").SetAnchoredPosition({5, 0});
    Frame();
    EXPECT_EQ(Layout().placements() - before, 1);
    ExpectPassAgreesWithQueries(*world, "label moved");
}

struct Change {
    const char* what;
    void (*apply)(World& w);
};
const Change kChanges[] = {
    {"anchors",
     [](World& w) {
         RectOf(w, "title").SetAnchors({0.1f, 0.1f}, {0.9f, 0.2f});
     }},
    {"pivot",
     [](World& w) {
         RectOf(w, "word").SetPivot({0.f, 1.f});
     }},
    {"stretched parent",
     [](World& w) {
         RectOf(w, "panel").SetAnchorMax({0.5f, 0.5f});
     }},
    {"screen resized", [](World&) { Screen::SetSize(1920, 1200); }},
    {"reference resolution",
     [](World& w) {
         w.FindFirst<Canvas>()->referenceResolution = {1280, 720};
     }},
    {"match width or height", [](World& w) { w.FindFirst<Canvas>()->matchWidthOrHeight = 1.f; }},
    {"holder moved",
     [](World& w) {
         TransformOf(w, "holder").SetLocalPosition({-50, 5, 0});
     }},
    {"holder scaled",
     [](World& w) {
         TransformOf(w, "holder").SetLocalScale({2, 2, 1});
     }},
    {"transform moved by hand",
     [](World& w) {
         TransformOf(w, "label").SetLocalPosition({999, 999, 0});
     }},
    {"rect reparented", [](World& w) { TransformOf(w, "word").SetParent(&TransformOf(w, "button"), false); }},
    {"rect reparented under the holder",
     [](World& w) { TransformOf(w, "title").SetParent(&TransformOf(w, "holder"), false); }},
    {"new rect",
     [](World& w) {
         auto* r = w.CreateObject("New", &TransformOf(w, "panel")).AddComponent<UiRect>();
         r->SetAnchors({1.f, 1.f}, {1.f, 1.f});
         r->SetSizeDelta({50, 50});
     }},
    {"new rect made inactive, then shown",
     [](World& w) {
         SceneObject& o = w.CreateObject("Hidden", &TransformOf(w, "button"));
         o.SetActive(false);
         o.AddComponent<UiRect>()->SetAnchoredPosition({30, 30});
         o.SetActive(true);
     }},
    {"screen resized under a hidden panel",
     [](World& w) {
         SceneObject& o = w.CreateObject("Hidden Panel", &TransformOf(w, "panel"));
         o.AddComponent<UiRect>()->SetAnchorMax({1.f, 1.f});
         o.SetActive(false);
         w.Step(1.f / 60.f);
         Screen::SetSize(1920, 1200);  // another shape: the canvas changes size
     }},
    {"hidden rect written directly, then shown",
     [](World& w) {
         SceneObject& o = w.CreateObject("Hidden Panel", &TransformOf(w, "panel"));
         auto* r = o.AddComponent<UiRect>();
         o.SetActive(false);
         w.Step(1.f / 60.f);
         r->SetAnchoredPosition({40, -20});
         w.Step(1.f / 60.f);
         o.SetActive(true);
     }},
    {"nested canvas on the holder", [](World& w) { w.FindByIdOrPath("holder")->AddComponent<Canvas>(); }},
    {"rect destroyed", [](World& w) { Destroy(*w.FindByIdOrPath("label")); }},
    {"rect component destroyed", [](World& w) { Destroy(RectOf(w, "panel")); }},
};

TEST(LayoutPassChanges, AgreeWithTheQueryPathAfterEveryKindOfChange) {
    for (const Change& c : kChanges) {
        std::unique_ptr<World> world = MakeMenu();
        ASSERT_TRUE(world);
        c.apply(*world);
        world->Step(1.f / 60.f);
        ExpectPassAgreesWithQueries(*world, c.what);
        world->Step(1.f / 60.f);  // and once more at rest
        ExpectPassAgreesWithQueries(*world, std::string(c.what) + ", a frame later");
    }
    Screen::SetSize(1280, 720);
}

// At rest the pass looks at no rect at all; each kind of change is seen by the next pass, and then
// the pass rests again.
TEST(LayoutPassChanges, EachIsSeenOnceAndThenThePassLooksAtNothing) {
    for (const Change& c : kChanges) {
        std::unique_ptr<World> world = MakeMenu();
        ASSERT_TRUE(world);
        const UiLayout& layout = EventSystem::For(*world)->layout();
        world->Step(1.f / 60.f);
        long long walks = layout.walks();
        world->StepFrames(3);
        EXPECT_EQ(layout.walks(), walks) << c.what << ": at rest before";
        c.apply(*world);
        walks = layout.walks();
        world->Step(1.f / 60.f);
        EXPECT_GT(layout.walks(), walks) << c.what << ": not seen";
        world->Step(1.f / 60.f);  // what was destroyed is freed at the end of the frame before
        walks = layout.walks();
        world->StepFrames(3);
        EXPECT_EQ(layout.walks(), walks) << c.what << ": at rest after";
    }
    Screen::SetSize(1280, 720);
}

// A camera canvas follows its moving camera every frame without looking at its rects (they lie in
// the canvas's own space), and they stay where the query path puts them.
TEST(LayoutPassChanges, ACameraCanvasFollowsItsCameraWithoutLookingAtItsRects) {
    std::unique_ptr<World> world = MakeMenu();
    ASSERT_TRUE(world);
    SceneObject& camObject = world->CreateObject("UICamera");
    Component* cam = camObject.AddComponent<FakeCamera>();
    Canvas* canvas = world->FindFirst<Canvas>();
    canvas->renderMode = CanvasRenderMode::Camera;
    canvas->SetCamera(cam);
    world->StepFrames(2);
    const UiLayout& layout = EventSystem::For(*world)->layout();
    const long long walks = layout.walks();
    for (int i = 1; i <= 5; ++i) {
        camObject.transform().SetLocalPosition({float(i), 0.f, 0.f});
        world->Step(1.f / 60.f);
        EXPECT_NEAR(canvas->transform().position().x, float(i), 1e-3f);
    }
    EXPECT_EQ(layout.walks(), walks);
    ExpectPassAgreesWithQueries(*world, "camera moved");
}

// What the hierarchy check guards: a rect gone between two passes is never reached again, even
// one that told nobody (its object was never active, so it had no hooks to run).
TEST_F(LayoutPass, ARectDestroyedWithoutHooksIsDroppedBeforeItIsFreed) {
    SceneObject& hidden = world->CreateObject("Hidden", &TransformOf(*world, "button"));
    hidden.SetActive(false);
    UiRect* r = hidden.AddComponent<UiRect>();
    r->SetAnchoredPosition({1, 2});
    Frame();  // the pass takes it in: the button has a child more
    EXPECT_NEAR(r->transform().localPosition().x, 1.f, 1e-4f);
    Destroy(*r);
    Frame();  // freed at the end of this frame
    Frame();
    ExpectPassAgreesWithQueries(*world, "after the silent destroy");
}

}  // namespace
}  // namespace UiTest
