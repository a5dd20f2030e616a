#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

#include "engine/ads/SandboxConfig.h"
#include "tests/Platform.h"

using namespace Engine::Ads;

TEST(SandboxConfig, ReadsEveryKey) {
    auto r = ParseSandboxConfig(R"({"initDelaySeconds": 2, "initErrors": ["no network"], "fillRate": 0.5,
        "loadLatencySeconds": [1, 3], "precacheShare": 0.25, "expirySeconds": 60, "showFailureRate": 0.1,
        "closeButtonDelaySeconds": 4, "autoCloseSeconds": 6, "placements": ["default", "menu"], "seed": 7})",
                                "sandbox.json");
    ASSERT_TRUE(r.errors.empty()) << r.errors.front();
    const SandboxConfig& c = r.config;
    EXPECT_EQ(c.initDelaySeconds, 2);
    EXPECT_EQ(c.initErrors, std::vector<std::string>{"no network"});
    EXPECT_EQ(c.fillRate, 0.5);
    EXPECT_EQ(c.loadLatencyMinSeconds, 1);
    EXPECT_EQ(c.loadLatencyMaxSeconds, 3);
    EXPECT_EQ(c.precacheShare, 0.25);
    EXPECT_EQ(c.expirySeconds, 60);
    EXPECT_EQ(c.showFailureRate, 0.1);
    EXPECT_EQ(c.closeButtonDelaySeconds, 4);
    EXPECT_EQ(c.autoCloseSeconds, 6.0);
    EXPECT_EQ(c.placements, (std::vector<std::string>{"default", "menu"}));
    EXPECT_EQ(c.seed, 7u);
}

TEST(SandboxConfig, BadValuesNameFileAndPathAndKeepDefaults) {
    struct Case {
        const char* json;
        const char* error;
    };
    const Case cases[] = {
        {R"({"fillRate": "high"})", "ads.json: /fillRate: expected a number"},
        {R"({"fillRate": 1.5})", "ads.json: /fillRate: expected a number in [0.000000, 1.000000]"},
        {R"({"loadLatencySeconds": [3, 1]})", "ads.json: /loadLatencySeconds: expected 0 <= min <= max"},
        {R"({"loadLatencySeconds": 2})", "ads.json: /loadLatencySeconds: expected [min, max] in seconds"},
        {R"({"initErrors": ["a", 3]})", "ads.json: /initErrors/1: expected a string"},
        {R"({"autoCloseSeconds": -1})",
         "ads.json: /autoCloseSeconds: expected a number in [0.000000, 1000000000.000000]"},
        {R"({"seed": -3})", "ads.json: /seed: expected a non-negative integer"},
        {R"({"fillrate": 1})", "ads.json: /fillrate: unknown key"},
        {R"([1, 2])", "ads.json: /: expected an object"},
        {R"({"fillRate": )", "ads.json: not valid JSON"},
    };
    const SandboxConfig defaults;
    for (const Case& c : cases) {
        auto r = ParseSandboxConfig(c.json, "ads.json");
        ASSERT_EQ(r.errors.size(), 1u) << c.json;
        EXPECT_EQ(r.errors[0], c.error);
        EXPECT_EQ(r.config.fillRate, defaults.fillRate) << c.json;
        EXPECT_EQ(r.config.loadLatencyMaxSeconds, defaults.loadLatencyMaxSeconds) << c.json;
        EXPECT_FALSE(r.config.autoCloseSeconds.has_value()) << c.json;
    }
}

TEST(SandboxConfig, MissingFileGivesDefaultsAndNullAutoCloseIsOff) {
    auto missing = LoadSandboxConfig("/nonexistent/ads/sandbox.json");
    EXPECT_TRUE(missing.errors.empty());
    auto nullClose = ParseSandboxConfig(R"({"autoCloseSeconds": null})", "a.json");
    EXPECT_TRUE(nullClose.errors.empty());
    EXPECT_FALSE(nullClose.config.autoCloseSeconds.has_value());
}

TEST(SandboxConfig, SettingsThatAreNoRegularFileGiveDefaultsAndAnErrorWithoutBlocking) {
    BREVMOOR_NEEDS_PROCESSES();
    std::string dir = (std::filesystem::temp_directory_path() / "brevmoor-sandbox-XXXXXX").string();
    ASSERT_TRUE(::mkdtemp(dir.data()));
    const std::string fifo = dir + "/fifo.json", folder = dir + "/folder.json";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::filesystem::create_directory(folder);
    for (const std::string& path : {fifo, folder}) {
        auto r = LoadSandboxConfig(path);  // a FIFO opened for reading would block here
        ASSERT_EQ(r.errors.size(), 1u) << path;
        EXPECT_EQ(r.errors[0], path + ": not a regular file");
        EXPECT_EQ(r.config.fillRate, SandboxConfig{}.fillRate);
    }
    std::filesystem::remove_all(dir);
}
