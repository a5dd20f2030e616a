#include "UiFixture.h"
#include "engine/core/Reflect.h"
#include "engine/ui/Button.h"
#include "engine/ui/Dropdown.h"

namespace UiTest {

/// A target for scene-wired calls.
class CallTarget : public Component {
public:
    std::vector<std::string> calls;
    void Hit() { calls.push_back("Hit"); }
    void Chose(int v) { calls.push_back("Chose " + std::to_string(v)); }
    static void Describe(ClassBuilder<CallTarget>& c) {
        // A scene call finds its method by this string, so it must match the name used in the
        // onClick and onValueChanged entries below.
        c.Method("Hit", &CallTarget::Hit);
        c.Method("Chose", &CallTarget::Chose);
    }
};

}  // namespace UiTest

namespace UiTest {
namespace {

using WidgetTest = UiFixture;

// The 1920x1080 canvas is shown at 1280x720, so canvas (300, 300) becomes screen (200, 200).
Vec2 Screen(Vec2 canvasPoint) {
    return canvasPoint * (2.f / 3.f);
}

Button* MakeButton(UiRect* r) {
    r->object().AddComponent<Image>();
    return r->object().AddComponent<Button>();
}

// A click needs one pointer's press and release on the same button.
TEST_F(WidgetTest, ButtonClicksOnlyForPressAndReleaseOnIt) {
    struct Case {
        const char* name;
        Vec2 press, move, release;
        int clicks;
    };
    // The button covers x 200 to 400 and y 250 to 350, so the first point is its centre and the
    // second lies 300 units beyond its right edge.
    const Vec2 on{300, 300}, off{700, 300};
    const Case cases[] = {
        {"press and release on it", on, on, on, 1},
        {"released outside", on, on, off, 0},
        {"pressed outside, released on it", off, off, on, 0},
        {"dragged out and back", on, off, on, 1},
    };
    for (const Case& c : cases) {
        UiRect* r = MakeRect("button", {0, 0}, {0, 0}, {0.5f, 0.5f}, {300, 300}, {200, 100});
        Button* b = MakeButton(r);
        int clicks = 0;
        b->AddListener([&] { ++clicks; });
        // The press gets a frame of its own so that isPressed() can be read before the release.
        Input::InjectPointer(kMousePointerId, PointerPhase::Down, Screen(c.press));
        Frame();
        EXPECT_EQ(b->isPressed(), c.press == on) << c.name;
        Input::InjectPointer(kMousePointerId, PointerPhase::Move, Screen(c.move));
        Input::InjectPointer(kMousePointerId, PointerPhase::Up, Screen(c.release));
        Frame();
        EXPECT_EQ(clicks, c.clicks) << c.name;
        EXPECT_FALSE(b->isPressed());
        // The button goes before the next case puts another at the same place, where both would be
        // under the pointer.
        world.Destroy(r->object());
        Frame();
    }
}

TEST_F(WidgetTest, ButtonRunsCodeListenersThenSceneWiredCalls) {
    Button* b = MakeButton(MakeRect("button", {0, 0}, {0, 0}, {0.5f, 0.5f}, {300, 300}, {200, 100}));
    auto* target = world.CreateObject("target").AddComponent<CallTarget>();
    // The scene call is added before the listener, yet the listener must run first: the order
    // depends on the kind of call, not on when it was added.
    b->onClick.push_back({target, "Hit", {}});
    auto id = b->AddListener([&] { target->calls.push_back("code"); });
    Input::InjectClick(Screen({300, 300}));
    Frame();
    EXPECT_EQ(target->calls, (std::vector<std::string>{"code", "Hit"}));
    b->RemoveListener(id);
    b->Click();
    EXPECT_EQ(target->calls.back(), "Hit");
    EXPECT_EQ(target->calls.size(), 3u);
}

TEST_F(WidgetTest, InteractableOffOnTheButtonOrAGroupAboveStopsClicks) {
    // The panel stretches over the whole canvas, so the child's (300, 300) is still canvas (300,
    // 300).
    UiRect* panel = MakeRect("panel", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    auto* group = panel->object().AddComponent<FadeGroup>();
    Button* b = MakeButton(
        MakeRect("button", {0, 0}, {0, 0}, {0.5f, 0.5f}, {300, 300}, {200, 100}, &panel->object()));
    int clicks = 0;
    b->AddListener([&] { ++clicks; });
    group->SetInteractable(false);
    Input::InjectClick(Screen({300, 300}));
    Frame();
    // A click made from code must be refused too, not just a tap.
    b->Click();
    EXPECT_EQ(clicks, 0);
    group->SetInteractable(true);
    b->SetInteractable(false);
    Input::InjectClick(Screen({300, 300}));
    Frame();
    EXPECT_EQ(clicks, 0);
    b->SetInteractable(true);
    Input::InjectClick(Screen({300, 300}));
    Frame();
    EXPECT_EQ(clicks, 1);
}

// While an interstitial pauses the World, its close button must still take taps.
TEST_F(WidgetTest, ButtonsTakeTapsWhileTheWorldIsPaused) {
    Button* b = MakeButton(MakeRect("close", {0, 0}, {0, 0}, {0.5f, 0.5f}, {300, 300}, {200, 100}));
    int clicks = 0;
    b->AddListener([&] { ++clicks; });
    world.SetPaused(true);
    Input::InjectClick(Screen({300, 300}));
    Frame();
    EXPECT_EQ(clicks, 1);
    world.SetPaused(false);
    Input::InjectClick(Screen({300, 300}));
    Frame();
    // A second frame would show a tap that was delivered twice.
    Frame();
    EXPECT_EQ(clicks, 2);  // once per tap, paused or not
}

class DropdownTest : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        // With the pivot at the top edge, the dropdown covers x 250 to 550 and y 740 to 800; the
        // taps at (400, 770) hit its centre.
        UiRect* r = MakeRect("dropdown", {0, 0}, {0, 0}, {0.5f, 1.f}, {400, 800}, {300, 60});
        r->object().AddComponent<Image>();
        dropdown = r->object().AddComponent<Dropdown>();
        dropdown->AddOptions({"English", "Русский", "Português"});
        dropdown->AddListener([this](int v) { changes.push_back(v); });
        // Something under the open list, to show the list covers it.
        beneath = MakeTarget("beneath", {400, 500}, {600, 300});
    }
    void Tap(Vec2 canvasPoint) {
        Input::InjectClick(Screen(canvasPoint));
        Frame();
    }
    // Option i's row hangs below the dropdown: canvas y from 740 - 60 i down to 680 - 60 i.
    static Vec2 Row(int i) { return {400, 710 - 60.f * static_cast<float>(i)}; }

