#include <string>

#include "engine/core/Reflect.h"
#include "engine/ui/Button.h"
#include "engine/ui/TextLabel.h"
#include "game/Environment/DoorOpening.h"
#include "game/Environment/DoorOpeningInterior.h"
#include "game/UI/ActionButton.h"
#include "game/UI/InteractPromptUI.h"
#include "tests/engine/ui/UiFixture.h"
#include "tests/game/Environment/HouseFixture.h"
#include "tests/game/Interaction/InteractionFixture.h"

using Brevmoor::Environment::DoorOpening;
using Brevmoor::Environment::DoorOpeningInterior;
using InteractionTest::PlayerInteractor;
using InteractionTest::Probe;

namespace {

// FadeGroup and OwnObject both put the Button on the root; they differ in whether a FadeGroup is
// added beside it.
enum class Hiding { FadeGroup, OwnObject, ChildObject };

/// An action button at canvas point (300, 300) and an interactor without a collector, so only
/// the test changes the target. The button hides through a FadeGroup, or without one with the
/// Button on the ActionButton's own object or on a child of it.
class ActionButtonTest : public UiTest::UiFixture {
protected:
    // Sets every pointer member except group, which is assigned only for Hiding::FadeGroup.
    void Build(Hiding hiding) {
        Engine::Log::SetEchoToStderr(false);
        interactor = world.CreateObject("Player").AddComponent<PlayerInteractor>();
        key = world.CreateObject("Key").AddComponent<Probe>();
        Engine::UiRect* rect = MakeRect("Action", {0, 0}, {0, 0}, {0.5f, 0.5f}, {300, 300}, {200, 100});
        root = &rect->object();
        // The root stays inactive until line-up is complete: the ActionButton must find its button
        // reference and any FadeGroup in place when it is first enabled.
        root->SetActive(false);
        Engine::SceneObject* buttonObject = root;
        // Anchored from corner to corner with no size of its own, the child covers the root's
        // rectangle, so the same tap point hits the button in each layout.
        if (hiding == Hiding::ChildObject)
            buttonObject = &MakeRect("Face", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, root)->object();
        buttonObject->AddComponent<Engine::Image>();
        button = buttonObject->AddComponent<Engine::Button>();
        if (hiding == Hiding::FadeGroup) group = root->AddComponent<Engine::FadeGroup>();
        action = root->AddComponent<ActionButton>();
        action->button = button;
        root->SetActive(true);
    }
    // Asks the component for its own view of its state through the registry, so one check serves
    // all the ways of hiding.
    bool Visible() const { return Engine::Registry::Dump(*action)["state"]["visible"].get<bool>(); }
    void Tap() {
        // Input takes screen points, and the canvas is scaled by 2/3 here: canvas (300, 300) is
        // tapped at (200, 200). The frame that follows delivers the click.
        Engine::Input::InjectClick(Engine::Vec2{300, 300} * (2.f / 3.f));
        Frame();
    }

