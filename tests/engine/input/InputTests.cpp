#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/input/InputScriptPlayer.h"
#include "engine/input/Screen.h"

using namespace Engine;

namespace {

class InputTest : public ::testing::Test {
protected:
    // The fixture's World is built before this runs, so the reset applies to its input. The size
    // has to be fixed because SDL's y is flipped against the height of 720 and finger positions
    // are scaled by both sides.
    void SetUp() override {
        Input::Reset();
        Screen::SetSize(1280, 720);
    }
    void TearDown() override { Input::Reset(); }

    // What was injected can be seen only after this step. The events are returned as a copy, so a
    // test can keep them while it steps on.
    std::vector<PointerEvent> Frame() {
        world.Step(1.f / 60.f);
        return Input::pointerEvents();
    }

    World world;
};

// A which of 0 stands for a real mouse here; SDL_TOUCH_MOUSEID marks mouse events that SDL makes
// up from touches.
SDL_Event MouseButton(bool down, int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    e.button.which = which;
    return e;
}

// SDL gives finger positions as fractions of the window from 0 to 1, with y growing downwards.
SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y, SDL_TouchID touch = 1) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.touchId = touch;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

TEST_F(InputTest, KeyEdgesLastOneFrameAndHeldKeysLastUntilReleased) {
    Input::InjectKey("W", true);
    Frame();
    EXPECT_TRUE(Input::GetKey("W"));
    EXPECT_TRUE(Input::GetKeyDown("w"));
    Frame();
    EXPECT_TRUE(Input::GetKey("W"));
    EXPECT_FALSE(Input::GetKeyDown("W"));
    Input::InjectKey("W", false);
    Frame();
    EXPECT_FALSE(Input::GetKey("W"));
    EXPECT_TRUE(Input::GetKeyUp("W"));
    // A press and release between two frames still counts as a press in the next one.
    Input::InjectKey("E", true);
    // The release comes before any frame has seen the press, so the down edge is recorded on its
    // own and not derived from the held state, which is already false.
    Input::InjectKey("E", false);
    Frame();
    EXPECT_TRUE(Input::GetKeyDown("E"));
    EXPECT_FALSE(Input::GetKey("E"));
}

TEST_F(InputTest, SimpleAndSdlKeyNamesMeanTheSameKey) {
    struct Case {
        const char* injected;
        const char* asked;
    };
    const Case cases[] = {{"Left Shift", "LeftShift"}, {"LeftShift", "left shift"}, {"Return", "Enter"},
                          {"Escape", "Esc"},           {"Space", "space"},          {"Left", "LeftArrow"}};
    for (const Case& c : cases) {
        Input::InjectKey(c.injected, true);
        Frame();
        EXPECT_TRUE(Input::GetKey(c.asked)) << c.injected << " as " << c.asked;
        // Released before the next row, because the first two rows mean the same key and one left
        // held would let the second pass without its own press.
        Input::InjectKey(c.injected, false);
        Frame();
    }
}

TEST_F(InputTest, MouseAxesSumTheFramesMotionAtATenthPerPixel) {
    Input::InjectMouseMotion(10.f, -5.f);
    Input::InjectMouseMotion(4.f, 1.f);
    Frame();
    // (10 + 4) * 0.1 is 1.4, and (-5 + 1) * 0.1 is -0.4. The next frame has no motion and reads 0,
    // as does an axis name that doesn't exist.
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 1.4f);
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse Y"), -0.4f);
    Frame();
    EXPECT_EQ(Input::GetAxis("Mouse X"), 0.f);
    EXPECT_EQ(Input::GetAxis("No Such Axis"), 0.f);
}