    Dropdown* dropdown = nullptr;
    PointerRecorder* beneath = nullptr;
    std::vector<int> changes;
};

TEST_F(DropdownTest, TapOpensTheListAndATapOnAnOptionSelectsItAndCloses) {
    EXPECT_EQ(dropdown->captionText(), "English");
    Tap({400, 770});
    ASSERT_TRUE(dropdown->IsExpanded());
    EXPECT_EQ(dropdown->OptionAtScreenPoint(Screen(Row(2))), 2);
    // Row 2 is centred at y 590, inside the element beneath (y 350 to 650), so a tap leaking
    // through would show in the Journal.
    Tap(Row(2));
    EXPECT_FALSE(dropdown->IsExpanded());
    EXPECT_EQ(dropdown->GetValue(), 2);
    EXPECT_EQ(dropdown->captionText(), "Português");
    EXPECT_EQ(changes, std::vector<int>{2});
    EXPECT_TRUE(Journal().empty());  // the element under the list heard nothing
}

TEST_F(DropdownTest, APressOutsideTheOpenListClosesItAndGoesNoFurther) {
    Tap({400, 770});
    Tap({150, 450});  // on `beneath`, outside the rows
    EXPECT_FALSE(dropdown->IsExpanded());
    EXPECT_TRUE(changes.empty());
    EXPECT_TRUE(Journal().empty());
    Tap({150, 450});  // closed now: the press reaches the element
    EXPECT_FALSE(Journal().empty());
}

TEST_F(DropdownTest, ValueIsClampedAndListenersHearOnlyChanges) {
    auto* target = world.CreateObject("target").AddComponent<CallTarget>();
    // No argument is stored in the call, so the method receives the new value.
    dropdown->onValueChanged.push_back({target, "Chose", {}});
    // Starting from 0, the first 1 notifies and the repeated 1 does not; 10 is clamped to the last
    // index, 2, and notifies; the set without notify reaches no listener.
    dropdown->SetValue(1);
    dropdown->SetValue(1);
    dropdown->SetValue(10);
    dropdown->SetValueWithoutNotify(0);
    EXPECT_EQ(changes, (std::vector<int>{1, 2}));
    EXPECT_EQ(target->calls, (std::vector<std::string>{"Chose 1", "Chose 2"}));
    EXPECT_EQ(dropdown->GetValue(), 0);
    dropdown->ClearOptions();
    EXPECT_EQ(dropdown->captionText(), "");
    Tap({400, 770});
    EXPECT_FALSE(dropdown->IsExpanded());  // nothing to choose from
}

}  // namespace
}  // namespace UiTest

namespace Tests {
/// The test classes above, for scene files (the program's REGISTER list names this).
void RegisterWidgetTestClasses() {
    Engine::Registry::Add<UiTest::CallTarget>();
}
}  // namespace Tests
