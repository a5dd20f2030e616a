/*
 * Drives the two swipe inputs with simulated touches on a 1920x1080 screen and compares the
 * direction each one reports. Look gives the finger's movement within the current frame and falls
 * back to zero when the finger rests; move gives the displacement gathered since the press and
 * keeps it until release. Both scale pixels by the screen height and their sensitivity, and drop
 * what is below a dead zone. A test builds a panel, sends touches, runs a frame and then reads the
 * direction, so the numbers depend on the default settings checked in the last test.
 */
#include <cmath>
#include <vector>

#include "engine/core/Reflect.h"
#include "game/UI/SwipeMoveController.h"
#include "tests/game/ControlsScene.h"

using Brevmoor::UI::SwipeLookController;
using Brevmoor::UI::SwipeMoveController;
using ControlsTest::ExpectNear;
using Engine::PointerPhase;
using Engine::Vec2;

namespace {

/// One full-screen element carrying the swipe input under test, on a 1920x1080 screen.
class SwipeTest : public ControlsTest::ControlsScene {
protected:
    // The anchors stretch the panel over the whole canvas, so a press anywhere lands on it and
    // only the controller decides whether to accept it. The closing frame runs before the first
    // touch is sent.
    template <class T>
    T* BuildPanel() {
        auto& root = world.CreateObject("Canvas");
        root.AddComponent<Engine::Canvas>();
        auto& panel = world.CreateObject("Panel", &root.transform());
        panel.AddComponent<Engine::UiRect>()->SetAnchors({0, 0}, {1, 1});
        T* t = panel.AddComponent<T>();
        Frame();
        return t;
    }
    // Each helper sends one touch event and runs a frame. Tests that need several events in the
    // same frame call Touch directly and then Frame once.
    void Down(Vec2 at, int id = 1) { Touch(id, PointerPhase::Down, at), Frame(); }
    void Up(Vec2 at, int id = 1) { Touch(id, PointerPhase::Up, at), Frame(); }
    void Move(Vec2 at, int id = 1) { Touch(id, PointerPhase::Move, at), Frame(); }
};

TEST_F(SwipeTest, LookIsThisFramesFingerMovementOverTheScreenHeight) {
    // Expected values are pixels / 1080 * 15: 72 px give 1 and -144 px give -2. Seven pixels give
    // about 0.097, just under the dead zone of 0.1.
    struct Case {
        const char* name;
        std::vector<Vec2> drags;  // offsets from the previous position, all within one frame
        Vec2 direction;
    };
    const Case cases[] = {
        {"72 px right is one unit", {{72, 0}}, {1, 0}},
        {"below the dead zone", {{7, 0}}, {0, 0}},
        {"down, two units", {{0, -144}}, {0, -2}},
        {"two drags in one frame add up", {{36, 0}, {36, 0}}, {1, 0}},
        {"there and back in one frame", {{50, 0}, {-50, 0}}, {0, 0}},
    };
    auto* look = BuildPanel<SwipeLookController>();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Vec2 at{1400, 500};
        // The press gets a frame of its own, so the next frame holds nothing but the drags.
        Down(at);
        // Adding to the position in place makes each drag start where the last one ended, and the
        // release below happens at the final point.
        for (Vec2 d : c.drags)
            Touch(1, PointerPhase::Move, at += d);
        Frame();
        ExpectNear(look->Direction(), c.direction);
        // A resting finger holds the view still, and reading does not change anything.
        Frame();
        EXPECT_EQ(look->Direction(), Vec2{0.f});
        EXPECT_EQ(look->Direction(), Vec2{0.f});
        Up(at);
    }
}