TEST_F(InputTest, KeysAndLeftStickDriveTheMoveAxes) {
    Input::InjectKey("D", true);
    Input::InjectKey("S", true);
    Frame();
    EXPECT_EQ(Input::GetAxis("Horizontal"), 1.f);
    EXPECT_EQ(Input::GetAxis("Vertical"), -1.f);
    // The keys are let go first, so that the values read next can come only from the stick.
    Input::InjectKey("D", false);
    Input::InjectKey("S", false);
    Input::InjectGamepadStick(true, {0.1f, 0.6f});  // x inside the dead zone
    Frame();
    EXPECT_EQ(Input::GetAxis("Horizontal"), 0.f);
    // Beyond the dead zone the stick's value is passed on as it is, 0.6 and not a value rescaled
    // from the edge of the zone.
    EXPECT_FLOAT_EQ(Input::GetAxis("Vertical"), 0.6f);
}

TEST_F(InputTest, PointerEventsKeepEachPointersStoryWellFormed) {
    Input::InjectPointer(3, PointerPhase::Move, {5, 5});  // never pressed: dropped
    Input::InjectPointer(0, PointerPhase::Down, {10, 20});
    Input::InjectPointer(1, PointerPhase::Down, {500, 20});
    Input::InjectPointer(0, PointerPhase::Move, {15, 25});
    Input::InjectPointer(0, PointerPhase::Down, {40, 40});  // pressed again: released first
    auto ev = Frame();
    // Down of 0, down of 1, move of 0, then the inserted up of 0 and its new down: five events.
    // The inserted up takes the pointer's last known position, (15, 25), not that of the new
    // press, and the move of pointer 3 leaves no trace.
    ASSERT_EQ(ev.size(), 5u);
    EXPECT_EQ(ev[0].id, 0);
    EXPECT_EQ(ev[2].phase, PointerPhase::Move);
    EXPECT_EQ(ev[3].phase, PointerPhase::Up);
    EXPECT_EQ(ev[3].position, Vec2(15, 25));
    EXPECT_EQ(ev[4].phase, PointerPhase::Down);
    EXPECT_EQ(Input::heldPointers(), (std::vector<int>{0, 1}));
    EXPECT_TRUE(Frame().empty());  // events belong to one frame only
}

TEST_F(InputTest, ClickIsPressAndReleaseOfTheMousePointer) {
    // Press and release fall into the same frame, in that order. The y of 900 lies above the 720
    // pixels of the screen and comes back unclamped.
    Input::InjectClick({960, 900});
    auto ev = Frame();
    ASSERT_EQ(ev.size(), 2u);
    EXPECT_EQ(ev[0].id, kMousePointerId);
    EXPECT_EQ(ev[0].phase, PointerPhase::Down);
    EXPECT_EQ(ev[1].phase, PointerPhase::Up);
    EXPECT_EQ(ev[1].position, Vec2(960, 900));
}

TEST_F(InputTest, LosingFocusReleasesEveryHeldPointerAndKey) {
    Input::InjectPointer(0, PointerPhase::Down, {100, 100});
    Input::InjectPointer(1, PointerPhase::Down, {900, 100});
    Input::InjectPointer(1, PointerPhase::Move, {950, 120});
    Input::InjectKey("W", true);
    Frame();
    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    Input::ProcessSdlEvent(focus);
    // No release was injected: both ups come from the loss of focus, one for each held pointer.
    auto ev = Frame();
    ASSERT_EQ(ev.size(), 2u);
    for (auto& e : ev)
        EXPECT_EQ(e.phase, PointerPhase::Up);
    EXPECT_EQ(ev[1].position, Vec2(950, 120));  // released where it last was
    EXPECT_TRUE(Input::heldPointers().empty());
    EXPECT_FALSE(Input::GetKey("W"));
    // Going to the background does the same.
    Input::InjectPointer(2, PointerPhase::Down, {1, 1});
    Frame();
    SDL_Event bg{};
    bg.type = SDL_APP_WILLENTERBACKGROUND;
    Input::ProcessSdlEvent(bg);
    ASSERT_EQ(Frame().size(), 1u);
}

