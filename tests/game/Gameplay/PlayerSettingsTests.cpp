#include "game/Gameplay/PlayerSettings.h"

#include <cmath>
#include <string>

#include "engine/audio/Audio.h"
#include "engine/files/Preferences.h"
#include "tests/game/StoryTestSupport.h"

using Brevmoor::Gameplay::PlayerSettings;

namespace {

struct PlayerSettingsTest : StoryTest::StoryWorld {
    // The master volume isn't held by the fixture and would carry over into later tests, so it
    // goes back to full before the base class cleans up.
    void TearDown() override {
        Engine::Audio::SetMasterVolume(1.f);
        StoryWorld::TearDown();
    }
};

// What a preferences file may hold, from this game or edited by hand, and what the game takes.
TEST_F(PlayerSettingsTest, StoredValuesReadBackAsTheNearestAllowedValueOrTheDefault) {
    struct Case {
        const char* stored;  // nullptr: no key
        int sensitivityTenths, volumePercent;
    };
    // Both keys get the same text. Numbers out of range are clamped ("1" gives 2 tenths, "99"
    // gives 30), and volume rounds to tens with halves up, so "15" gives 20. Text that isn't
    // purely an integer, spaces included, or that overflows gives the defaults 10 and 100, not a
    // clamped value.
    const Case cases[] = {
        {nullptr, 10, 100}, {"15", 15, 20},   {"1", 2, 0},      {"99", 30, 100},
        {"-4", 2, 0},       {"75", 30, 80},   {"abc", 10, 100}, {"1.5", 10, 100},
        {"", 10, 100},      {" 12", 10, 100}, {"12 ", 10, 100}, {"99999999999999999999", 10, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "(absent)");
        if (c.stored) {
            Engine::Preferences::SetString(PlayerSettings::kLookSensitivityKey, c.stored);
            Engine::Preferences::SetString(PlayerSettings::kMasterVolumeKey, c.stored);
        } else {
            Engine::Preferences::DeleteKey(PlayerSettings::kLookSensitivityKey);
            Engine::Preferences::DeleteKey(PlayerSettings::kMasterVolumeKey);
        }
        EXPECT_EQ(PlayerSettings::LookSensitivityTenths(), c.sensitivityTenths);
        EXPECT_EQ(PlayerSettings::MasterVolumePercent(), c.volumePercent);
    }
    for (auto [stored, inverted] : {std::pair{"1", true}, {"0", false}, {"true", false}, {"", false}}) {
        Engine::Preferences::SetString(PlayerSettings::kInvertLookKey, stored);
        EXPECT_EQ(PlayerSettings::InvertLook(), inverted) << stored;
    }
}

TEST_F(PlayerSettingsTest, ChangesAreClampedSavedToDiskAndTheVolumeReachesTheMixer) {
    // 31 tenths is over the maximum of 30, and 44 percent goes to the nearest ten, 40, which the
    // mixer takes as 0.4.
    PlayerSettings::SetLookSensitivityTenths(31);
    PlayerSettings::SetInvertLook(true);
    PlayerSettings::SetMasterVolumePercent(44);
    EXPECT_EQ(PlayerSettings::LookSensitivityTenths(), 30);
    EXPECT_FLOAT_EQ(PlayerSettings::LookSensitivity(), 3.f);
    EXPECT_EQ(PlayerSettings::MasterVolumePercent(), 40);
    EXPECT_FLOAT_EQ(Engine::Audio::MasterVolume(), 0.4f);
    // On disk, under keys of their own beside the language.
    Engine::Preferences::Reload();
    EXPECT_EQ(Engine::Preferences::GetString(PlayerSettings::kLookSensitivityKey), "30");
    EXPECT_EQ(Engine::Preferences::GetString(PlayerSettings::kInvertLookKey), "1");
    EXPECT_EQ(Engine::Preferences::GetString(PlayerSettings::kMasterVolumeKey), "40");
    EXPECT_FALSE(Engine::Preferences::HasKey("SelectedLanguage"));

    // At the next start the saved volume is applied before anything plays.
    Engine::Audio::SetMasterVolume(1.f);
    PlayerSettings::ApplySavedVolume();
    EXPECT_FLOAT_EQ(Engine::Audio::MasterVolume(), 0.4f);

    // The lower ends differ: sensitivity stops at 2 tenths, so looking around still works, while
    // volume goes down to silence.
    PlayerSettings::SetLookSensitivityTenths(-3);
    PlayerSettings::SetMasterVolumePercent(-10);
    EXPECT_EQ(PlayerSettings::LookSensitivityTenths(), 2);
    EXPECT_FLOAT_EQ(Engine::Audio::MasterVolume(), 0.f);
}

TEST_F(PlayerSettingsTest, LookInputIsScaledAndItsVerticalPartTurnedRoundWhenInverted) {
    struct Case {
        int tenths;
        bool invert;
        Engine::Vec2 in, out;
    };
    // 25 tenths scales by 2.5, so (1, -2) becomes (2.5, -5); 5 tenths inverted halves both parts
    // and flips y, giving (0.5, 1). A flipped zero may come out as -0, which EXPECT_FLOAT_EQ takes
    // as equal to 0.
    const Case cases[] = {
        {10, false, {1.f, -2.f}, {1.f, -2.f}},
        {25, false, {1.f, -2.f}, {2.5f, -5.f}},
        {5, true, {1.f, -2.f}, {0.5f, 1.f}},
        {10, true, {0.f, 0.f}, {0.f, 0.f}},
    };
    for (const Case& c : cases) {
        PlayerSettings::SetLookSensitivityTenths(c.tenths);
        PlayerSettings::SetInvertLook(c.invert);
        const Engine::Vec2 out = PlayerSettings::ApplyToLook(c.in);
        EXPECT_FLOAT_EQ(out.x, c.out.x) << c.tenths << (c.invert ? " inverted" : "");
        EXPECT_FLOAT_EQ(out.y, c.out.y) << c.tenths << (c.invert ? " inverted" : "");
    }
}

}  // namespace
