/*
 * Drives a window with injected key presses and a walking player, checking that E toggles it while
 * the player is in its zone and does nothing otherwise. Each phase builds on the state the last
 * one left (closed, open, closed, open), so the presses can't be reordered.
 */
#include "engine/input/Input.h"
#include "game/Environment/WindowOpening.h"
#include "tests/game/Environment/HouseFixture.h"

using HouseTest::HouseRig;

namespace {

TEST(WindowOpeningTest, TheEKeyOpensAndClosesItOnlyInsideItsZone) {
    HouseRig rig;
    Engine::Input::Reset();
    auto& o = rig.world.CreateObject("Window");
    // Built while inactive, so the trigger, the clips and playAutomatically are in place before
    // SetActive(true) below.
    o.SetActive(false);
    o.AddComponent<Engine::BoxCollider>()->SetIsTrigger(true);
    auto* animation = o.AddComponent<Engine::Animation>();
    animation->playAutomatically = false;
    animation->AddClip("WindowOpen", HouseTest::Clip(1.f));
    animation->AddClip("WindowClose", HouseTest::Clip(1.f));
    auto* window = o.AddComponent<WindowOpening>();
    o.SetActive(true);
    // The second step lets the game see the key released, so the next press counts as a new one.
    auto press = [&] {
        Engine::Input::InjectKey("E", true);
        rig.world.Step(HouseTest::kStep);
        Engine::Input::InjectKey("E", false);
        rig.world.Step(HouseTest::kStep);
    };

    press();
    EXPECT_FALSE(window->InOpened);
    EXPECT_FALSE(animation->isPlaying());

    rig.WalkTo({0, 0, 0});
    EXPECT_TRUE(window->InZone);
    press();
    EXPECT_TRUE(window->InOpened);
    EXPECT_TRUE(animation->IsPlaying("WindowOpen"));
    press();
    EXPECT_FALSE(window->InOpened);
    EXPECT_TRUE(animation->IsPlaying("WindowClose"));
    Engine::Input::InjectKey("E", true);
    for (int i = 0; i < 6; ++i)
        rig.world.Step(HouseTest::kStep);  // held down: one toggle, not one a frame
    Engine::Input::InjectKey("E", false);
    rig.world.Step(HouseTest::kStep);
    EXPECT_TRUE(window->InOpened);

    rig.WalkOut();
    EXPECT_FALSE(window->InZone);
    press();
    EXPECT_TRUE(window->InOpened);
    Engine::Input::Reset();
}

}  // namespace