TEST_F(InputTest, SdlMouseAndFingersBecomePointersInScreenSpace) {
    Input::ProcessSdlEvent(MouseButton(true, 100, 20));
    Input::ProcessSdlEvent(Finger(SDL_FINGERDOWN, 77, 0.25f, 0.75f));
    Input::ProcessSdlEvent(Finger(SDL_FINGERDOWN, 12, 0.5f, 0.5f));
    auto ev = Frame();
    ASSERT_EQ(ev.size(), 3u);
    EXPECT_EQ(ev[0].id, kMousePointerId);
    // 720 - 20 gives 700. For the first finger, 0.25 * 1280 is 320 and (1 - 0.75) * 720 is 180.
    EXPECT_EQ(ev[0].position, Vec2(100, 700));  // y flipped: origin bottom-left
    EXPECT_EQ(ev[1].id, 0);
    EXPECT_EQ(ev[1].position, Vec2(320, 180));
    EXPECT_EQ(ev[2].id, 1);
    // A lifted finger's id is free again for the next finger.
    Input::ProcessSdlEvent(Finger(SDL_FINGERUP, 77, 0.25f, 0.75f));
    // SDL's finger ids are arbitrary numbers, so each finger gets the lowest free pointer id: 77
    // had 0 and 12 still holds 1, which leaves 0 for finger 99.
    Input::ProcessSdlEvent(Finger(SDL_FINGERDOWN, 99, 0.1f, 0.1f));
    ev = Frame();
    ASSERT_EQ(ev.size(), 2u);
    EXPECT_EQ(ev[1].id, 0);
}

TEST_F(InputTest, SyntheticMouseAndTouchEventsAreDropped) {
    // SDL can report one touch as a mouse event too, and a mouse press as a touch. Taking both
    // would give two pointers for one press.
    Input::ProcessSdlEvent(MouseButton(true, 10, 10, SDL_TOUCH_MOUSEID));
    Input::ProcessSdlEvent(Finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f, SDL_MOUSE_TOUCHID));
    EXPECT_TRUE(Frame().empty());
}

TEST_F(InputTest, TouchModeMakesTheMouseFingerZero) {
    Input::SetTouchMode(true);
    Input::ProcessSdlEvent(MouseButton(true, 10, 10));
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.x = 30;
    motion.motion.y = 10;
    motion.motion.xrel = 20;
    Input::ProcessSdlEvent(motion);
    Input::ProcessSdlEvent(Finger(SDL_FINGERDOWN, 5, 0.5f, 0.5f));  // a real finger does not take id 0
    auto ev = Frame();
    ASSERT_EQ(ev.size(), 3u);
    EXPECT_EQ(ev[0].id, 0);
    EXPECT_EQ(ev[1].phase, PointerPhase::Move);
    EXPECT_EQ(ev[1].position, Vec2(30, 710));
    EXPECT_EQ(ev[2].id, 1);
    // In touch mode the motion moves the pointer and still feeds the axis: 20 pixels at a tenth
    // each make 2.
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 2.f);
}

TEST_F(InputTest, GamepadFeedsSubmitMoveAndLook) {
    SDL_Event a{};
    a.type = SDL_CONTROLLERBUTTONDOWN;
    a.cbutton.button = SDL_CONTROLLER_BUTTON_A;
    SDL_Event lx{};
    lx.type = SDL_CONTROLLERAXISMOTION;
    lx.caxis.axis = SDL_CONTROLLER_AXIS_LEFTY;
    lx.caxis.value = -32767;  // stick pushed up
    SDL_Event rx = lx;
    rx.caxis.axis = SDL_CONTROLLER_AXIS_RIGHTX;
    rx.caxis.value = 32767;
    for (auto& e : {a, lx, rx})
        Input::ProcessSdlEvent(e);
    Frame();
    EXPECT_TRUE(Input::GetKeyDown("Submit"));
    EXPECT_TRUE(Input::GetKeyDown(kGamepadSouthKey));
    // SDL's stick y grows downwards, so -32767 turns into +1, which is up.
    EXPECT_FLOAT_EQ(Input::GetAxis("Vertical"), 1.f);
    // Only the sign is checked: a stick held to the right turns the view to the right, at whatever
    // speed.
    EXPECT_GT(Input::GetAxis("Mouse X"), 0.f);
    EXPECT_EQ(Input::GetGamepadStick(true), (Vec2{0.f, 1.f}));
    EXPECT_EQ(Input::GetGamepadStick(false), (Vec2{1.f, 0.f}));

    // An unplugged pad lets go of both sticks and of A.
    Input::InjectGamepadStick(false, {0.1f, -0.5f});  // x inside the dead zone
    Frame();
    // The dead zone works on each axis by itself: x drops to 0 while y keeps its -0.5, with the
    // sign it was injected with.
    EXPECT_EQ(Input::GetGamepadStick(false), (Vec2{0.f, -0.5f}));
    SDL_Event removed{};
    removed.type = SDL_CONTROLLERDEVICEREMOVED;
    // No release events were sent for the button or the left stick, which are still held here, so
    // the removal alone must clear them.
    Input::ProcessSdlEvent(removed);
    Frame();
    EXPECT_FALSE(Input::GetKey(kGamepadSouthKey));
    EXPECT_EQ(Input::GetGamepadStick(true), Vec2{0.f});
    EXPECT_EQ(Input::GetGamepadStick(false), Vec2{0.f});
}