TEST_F(SwipeTest, ATouchMayBeginOnlyOnItsSideOfTheScreen) {
    struct Case {
        float sideWidth, pressX;
        bool accepted;
    };
    // The limit itself is accepted on both sides. For look it is 1920 * (1 - width), so a width of
    // 0.25 starts at 1440; for move it is 1920 * width, so 0.25 ends at 480. One pixel beyond is
    // refused.
    const Case look[] = {{0.5f, 960, true}, {0.5f, 959, false}, {0.25f, 1440, true}, {0.25f, 1439, false}};
    const Case move[] = {{0.5f, 960, true}, {0.5f, 961, false}, {0.25f, 480, true}, {0.25f, 481, false}};
    auto* lookInput = BuildPanel<SwipeLookController>();
    for (const auto& c : look) {
        SCOPED_TRACE(::testing::Message() << "look, width " << c.sideWidth << ", x " << c.pressX);
        lookInput->rightSideWidth = c.sideWidth;
        Down({c.pressX, 500});
        Touch(1, PointerPhase::Move, {c.pressX + 72, 500});
        Frame();
        EXPECT_EQ(lookInput->Direction(), (c.accepted ? Vec2{1, 0} : Vec2{0.f}));
        Up({c.pressX + 72, 500});
    }
    // The look panel covers the full screen too, so it goes before the move panel is built.
    ClearScene();
    auto* moveInput = BuildPanel<SwipeMoveController>();
    for (const auto& c : move) {
        SCOPED_TRACE(::testing::Message() << "move, width " << c.sideWidth << ", x " << c.pressX);
        moveInput->leftSideWidth = c.sideWidth;
        Down({c.pressX, 500});
        // From 500 to 1040 is 540 px, and 540 / 1080 * 1.2 gives the expected 0.6.
        Move({c.pressX, 1040});
        ExpectNear(moveInput->Direction(), c.accepted ? Vec2{0, 0.6f} : Vec2{0.f});
        Up({c.pressX, 1040});
    }
}

// Lifting the second finger must not end the first one's drag: its next 72 px, from 1272 to 1344,
// still read as one unit.
TEST_F(SwipeTest, LookFollowsTheFirstFingerOnly) {
    auto* look = BuildPanel<SwipeLookController>();
    Down({1200, 500}, 1);
    Down({1700, 300}, 2);
    Move({1200, 300}, 2);  // a second finger's movement would make the view jump
    EXPECT_EQ(look->Direction(), Vec2{0.f});
    Move({1272, 500}, 1);
    ExpectNear(look->Direction(), {1, 0});
    Up({1200, 300}, 2);
    Move({1344, 500}, 1);
    ExpectNear(look->Direction(), {1, 0});
    Up({1344, 500}, 1);
    EXPECT_FALSE(Engine::Registry::Dump(*look)["state"]["isDragging"]);
}

TEST_F(SwipeTest, LookSwitchedOffMidSwipeLetsTheFingerGo) {
    auto* look = BuildPanel<SwipeLookController>();
    Down({1400, 500});
    // The drag is sent but no frame has run yet when the controller goes off, so this movement
    // must be dropped as well.
    Touch(1, PointerPhase::Move, {1472, 500});
    look->SetEnabled(false);  // a sequence takes the controls in the middle of the frame
    Frame();
    EXPECT_EQ(look->Direction(), Vec2{0.f});
    look->SetEnabled(true);
    Move({1544, 500});  // the finger that was down when it went off no longer looks
    EXPECT_EQ(look->Direction(), Vec2{0.f});
    EXPECT_FALSE(Engine::Registry::Dump(*look)["state"]["isDragging"]);
    Up({1544, 500});
    // Only a new press starts a drag after the controller is enabled again; 72 px up then read as
    // one unit.
    Down({1400, 500});
    Move({1400, 572});
    ExpectNear(look->Direction(), {0, 1});
}

