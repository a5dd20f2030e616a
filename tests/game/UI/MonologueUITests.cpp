#include <string>
#include <vector>

#include "engine/core/Reflect.h"
#include "tests/game/StoryScene.h"

using Brevmoor::UI::MonologueUI;

namespace {

// Binary fractions keep the arithmetic exact: a 0.5 s fade is four 0.125 s frames.
constexpr float kStep = 0.125f;

class MonologueTest : public StoryTest::StoryScene {
protected:
    MonologueUI* Create(float fade = 0.5f, float hold = 1.f) {
        auto* m = CreateMonologue();
        m->fadeDuration = fade;
        m->holdDuration = hold;
        world.Step(kStep);
        return m;
    }
    /// The group's alpha right now, then after each of `frames` frames.
    std::vector<float> Alphas(int frames) {
        std::vector<float> out{monologueGroup->alpha};
        for (int i = 0; i < frames; ++i) {
            world.Step(kStep);
            out.push_back(monologueGroup->alpha);
        }
        return out;
    }
};

TEST_F(MonologueTest, FadesInHoldsAndFadesOutLinearly) {
    auto* m = Create();
    EXPECT_FLOAT_EQ(monologueGroup->alpha, 0.f);
    EXPECT_FALSE(monologueGroup->blocksInput);
    monologueLabel->SetText("untouched at creation");

    m->ShowMonologue("Thunder again.");
    EXPECT_EQ(monologueLabel->GetText(), "Thunder again.");
    EXPECT_TRUE(monologueGroup->blocksInput);
    EXPECT_TRUE(monologueGroup->interactable);
    std::vector<float> expected = {0.25f, 0.5f, 0.75f, 1.f,   1.f,  1.f,   1.f, 1.f, 1.f,
                                   1.f,   1.f,  1.f,   0.75f, 0.5f, 0.25f, 0.f, 0.f};
    auto alphas = Alphas(11);
    EXPECT_FALSE(!monologueGroup->blocksInput) << "still shown at the end of the hold";
    auto rest = Alphas(5);
    alphas.insert(alphas.end(), rest.begin() + 1, rest.end());
    EXPECT_EQ(alphas, expected);
    EXPECT_FALSE(monologueGroup->blocksInput);  // off from the start of the fade-out
    EXPECT_FALSE(monologueGroup->interactable);
}

TEST_F(MonologueTest, FadeOutStopsTakingInputAtItsStart) {
    auto* m = Create();
    m->ShowMonologue("A line.");
    world.StepFrames(11, kStep);
    EXPECT_TRUE(monologueGroup->blocksInput);
    world.Step(kStep);  // the hold ends and the fade-out begins
    EXPECT_FLOAT_EQ(monologueGroup->alpha, 0.75f);
    EXPECT_FALSE(monologueGroup->blocksInput);
}

TEST_F(MonologueTest, ANewLineRestartsFromAFadeIn) {
    auto* m = Create();
    m->ShowMonologue("first");
    world.StepFrames(8, kStep);  // in the hold, one second after the first call
    m->ShowMonologue("second");
    EXPECT_EQ(monologueLabel->GetText(), "second");
    // The first line never fades out (its hold would have ended 4 frames from here); the second
    // holds from the end of its fade-in, 12 frames after the call.
    EXPECT_EQ(Alphas(8), (std::vector<float>{0.25f, 0.5f, 0.75f, 1.f, 1.f, 1.f, 1.f, 1.f, 1.f}));
    EXPECT_EQ(Alphas(4), (std::vector<float>{1.f, 1.f, 1.f, 1.f, 0.75f}));
}

TEST_F(MonologueTest, ANewLineDuringAFadeOutSharesTheAlphaUntilTheOldFadeEnds) {
    auto* m = Create();
    m->ShowMonologue("first");
    world.StepFrames(13, kStep);  // fade-out at 0.5
    ASSERT_FLOAT_EQ(monologueGroup->alpha, 0.5f);
    m->ShowMonologue("second");
    // Both fades write each frame, the old one first; the old one ends at 0 in the third frame.
    EXPECT_EQ(Alphas(4), (std::vector<float>{0.25f, 0.5f, 0.75f, 1.f, 1.f}));
    EXPECT_TRUE(monologueGroup->blocksInput);
    EXPECT_EQ(Alphas(7), (std::vector<float>{1.f, 1.f, 1.f, 1.f, 1.f, 1.f, 1.f, 1.f}));
}

TEST_F(MonologueTest, ZeroFadeSetsTheFinalAlphaOnItsFirstStep) {
    auto* m = Create(0.f, 0.5f);
    m->ShowMonologue("A line.");
    EXPECT_FLOAT_EQ(monologueGroup->alpha, 1.f);
    EXPECT_EQ(Alphas(4), (std::vector<float>{1.f, 1.f, 1.f, 1.f, 0.f}));
}

TEST_F(MonologueTest, WithoutAGroupTheTextIsSetAndTheHoldStillCounts) {
    auto& o = world.CreateObject("Bare");
    auto* label = o.AddComponent<Engine::RichTextLabel>();
    auto* m = o.AddComponent<MonologueUI>();
    m->textField = label;
    m->holdDuration = 1.f;
    m->ShowMonologue("No group.");
    EXPECT_EQ(label->GetText(), "No group.");
    auto state = [&] { return Engine::Registry::Dump(*m)["state"]["currentRoutine"].get<bool>(); };
    world.StepFrames(7, kStep);
    EXPECT_TRUE(state());
    world.StepFrames(2, kStep);
    EXPECT_FALSE(state());
}

}  // namespace