TEST_F(InputTest, SdlKeysIgnoreRepeatsAndReturnIsSubmit) {
    SDL_Event down{};
    down.type = SDL_KEYDOWN;
    down.key.keysym.sym = SDLK_RETURN;
    Input::ProcessSdlEvent(down);
    Frame();
    EXPECT_TRUE(Input::GetKeyDown("Enter"));
    EXPECT_TRUE(Input::GetKey("Submit"));
    // The same event again, now marked as the system's auto-repeat. The key is still held, so a
    // repeat that counted as a press would give a second down edge.
    down.key.repeat = 1;
    Input::ProcessSdlEvent(down);
    Frame();
    EXPECT_FALSE(Input::GetKeyDown("Enter"));
}

TEST_F(InputTest, ScriptLinesTakeTheSamePathAsPlatformEvents) {
    InputScript script = InputScript::Parse(
        "0.0 key W down\n"
        "0.0 touch 1 down 200 500\n"
        "0.0 mouse move 10 0\n"
        "0.05 touch 1 up 260 500\n"
        "0.05 click 960 900\n");
    ASSERT_TRUE(script.ok());
    InputScriptPlayer player(world, std::move(script));
    // The first frame takes the three lines at 0.0. Only the touch gives a pointer event; the key
    // and the motion of 10 pixels show up as a key edge and as an axis value of 1.
    auto ev = Frame();
    EXPECT_TRUE(Input::GetKeyDown("W"));
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 1.f);
    ASSERT_EQ(ev.size(), 1u);
    EXPECT_EQ(ev[0].id, 1);
    EXPECT_EQ(ev[0].position, Vec2(200, 500));
    // Each pass overwrites ev, so it ends up with the events of the frame that finished the
    // script. Both lines at 0.05 fall into that frame: one release from the touch, then press and
    // release from the click.
    while (player.finished() == false)
        ev = Frame();
    ASSERT_EQ(ev.size(), 3u);
    EXPECT_EQ(ev[0].phase, PointerPhase::Up);
    EXPECT_EQ(ev[1].id, kMousePointerId);
    EXPECT_EQ(ev[2].position, Vec2(960, 900));
}

// The lock as asked for, and the screens that hold the cursor free over it: the lock comes back
// the moment the last of them lets go, and a freed cursor stands at the middle of the screen.
TEST_F(InputTest, ScreensHoldTheCursorFreeOverTheLockAskedFor) {
    int dialog = 0, ad = 0;
    Input::LockCursor(true);
    EXPECT_TRUE(Input::cursorLocked());
    EXPECT_FALSE(Input::cursorVisible());
    Input::InjectMouseMotion(300, 100);  // a locked mouse turns the view and points nowhere
    Frame();
    EXPECT_EQ(Input::mousePosition(), Vec2(0, 0));

    Input::HoldCursorFree(&dialog, true);
    Input::HoldCursorFree(&dialog, true);  // twice counts once
    Input::HoldCursorFree(&ad, true);
    EXPECT_FALSE(Input::cursorLocked());
    EXPECT_TRUE(Input::cursorVisible());
    EXPECT_TRUE(Input::cursorLockRequested());
    EXPECT_EQ(Input::mousePosition(), Vec2(640, 360));
    Input::HoldCursorFree(&dialog, false);
    EXPECT_FALSE(Input::cursorLocked()) << "the ad still holds it";
    Input::HoldCursorFree(&ad, false);
    EXPECT_TRUE(Input::cursorLocked());

    // Freed by the game while held, it stays free after.
    Input::HoldCursorFree(&ad, true);
    Input::LockCursor(false);
    Input::HoldCursorFree(&ad, false);
    EXPECT_FALSE(Input::cursorLocked());
    EXPECT_FALSE(Input::cursorHeldFree());
}

