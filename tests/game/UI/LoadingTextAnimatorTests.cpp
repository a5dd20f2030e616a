/*
 * Runs the dots animator alone, on one object with a label, without a loading screen or scene
 * files. Watch turns the label into a timeline of texts and change times, which the tests compare
 * whole, so a late, missing or extra step fails.
 */
#include "game/UI/LoadingTextAnimator.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/ui/TextLabel.h"

using Project::Scripts::UI::LoadingTextAnimator;

namespace {

using Changes = std::vector<std::pair<double, std::string>>;
const Changes kOneCycle{{0.0, "."}, {0.5, ".."}, {1.0, "..."}, {1.5, ""}, {2.0, "."}};

struct DotsTest : ::testing::Test {
    Engine::World world;
    Engine::TextLabel* label = nullptr;
    LoadingTextAnimator* dots = nullptr;

    void SetUp() override {
        auto& o = world.CreateObject("Dots");
        // Kept inactive until the animator has its label, so activation finds _dotsText already
        // set.
        o.SetActive(false);
        label = o.AddComponent<Engine::TextLabel>();
        dots = o.AddComponent<LoadingTextAnimator>();
        dots->_dotsText = label;
        o.SetActive(true);
    }
    // The label's changes over `seconds` (frames of 1/64 s, so half seconds are exact), relative
    // to now; `at` runs after each frame with the time since the start.
    Changes Watch(double seconds, const std::function<void(double)>& at = {}) {
        Changes seen{{0.0, label->GetText()}};
        double start = world.time();
        while (world.time() - start < seconds) {
            world.Step(1.f / 64);
            // Runs before the comparison, so a text changed by the callback is recorded with this
            // same frame's time.
            if (at) at(world.time() - start);
            if (label->GetText() != seen.back().second)
                seen.push_back({world.time() - start, label->GetText()});
        }
        return seen;
    }
};

}  // namespace

TEST_F(DotsTest, CyclesEveryHalfSecondAndIgnoresASecondStartOrALaterSpeed) {
    dots->_dotBlinkSpeed = 2.f;  // the wait was made at creation
    EXPECT_EQ(Watch(2.25,
                    [&](double t) {
                        // 0.25 is exactly 16 frames. A restart here would delay the two dots from
                        // 0.5 to 0.75 s.
                        if (t == 0.25) dots->StartAnimation();
                    }),
              kOneCycle);
}

TEST_F(DotsTest, StopEmptiesAtOnceAndReenablingRestartsFromOneDot) {
    world.StepFrames(64, 1.f / 64);
    ASSERT_EQ(label->GetText(), "...");
    dots->StopAnimation();
    EXPECT_EQ(label->GetText(), "");
    EXPECT_EQ(Watch(1.0), (Changes{{0.0, ""}}));

    dots->StartAnimation();
    // Brings the label back to three dots, so the empty text after disabling is a real change.
    world.StepFrames(64, 1.f / 64);
    dots->SetEnabled(false);
    EXPECT_EQ(label->GetText(), "");
    dots->SetEnabled(true);  // _playOnStart
    EXPECT_EQ(Watch(2.25), kOneCycle);
}