    // Filled by Build and owned by the world; they dangle once a test has destroyed the objects.
    PlayerInteractor* interactor = nullptr;
    Probe* key = nullptr;
    Engine::SceneObject* root = nullptr;
    Engine::Button* button = nullptr;
    Engine::FadeGroup* group = nullptr;
    ActionButton* action = nullptr;
};

TEST_F(ActionButtonTest, ShowsWithATargetTapsItAndComesBackAfterHiding) {
    const std::pair<const char*, Hiding> cases[] = {
        {"fade group", Hiding::FadeGroup},
        {"no group, button on its own object", Hiding::OwnObject},
        {"no group, button on a child", Hiding::ChildObject},
    };
    // The passes share one world, so a leftover button or interactor from one layout could answer
    // in the next.
    for (const auto& [name, hiding] : cases) {
        SCOPED_TRACE(name);
        Build(hiding);
        Frame();
        EXPECT_FALSE(Visible());
        Tap();  // hidden: the tap reaches nothing
        EXPECT_EQ(key->interactions, 0);

        interactor->HandleCollectorTargetChanged(key);
        EXPECT_TRUE(Visible());  // in the same call
        Tap();
        EXPECT_EQ(key->interactions, 1);
        EXPECT_EQ(key->lastInteractor, interactor);

        interactor->HandleCollectorTargetChanged(nullptr);
        EXPECT_FALSE(Visible());
        // Lets a frame pass in the hidden state before tapping, so the count staying at 1 shows
        // that hiding lasts beyond the call that caused it.
        Frame();
        Tap();
        EXPECT_EQ(key->interactions, 1);

        // Hiding must not have cut the button off from the next target.
        interactor->HandleCollectorTargetChanged(key);
        EXPECT_TRUE(Visible());
        Tap();
        EXPECT_EQ(key->interactions, 2);

        // Everything Build created goes, and a frame runs, before the next layout is built.
        world.Destroy(*root);
        world.Destroy(interactor->object());
        world.Destroy(key->object());
        Frame();
    }
}

// With the Button on the ActionButton's own object, deactivating that object would switch the
// ActionButton off as well and it could not react to the next target. The object therefore has to
// stay active while its Image and Button are disabled, and both must come back within the call
// that sets a target.
TEST_F(ActionButtonTest, HidesItsGraphicsWhenItCannotHideItsObject) {
    Build(Hiding::OwnObject);
    auto* image = root->GetComponent<Engine::Image>();
    Frame();
    EXPECT_TRUE(root->activeSelf());
    EXPECT_FALSE(image->enabled());
    EXPECT_FALSE(button->enabled());
    interactor->HandleCollectorTargetChanged(key);
    EXPECT_TRUE(image->enabled());
    EXPECT_TRUE(button->enabled());
}

// The target changes while the button is inactive, so it cannot rely on having seen the change. It
// must look up the current target when enabled, and no frame is run before the check.
TEST_F(ActionButtonTest, AReEnabledButtonShowsTheCurrentTargetAtOnce) {
    Build(Hiding::FadeGroup);
    Frame();
    root->SetActive(false);  // the play screen switched off, as a sequence does
    interactor->HandleCollectorTargetChanged(key);
    root->SetActive(true);
    EXPECT_TRUE(Visible());
}

// Return (or the pad's A) and, with the cursor locked, a click anywhere in the view tap it, as a
// tap does: not while it is hidden. With the cursor free a click is a pointer at its place, and
// away from the button it acts on nothing.
TEST_F(ActionButtonTest, ReturnAndAClickIntoTheLockedViewTapIt) {
    struct Case {
        const char* name;
        bool locked;
        void (*press)(bool down);
        int acts;
    };
    const Case cases[] = {
        {"Return, the pad's A", false, [](bool down) { Engine::Input::InjectKey("Submit", down); }, 1},
        {"a click, the cursor locked", true, [](bool down) { Engine::Input::InjectMouseButton(down); }, 1},
        {"a click, the cursor free, off the button", false,
         [](bool down) { Engine::Input::InjectMouseButton(down); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Build(Hiding::FadeGroup);
        Engine::Input::LockCursor(c.locked);
        auto press = [&] {
            c.press(true);
            Frame();
            c.press(false);
            Frame();
        };
        press();  // hidden: nothing
        EXPECT_EQ(key->interactions, 0);
        interactor->HandleCollectorTargetChanged(key);
        press();
        EXPECT_EQ(key->interactions, c.acts);
        Engine::Input::LockCursor(false);
        world.Destroy(*root);
        world.Destroy(interactor->object());
        world.Destroy(key->object());
        Frame();
    }
}

// What acts besides the button is said on a desktop only: by touch the button is all there is.
TEST_F(ActionButtonTest, TheKeyHintShowsOnADesktopOnly) {
    for (bool touch : {false, true}) {
        SCOPED_TRACE(touch ? "touch" : "desktop");
        Engine::Input::SetTouchMode(touch);
        Build(Hiding::FadeGroup);
        Engine::SceneObject& hint = world.CreateObject("Key Hint", &root->transform());
        root->SetActive(false);
        action->keyHint = &hint;
        root->SetActive(true);
        EXPECT_EQ(hint.activeSelf(), !touch);
        world.Destroy(*root);
        Frame();
    }
    Engine::Input::SetTouchMode(false);
}

// Standing at environment doors: the button shows without a target and a tap toggles a door,
// the interior one first, before any interaction target; the prompt says what the tap does, the
// door's open or close before the target's own.
TEST_F(ActionButtonTest, ATapTogglesTheNearbyDoorBeforeTheTarget) {
    struct Case {
        const char* name;
        bool atOuter, atInterior, target;
        bool outerOpened, interiorOpened;
        int interactions;
        const char *promptBefore, *promptAfter;
    };
    const Case cases[] = {
        {"an outer door, no target", true, false, false, true, false, 0, "Open", "Close"},
        {"an interior and an outer door", true, true, false, false, true, 0, "Open", "Close"},
        {"a door and a target", true, false, true, true, false, 0, "Open", "Close"},
        {"a target only", false, false, true, false, false, 1, "Probe", "Probe"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Build(Hiding::FadeGroup);
        auto& promptObject = world.CreateObject("Prompt");
        promptObject.SetActive(false);
        auto* promptGroup = promptObject.AddComponent<Engine::FadeGroup>();
        promptGroup->SetAlpha(0.f);
        auto* promptLabel = promptObject.AddComponent<Engine::TextLabel>();
        auto* prompt = promptObject.AddComponent<Brevmoor::UI::InteractPromptUI>();
        prompt->fadeGroup = promptGroup;
        prompt->promptText = promptLabel;
        promptObject.SetActive(true);

        HouseTest::HouseBuilder house(world);
        auto& outer =
            house.Door<DoorOpening>("Front", {0, 0, 0}, {"Open", "Close"},
                                    [](auto& d, auto& zone, auto&) { d._interactionTrigger = &zone; });
        auto& interior = house.Door<DoorOpeningInterior>(
            "Hall", {c.atInterior ? 0.f : 10.f, 0, 0}, {"OpenInteriorDoor", "CloseInteriorDoor"},
            [](auto& d, auto& zone, auto&) { d.interactionTrigger = &zone; });
        if (c.atOuter || c.atInterior) house.WalkTo({0, 0, 0});
        if (c.target) interactor->HandleCollectorTargetChanged(key);
        Frame();
        EXPECT_TRUE(Visible());
        EXPECT_EQ(promptGroup->alpha, 1.f);
        EXPECT_EQ(promptLabel->GetText(), c.promptBefore);

        Tap();
        EXPECT_EQ(outer.IsOpened(), c.outerOpened);
        EXPECT_EQ(interior.IsOpened(), c.interiorOpened);
        EXPECT_EQ(key->interactions, c.interactions);
        Frame();
        EXPECT_EQ(promptLabel->GetText(), c.promptAfter);

        // Away from the doors the prompt is the target's again, or none.
        house.WalkOut();
        Frame();
        EXPECT_EQ(Visible(), c.target);
        EXPECT_EQ(promptGroup->alpha, c.target ? 1.f : 0.f);
        EXPECT_EQ(promptLabel->GetText(), c.target ? "Probe" : "");
        for (Engine::SceneObject* o : {root, &interactor->object(), &key->object(), &promptObject,
                                       &outer.object(), &interior.object()})
            world.Destroy(*o);
        world.Destroy(*house.player);
        Frame();
    }
}

}  // namespace
