#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include "engine/ads/SandboxConfig.h"
#include "tests/Platform.h"

using namespace Engine::Ads;

TEST(SandboxConfig, ReadsEveryKey) {
    // The two-element loadLatencySeconds array is split into separate minimum and maximum fields,
    // which are checked one by one below.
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
    // Each text has one fault, and the test asks for exactly one error. The path counts array
    // elements from 0, so the 3 in ["a", 3] is /initErrors/1. Key names are case-sensitive, which
    // makes "fillrate" an unknown key.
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
    // Comparing with a default-built config keeps the test valid when the default numbers change.
    const SandboxConfig defaults;
    for (const Case& c : cases) {
        auto r = ParseSandboxConfig(c.json, "ads.json");
        ASSERT_EQ(r.errors.size(), 1u) << c.json;
        EXPECT_EQ(r.errors[0], c.error);
        // With a fillRate of 1.5 or a latency of [3, 1], the rejected number must not reach the
        // config.
        EXPECT_EQ(r.config.fillRate, defaults.fillRate) << c.json;
        EXPECT_EQ(r.config.loadLatencyMaxSeconds, defaults.loadLatencyMaxSeconds) << c.json;
        EXPECT_FALSE(r.config.autoCloseSeconds.has_value()) << c.json;
    }
}

TEST(SandboxConfig, MissingFileGivesDefaultsAndNullAutoCloseIsOff) {
    auto missing = LoadSandboxConfig("/nonexistent");
    EXPECT_TRUE(missing.errors.empty());
    auto nullClose = ParseSandboxConfig(R"({"autoCloseSeconds": null})", "a.json");
    EXPECT_TRUE(nullClose.errors.empty());
    EXPECT_FALSE(nullClose.config.autoCloseSeconds.has_value());
}

// The settings follow the asset folder's rules: what is not a small regular file inside the
// folder gives the defaults and an error naming the file, without blocking on a FIFO.
TEST(SandboxConfig, SettingsTheAssetFolderRefusesGiveDefaultsAndAnError) {
    namespace fs = std::filesystem;
    std::string base = (fs::temp_directory_path() / "brevmoor-sandbox-XXXXXX").string();
    ASSERT_TRUE(::mkdtemp(base.data()));
    const fs::path assets = fs::path(base) / "assets", file = assets / "ads" / "sandbox.json";
    std::ofstream(fs::path(base) / "outside.json") << R"({"fillRate": 0.5})";
    struct Case {
        const char* what;
        std::function<void()> make;
        std::string error;  // "" when the file is read
    };
    const Case cases[] = {
        {"a FIFO", [&] { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); }, ": not a regular file (a FIFO)"},
        {"a folder", [&] { fs::create_directory(file); }, ": not a regular file (a directory)"},
        {"a link out", [&] { fs::create_symlink(fs::path(base) / "outside.json", file); },
         ": asset path leaves the asset folder: ads/sandbox.json"},
        {"2 MB",
         [&] {
             std::ofstream(file) << "{}";
             fs::resize_file(file, 2u << 20);
         },
         ": the file is 2097152 bytes, more than the limit of 1048576"},
        {"a link inside",
         [&] {
             std::ofstream(assets / "ads" / "real.json") << R"({"fillRate": 0.5})";
             fs::create_symlink("real.json", file);
         },
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (::Tests::kUnderNode && c.what == std::string("a FIFO")) continue;  // Node makes no FIFOs
        fs::remove_all(assets);
        fs::create_directories(assets / "ads");
        c.make();
        auto r = LoadSandboxConfig(assets.string());
        if (c.error.empty()) {
            EXPECT_TRUE(r.errors.empty());
            EXPECT_EQ(r.config.fillRate, 0.5);
            continue;
        }
        EXPECT_EQ(r.errors, std::vector<std::string>{file.string() + c.error});
        EXPECT_EQ(r.config.fillRate, SandboxConfig{}.fillRate);
    }
    fs::remove_all(base);
}
