#include "UiFixture.h"
#include "engine/ui/Button.h"
#include "engine/ui/TextLabel.h"

namespace UiTest {
namespace {

using ::testing::ElementsAre;
using EventSystemTest = UiFixture;

// Canvas units are 1.5 screen pixels: an element at canvas (300, 300) is at screen (200, 200).
Vec2 Screen(Vec2 canvasPoint) {
    return canvasPoint * (2.f / 3.f);
}

TEST_F(EventSystemTest, TheWorldKeepsItsEventSystemFromTheFirstCanvasOn) {
    EventSystem* es = EventSystem::For(world);
    ASSERT_NE(es, nullptr);
    MakeTarget("target", {300, 300}, {200, 200});
    canvas->SetEnabled(false);
    EXPECT_EQ(EventSystem::For(world), es);
    EXPECT_FALSE(es->Raycast(Screen({300, 300})).rect);  // a disabled canvas takes no hits
    canvas->SetEnabled(true);
    EXPECT_TRUE(es->Raycast(Screen({300, 300})).rect);
}

TEST_F(EventSystemTest, HitsComeFromTheTopByHierarchyThenCanvasSortOrder) {
    PointerRecorder* below = MakeTarget("below", {300, 300}, {200, 200});
    PointerRecorder* above = MakeTarget("above", {300, 300}, {100, 100});
    EventSystem* es = EventSystem::For(world);
    EXPECT_EQ(&es->Raycast(Screen({300, 300})).rect->object(), &above->object());
    EXPECT_EQ(&es->Raycast(Screen({380, 300})).rect->object(), &below->object());
    EXPECT_EQ(es->Raycast(Screen({500, 300})).rect, nullptr);

    // An earlier canvas with a higher sort order covers a later one.
    SceneObject& topObject = world.CreateObject("Top");
    auto* top = topObject.AddComponent<Canvas>();
    PointerRecorder* popup = MakeTarget("popup", {300, 300}, {50, 50}, &topObject);
    EXPECT_EQ(&es->Raycast(Screen({300, 300})).rect->object(), &popup->object());
    top->sortOrder = -1;
    EXPECT_EQ(&es->Raycast(Screen({300, 300})).rect->object(), &above->object());
    EXPECT_EQ(es->RaycastAll(Screen({300, 300})).size(), 3u);
}

// Root canvases of one sort order stack in scene search order (the persistent scene's last, so on
// top), however they were switched on; the drawing order is the same list.
TEST_F(EventSystemTest, CanvasesOfOneSortOrderStackInSearchOrderWhateverTheirEnableOrder) {
    PointerRecorder* first = MakeTarget("first", {300, 300}, {200, 200});
    SceneObject& secondObject = world.CreateObject("Second");
    auto* second = secondObject.AddComponent<Canvas>();
    PointerRecorder* inSecond = MakeTarget("inSecond", {300, 300}, {200, 200}, &secondObject);
    EventSystem* es = EventSystem::For(world);
    auto top = [&] { return &es->Raycast(Screen({300, 300})).rect->object(); };
    auto drawn = [&] {
        std::vector<Canvas*> roots{second, canvas};
        Canvas::SortForDrawing(roots);
        return roots;
    };
    EXPECT_EQ(top(), &inSecond->object());
    canvas->SetEnabled(false);
    canvas->SetEnabled(true);  // switched on last, still first in the hierarchy
    EXPECT_EQ(top(), &inSecond->object());
    EXPECT_EQ(drawn(), (std::vector<Canvas*>{canvas, second}));

    world.MakePersistent(*canvasObject);
    EXPECT_EQ(top(), &first->object());
    EXPECT_EQ(drawn(), (std::vector<Canvas*>{second, canvas}));
    second->sortOrder = 1;  // the sort order comes before the scene
    EXPECT_EQ(top(), &inSecond->object());
    EXPECT_EQ(drawn(), (std::vector<Canvas*>{canvas, second}));
}

TEST_F(EventSystemTest, RaycastTargetOffAndInactiveObjectsLetPointersThrough) {
    PointerRecorder* below = MakeTarget("below", {300, 300}, {200, 200});
    PointerRecorder* above = MakeTarget("above", {300, 300}, {100, 100});
    EventSystem* es = EventSystem::For(world);
    above->object().GetComponent<Image>()->SetRaycastTarget(false);
    EXPECT_EQ(&es->Raycast(Screen({300, 300})).rect->object(), &below->object());
    above->object().GetComponent<Image>()->SetRaycastTarget(true);
    above->object().SetActive(false);
    EXPECT_EQ(&es->Raycast(Screen({300, 300})).rect->object(), &below->object());
    // Text labels show text and take no taps unless asked.
    UiRect* label = MakeRect("label", {0, 0}, {0, 0}, {0.5f, 0.5f}, {300, 300}, {400, 400});
    label->object().AddComponent<TextLabel>()->SetText("over everything");
    EXPECT_EQ(&es->Raycast(Screen({300, 300})).rect->object(), &below->object());
}

// The joystick's stick visuals sit in a group with blocksInput off, over its own input zone.
TEST_F(EventSystemTest, FadeGroupWithBlocksInputOffHidesItsChildrenFromHits) {
    PointerRecorder* zone = MakeTarget("zone", {400, 400}, {800, 800});
    UiRect* stick = MakeRect("stick", {0, 0}, {0, 0}, {0.5f, 0.5f}, {400, 400}, {200, 200});
    auto* group = stick->object().AddComponent<FadeGroup>();
    stick->object().AddComponent<Image>();
    PointerRecorder* knob = MakeTarget("knob", {0, 0}, {80, 80}, &stick->object());
    knob->object().GetComponent<UiRect>()->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    EventSystem* es = EventSystem::For(world);

    EXPECT_EQ(&es->Raycast(Screen({400, 400})).rect->object(), &knob->object());
    group->SetBlocksInput(false);
    EXPECT_EQ(&es->Raycast(Screen({400, 400})).rect->object(), &zone->object());
    EXPECT_EQ(&es->Raycast(Screen({450, 450})).rect->object(), &zone->object());

    // Through the real input path, the press reaches the zone and nothing under the group.
    Input::InjectPointer(0, PointerPhase::Down, Screen({400, 400}));
    Frame();
    EXPECT_THAT(Journal(), ElementsAre("zone.press(0)"));
    // A group switched off by its enabled flag no longer hides anything.
    group->SetEnabled(false);
    EXPECT_EQ(&es->Raycast(Screen({400, 400})).rect->object(), &knob->object());
}

TEST_F(EventSystemTest, AlphaMultipliesDownTheHierarchy) {
    UiRect* outer = MakeRect("outer", {0, 0}, {0, 0}, {0.5f, 0.5f}, {0, 0}, {10, 10});
    UiRect* inner = MakeRect("inner", {0, 0}, {0, 0}, {0.5f, 0.5f}, {0, 0}, {10, 10}, &outer->object());
    outer->object().AddComponent<FadeGroup>()->SetAlpha(0.5f);
    inner->object().AddComponent<FadeGroup>()->SetAlpha(0.5f);
    auto* image = inner->object().AddComponent<Image>();
    image->SetAlpha(0.8f);
    EXPECT_FLOAT_EQ(image->EffectiveAlpha(), 0.2f);
    outer->object().GetComponent<FadeGroup>()->SetAlpha(3.f);  // clamped to 1
    EXPECT_FLOAT_EQ(image->EffectiveAlpha(), 0.4f);
}

// Two fingers: the first presses the stick and drags across the look area, the second presses
// the look area. Each element hears only its own finger, wherever the finger goes.
TEST_F(EventSystemTest, DragsAndReleaseStayWithTheElementThatTookThePress) {
    PointerRecorder* stick = MakeTarget("stick", {400, 500}, {800, 1000});
    MakeTarget("look", {1400, 500}, {800, 1000});
    Input::InjectPointer(0, PointerPhase::Down, Screen({400, 500}));
    Frame();
    Input::InjectPointer(1, PointerPhase::Down, Screen({1400, 500}));
    Input::InjectPointer(0, PointerPhase::Move, Screen({1500, 500}));  // over the look area now
    Frame();
    Input::InjectPointer(1, PointerPhase::Move, Screen({1450, 520}));
    Input::InjectPointer(0, PointerPhase::Up, Screen({1500, 600}));
    Frame();
    Input::InjectPointer(1, PointerPhase::Up, Screen({100, 100}));  // released over the stick
    Frame();
    EXPECT_THAT(Journal(), ElementsAre("stick.press(0)", "look.press(1)", "stick.drag(0)", "look.drag(1)",
                                       "stick.release(0)", "look.release(1)"));
    EXPECT_NEAR(stick->last.x, Screen({1500, 600}).x, 1e-3f);
}

TEST_F(EventSystemTest, EachKindGoesToTheFirstHandlerUpTheHierarchy) {
    PointerRecorder* panel = MakeTarget("panel", {400, 400}, {800, 800});
    UiRect* icon =
        MakeRect("icon", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 100}, &panel->object());
    icon->object().AddComponent<Image>();
    auto* button = icon->object().AddComponent<Button>();
    int clicks = 0;
    button->AddListener([&] { ++clicks; });
    // The button takes press and release itself; drags, which it does not handle, go up to the panel.
    Input::InjectPointer(0, PointerPhase::Down, Screen({400, 400}));
    Input::InjectPointer(0, PointerPhase::Move, Screen({410, 400}));
    Input::InjectPointer(0, PointerPhase::Up, Screen({410, 400}));
    Frame();
    EXPECT_THAT(Journal(), ElementsAre("panel.drag(0)"));
    EXPECT_EQ(clicks, 1);
    // A disabled handler is skipped.
    panel->SetEnabled(false);
    Input::InjectPointer(0, PointerPhase::Down, Screen({100, 100}));
    Input::InjectPointer(0, PointerPhase::Up, Screen({100, 100}));
    Frame();
    EXPECT_EQ(Journal().size(), 1u);
}

TEST_F(EventSystemTest, AHandlerMayDestroyItsObjectOrTheCanvasMidDispatch) {
    PointerRecorder* a = MakeTarget("a", {300, 300}, {200, 200});
    PointerRecorder* b = MakeTarget("b", {900, 300}, {200, 200});
    SceneObject* aObject = &a->object();
    struct Destroyer : Component, PointerPressHandler {
        SceneObject* victim = nullptr;
        void onPointerPress(const PointerEventData&) override { world().Destroy(*victim); }
    };
    a->SetEnabled(false);
    aObject->AddComponent<Destroyer>()->victim = canvasObject;
    Input::InjectPointer(0, PointerPhase::Down, Screen({300, 300}));
    Input::InjectPointer(0, PointerPhase::Move, Screen({310, 300}));
    Input::InjectPointer(1, PointerPhase::Down, Screen({900, 300}));
    Frame();
    EXPECT_TRUE(Journal().empty());
    EXPECT_FALSE(EventSystem::For(world)->Raycast(Screen({900, 300})).rect);
    (void)b;
    Frame();  // nothing left to dispatch to, and nothing dangling
}

struct CanvasDestroyer : Component, PointerPressHandler {
    void onPointerPress(const PointerEventData&) override {
        world().Destroy(transform().parent()->parent()->object());
    }
};

// An event sent by hand, outside the frame, that destroys the last canvas leaves the World's event
// system whole, and the event system goes with its World.
TEST(EventSystemLifetimeTest, LastCanvasDestroyedByADirectDispatch) {
    Screen::SetSize(1280, 720);
    {
        World world;
        SceneObject& root = world.CreateObject("Canvas");
        root.AddComponent<Canvas>();
        SceneObject& panel = world.CreateObject("panel", &root.transform());
        panel.AddComponent<UiRect>();
        SceneObject& button = world.CreateObject("button", &panel.transform());
        button.AddComponent<UiRect>()->SetSizeDelta({2000, 2000});
        button.AddComponent<Image>();
        button.AddComponent<CanvasDestroyer>();
        EventSystem::For(world)->Dispatch({0, PointerPhase::Down, {640, 360}});
        ASSERT_NE(EventSystem::For(world), nullptr);
        EXPECT_FALSE(EventSystem::For(world)->Raycast({640, 360}).rect);
        EventSystem::For(world)->Dispatch({0, PointerPhase::Up, {640, 360}});
        world.Step(1.f / 60);
    }
    World next;  // often at the same address: must not find the old one
    EXPECT_EQ(EventSystem::For(next), nullptr);
}

}  // namespace
}  // namespace UiTest