// The window's left button: with the cursor free a pointer at the cursor's place, with it locked
// a click into the view with no place. A press keeps its kind through to its release.
TEST_F(InputTest, TheMouseButtonIsAPointerWhenFreeAndAViewClickWhenLocked) {
    int ad = 0;
    Input::LockCursor(true);
    Input::ProcessSdlEvent(MouseButton(true, 100, 20));
    EXPECT_TRUE(Frame().empty());
    EXPECT_TRUE(Input::GetKeyDown(kViewClickKey));
    EXPECT_EQ(Input::mousePosition(), Vec2(0, 0)) << "the hidden pointer's place is nobody's";
    Input::HoldCursorFree(&ad, true);  // an ad comes up while the button is down
    Input::ProcessSdlEvent(MouseButton(false, 100, 20));
    EXPECT_TRUE(Frame().empty());
    EXPECT_TRUE(Input::GetKeyUp(kViewClickKey));

    // Free: where the cursor really is.
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.x = 1200;
    motion.motion.y = 40;
    Input::ProcessSdlEvent(motion);
    Input::ProcessSdlEvent(MouseButton(true, 1200, 40));
    auto ev = Frame();
    ASSERT_EQ(ev.size(), 1u);
    EXPECT_EQ(ev[0].phase, PointerPhase::Down);
    EXPECT_EQ(ev[0].position, Vec2(1200, 680));
    EXPECT_FALSE(Input::GetKey(kViewClickKey));
    // Locked again before the release (a click into the view that takes the mouse back): the
    // pointer still gets its release, where it was pressed.
    Input::HoldCursorFree(&ad, false);
    Input::ProcessSdlEvent(MouseButton(false, 320, 180));
    ev = Frame();
    ASSERT_EQ(ev.size(), 1u);
    EXPECT_EQ(ev[0].phase, PointerPhase::Up);
    EXPECT_EQ(ev[0].position, Vec2(1200, 680));
    EXPECT_FALSE(Input::GetKeyDown(kViewClickKey));

    // The button as tests and scripts press it goes the same way.
    Input::InjectMouseButton(true);
    Frame();
    EXPECT_TRUE(Input::GetKeyDown(kViewClickKey));
    Input::InjectFocusLost();
    Frame();
    EXPECT_FALSE(Input::GetKey(kViewClickKey));
}

TEST_F(InputTest, AConsumedKeyIsHeldButNoLongerWentDown) {
    Input::InjectKey("Escape", true);
    Frame();
    EXPECT_TRUE(Input::ConsumeKeyDown("Esc"));
    EXPECT_FALSE(Input::GetKeyDown("Escape"));
    EXPECT_FALSE(Input::ConsumeKeyDown("Escape"));
    EXPECT_TRUE(Input::GetKey("Escape"));
}

// Every World reads input from its own start, canvas or not, and never another World's.
TEST_F(InputTest, EveryWorldHasItsOwnInputFromTheStart) {
    World other;  // current now
    Input::InjectKey("Space", true);
    other.Step(1.f / 60);
    EXPECT_TRUE(Input::GetKeyDown("Space"));
    // After this step Input reads the fixture's World, where Space was never pressed, although it
    // is still held in the other one.
    world.Step(1.f / 60);
    EXPECT_FALSE(Input::GetKey("Space"));
}

}  // namespace