// Displacement counts from the press, so reaching 540 px in three steps gives the same 0.6 as one
// drag. 1500 px would give about 1.67 and is cut to length 1. The dead zone is 0.05: 40 px give
// about 0.044 and read as zero, 50 px give about 0.056 and pass.
TEST_F(SwipeTest, MoveGrowsWithTheDisplacementAndIsLimited) {
    struct Case {
        const char* name;
        float maxMagnitude;
        std::vector<Vec2> path;  // offsets from the touch-down point, one drag a frame
        Vec2 direction;
    };
    // The diagonal case gives (1, 1) before limiting. The limit shortens the vector and keeps its
    // angle, which leaves the square root of 0.5 on each axis.
    const float half = std::sqrt(0.5f);
    const Case cases[] = {
        {"540 px up", 1.f, {{0, 540}}, {0, 0.6f}},
        {"in several steps", 1.f, {{0, 100}, {0, 300}, {0, 540}}, {0, 0.6f}},
        {"further: at most length 1", 1.f, {{0, 540}, {0, 1500}}, {0, 1}},
        {"diagonal beyond the limit", 1.f, {{900, 900}}, {half, half}},
        {"a shorter limit", 0.5f, {{-1200, 0}}, {-0.5f, 0}},
        {"back at the touch-down point", 1.f, {{0, 540}, {0, 0}}, {0, 0}},
        {"below the dead zone", 1.f, {{0, 40}}, {0, 0}},
        {"just above it", 1.f, {{0, 50}}, {0, 50 * 1.2f / 1080}},
    };
    auto* move = BuildPanel<SwipeMoveController>();
    const Vec2 press{300, 200};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        move->maxMagnitude = c.maxMagnitude;
        Down(press);
        for (Vec2 offset : c.path)
            Move(press + offset);
        ExpectNear(move->Direction(), c.direction);
        Frame();
        ExpectNear(move->Direction(), c.direction);  // held still, it stays
        Up(press);
        EXPECT_EQ(move->Direction(), Vec2{0.f});
    }
}

// Each finger moves 270 px up, worth 0.3, and the two add up to 0.6. The 300 px between the
// fingers adds nothing sideways, and the second press does not reset what the first finger
// gathered.
TEST_F(SwipeTest, MoveTakesEveryFingerOnItsElement) {
    auto* move = BuildPanel<SwipeMoveController>();
    Down({300, 500}, 1);
    Move({300, 770}, 1);
    ExpectNear(move->Direction(), {0, 0.3f});
    Down({600, 200}, 2);
    Move({600, 470}, 2);  // feeds the same input
    ExpectNear(move->Direction(), {0, 0.6f});
    Up({600, 470}, 2);  // and its release ends the drag for both
    EXPECT_EQ(move->Direction(), Vec2{0.f});
    // The remaining finger moves 230 px, well above the dead zone, yet stays ignored because the
    // drag is over.
    Move({300, 1000}, 1);
    EXPECT_EQ(move->Direction(), Vec2{0.f});
}

TEST_F(SwipeTest, RegisteredWithTheirSettingsAndState) {
    auto look = Engine::Registry::Create("SwipeLookController");
    auto move = Engine::Registry::Create("SwipeMoveController");
    ASSERT_NE(dynamic_cast<SwipeLookController*>(look.get()), nullptr);
    ASSERT_NE(dynamic_cast<SwipeMoveController*>(move.get()), nullptr);
    Engine::Json l = Engine::Registry::Dump(*look), m = Engine::Registry::Dump(*move);
    EXPECT_EQ(l["sensitivity"], 15);
    EXPECT_NEAR(l["deadZone"].get<float>(), 0.1f, 1e-6f);
    EXPECT_EQ(l["rightSideWidth"], 0.5);
    for (const char* key : {"lastTouchPosition", "currentInput", "isDragging"}) {
        EXPECT_TRUE(l["state"].contains(key)) << key;
        EXPECT_TRUE(m["state"].contains(key)) << key;
    }
    EXPECT_NEAR(m["sensitivity"].get<float>(), 1.2f, 1e-6f);
    EXPECT_NEAR(m["deadZone"].get<float>(), 0.05f, 1e-6f);
    EXPECT_EQ(m["leftSideWidth"], 0.5);
    EXPECT_EQ(m["maxMagnitude"], 1);
}

}  // namespace
