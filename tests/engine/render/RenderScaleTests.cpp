// The render scale setting without a window: what the command line accepts, what a stored
// preference turns into, and that a settings panel's choice is there for the next run.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "engine/files/Preferences.h"
#include "engine/render/RenderScale.h"

namespace Engine {
namespace {

namespace fs = std::filesystem;

// Checks how a render scale is parsed, limited, stored and read back, without drawing anything.
// The current scale and the preferences file are process-wide, so this fixture points the
// preferences at a file in a fresh temporary folder and puts both back afterwards. The old path is
// read when the fixture is constructed, before SetUp replaces it. The tests that never touch the
// preferences use plain TEST.
struct PrefsFile : ::testing::Test {
    fs::path dir;
    std::string oldPrefs = Preferences::File();
    void SetUp() override {
        // mkdtemp replaces the six X characters in place, so it needs a writable string, and tmpl
        // holds the real folder name afterwards.
        std::string tmpl = (fs::temp_directory_path() / "brevmoor-scale-prefs-XXXXXX").string();
        ASSERT_TRUE(mkdtemp(tmpl.data()));
        dir = tmpl;
        Preferences::SetFile((dir / "prefs.json").string());
    }
    void TearDown() override {
        RenderScale::Set(RenderScale::kDefault);
        Preferences::SetFile(oldPrefs);
        // With an error_code a failed removal is ignored rather than thrown out of the teardown.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

TEST(RenderScale, ParsesOnlyNumbersInRange) {
    struct Case {
        const char* text;
        std::optional<float> value;
    };
    // Both ends of the range count as inside (0.5 and 1), and the whole text must be the number: a
    // leading space or a trailing x is refused. Nothing is clamped here, so 1.01 gives no value.
    const Case cases[] = {{"0.75", 0.75f},         {"1", 1.f},
                          {"0.5", 0.5f},           {"0.49", std::nullopt},
                          {"1.01", std::nullopt},  {"-0.7", std::nullopt},
                          {"nan", std::nullopt},   {"inf", std::nullopt},
                          {"", std::nullopt},      {"0.75x", std::nullopt},
                          {" 0.75", std::nullopt}, {"3/4", std::nullopt}};
    for (const Case& c : cases)
        EXPECT_EQ(RenderScale::Parse(c.text), c.value) << "'" << c.text << "'";
}

TEST(RenderScale, SetKeepsToTheAllowedRange) {
    // Out-of-range numbers go to the nearer end, 0.2 to kMin and 7 to kMax. NaN has no nearer end,
    // since it compares false with everything, so it becomes the default.
    const std::pair<float, float> cases[] = {
        {0.6f, 0.6f}, {0.2f, RenderScale::kMin}, {7.f, RenderScale::kMax}, {NAN, RenderScale::kDefault}};
    for (auto [given, kept] : cases) {
        RenderScale::Set(given);
        EXPECT_FLOAT_EQ(RenderScale::Current(), kept) << given;
    }
    // This test has no fixture to restore the shared scale for the tests that run after it.
    RenderScale::Set(RenderScale::kDefault);
}

TEST_F(PrefsFile, StoredValuesReadAsTheNearestAllowedScaleOrTheDefault) {
    EXPECT_FLOAT_EQ(RenderScale::FromPreferences(), RenderScale::kDefault) << "nothing stored";
    // Stored text is treated more mildly than Parse treats its input: "0.1" reads as 0.5 and "2.5"
    // as 1, and only text that is no usable number gives the default.
    const std::pair<const char*, float> cases[] = {{"0.6", 0.6f},
                                                   {"1", 1.f},
                                                   {"0.1", 0.5f},
                                                   {"2.5", 1.f},
                                                   {"fast", RenderScale::kDefault},
                                                   {"", RenderScale::kDefault},
                                                   {"nan", RenderScale::kDefault}};
    for (auto [stored, read] : cases) {
        Preferences::SetString(RenderScale::kPreferenceKey, stored);
        EXPECT_FLOAT_EQ(RenderScale::FromPreferences(), read) << "'" << stored << "'";
    }
}

TEST_F(PrefsFile, SetAndSaveAppliesNowAndIsReadBackByTheNextRun) {
    RenderScale::SetAndSave(0.625f);
    EXPECT_FLOAT_EQ(RenderScale::Current(), 0.625f);
    // Set changes the live scale alone, so the 0.625 saved before must still be what the reload
    // finds.
    RenderScale::Set(1.f);
    Preferences::Reload();  // what the next run finds on disk
    // The tolerance allows for a stored text with fewer digits: 0.63, for example, is 0.005 away
    // from 0.625.
    EXPECT_NEAR(RenderScale::FromPreferences(), 0.625f, 0.005f);
    RenderScale::SetAndSave(9.f);
    Preferences::Reload();
    EXPECT_FLOAT_EQ(RenderScale::FromPreferences(), 1.f) << "the clamped value is what is stored";
}

}  // namespace
}  // namespace Engine
