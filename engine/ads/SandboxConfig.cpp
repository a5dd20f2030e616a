/*
 * Turns JSON text into sandbox settings, starting from the defaults and overwriting a field only
 * after its value has passed the checks. Problems are collected as messages, so one bad key does
 * not keep the others from being read. LoadSandboxConfig screens the path and reads the file, then
 * hands the text to ParseSandboxConfig, which reads simple keys through Reader and the rest by
 * hand.
 */
#include "engine/ads/SandboxConfig.h"

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

namespace Engine::Ads {

namespace {

using nlohmann::json;

// Holds references only, so it must not outlive the parsed root, the file name or the result's
// error list.
struct Reader {
    const json& root;
    const std::string& file;
    std::vector<std::string>& errors;

    void Fail(const std::string& key, const std::string& problem) {
        errors.push_back(file + ": /" + key + ": " + problem);
    }
    // A missing key leaves `out` alone without an error. Both bounds are inclusive: a fillRate of
    // 1 is taken, while 1.5 adds an error and keeps 0.9.
    void Number(const char* key, double& out, double min, double max) {
        if (!root.contains(key)) return;
        const json& v = root[key];
        if (!v.is_number()) return Fail(key, "expected a number");
        double d = v.get<double>();
        if (d < min || d > max)
            return Fail(key,
                        "expected a number in [" + std::to_string(min) + ", " + std::to_string(max) + "]");
        out = d;
    }
    void Strings(const char* key, std::vector<std::string>& out) {
        if (!root.contains(key)) return;
        const json& v = root[key];
        if (!v.is_array()) return Fail(key, "expected an array of strings");
        // Collected aside so that a bad element leaves `out` whole: ["a", 3] reports index 1 and
        // keeps the old list. An empty array is valid and does replace it.
        std::vector<std::string> values;
        for (size_t i = 0; i < v.size(); ++i) {
            if (!v[i].is_string())
                return Fail(std::string(key) + "/" + std::to_string(i), "expected a string");
            values.push_back(v[i].get<std::string>());
        }
        out = std::move(values);
    }
};

constexpr double kHuge = 1e9;

}  // namespace

SandboxConfigResult ParseSandboxConfig(const std::string& jsonText, const std::string& fileName) {
    SandboxConfigResult result;
    // The last argument turns parse exceptions off; malformed text comes back as a discarded value
    // instead.
    json root = json::parse(jsonText, nullptr, false);
    if (root.is_discarded()) {
        result.errors.push_back(fileName + ": not valid JSON");
        return result;
    }
    if (!root.is_object()) {
        result.errors.push_back(fileName + ": /: expected an object");
        return result;
    }
    static const std::set<std::string> known{"initDelaySeconds",
                                             "initErrors",
                                             "fillRate",
                                             "loadLatencySeconds",
                                             "precacheShare",
                                             "expirySeconds",
                                             "showFailureRate",
                                             "closeButtonDelaySeconds",
                                             "autoCloseSeconds",
                                             "placements",
                                             "seed"};
    // An unknown key is reported, which exposes misspellings, but the known keys are still read.
    for (auto it = root.begin(); it != root.end(); ++it)
        if (!known.count(it.key())) result.errors.push_back(fileName + ": /" + it.key() + ": unknown key");

    SandboxConfig& c = result.config;
    Reader r{root, fileName, result.errors};
    r.Number("initDelaySeconds", c.initDelaySeconds, 0, kHuge);
    r.Strings("initErrors", c.initErrors);
    r.Number("fillRate", c.fillRate, 0, 1);
    r.Number("precacheShare", c.precacheShare, 0, 1);
    // Negative values are let through because 0 or less means the ad never expires.
    r.Number("expirySeconds", c.expirySeconds, -kHuge, kHuge);
    r.Number("showFailureRate", c.showFailureRate, 0, 1);
    r.Number("closeButtonDelaySeconds", c.closeButtonDelaySeconds, 0, kHuge);
    r.Strings("placements", c.placements);
    if (root.contains("loadLatencySeconds")) {
        const json& v = root["loadLatencySeconds"];
        // The size test must come before the element accesses, which are not valid on a shorter
        // array.
        if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number())
            r.Fail("loadLatencySeconds", "expected [min, max] in seconds");
        else if (v[0].get<double>() < 0 || v[1].get<double>() < v[0].get<double>())
            r.Fail("loadLatencySeconds", "expected 0 <= min <= max");
        else {
            c.loadLatencyMinSeconds = v[0].get<double>();
            c.loadLatencyMaxSeconds = v[1].get<double>();
        }
    }
    // An explicit null counts as absent, so the ad keeps waiting for its close button.
    if (root.contains("autoCloseSeconds") && !root["autoCloseSeconds"].is_null()) {
        // -1 lies outside the accepted range, so it survives only when Number rejected the value;
        // 0 is a real setting and is stored.
        double seconds = -1;
        r.Number("autoCloseSeconds", seconds, 0, kHuge);
        if (seconds >= 0) c.autoCloseSeconds = seconds;
    }
    if (root.contains("seed")) {
        const json& v = root["seed"];
        // The parser stores non-negative integers as unsigned, so 7 passes while -7 and 7.0 are
        // reported.
        if (!v.is_number_unsigned())
            r.Fail("seed", "expected a non-negative integer");
        else
            c.seed = v.get<unsigned>();
    }
    return result;
}

SandboxConfigResult LoadSandboxConfig(const std::string& path) {
    std::error_code ec;
    // The error code overload reports a failed lookup without throwing.
    auto status = std::filesystem::status(path, ec);
    if (!std::filesystem::exists(status)) return {};
    // Opening a FIFO would wait for a writer forever, and a folder reads as nothing.
    if (!std::filesystem::is_regular_file(status)) return {SandboxConfig{}, {path + ": not a regular file"}};
    std::ifstream in(path, std::ios::binary);
    if (!in) return {SandboxConfig{}, {path + ": cannot be read"}};
    std::stringstream ss;
    ss << in.rdbuf();
    return ParseSandboxConfig(ss.str(), path);
}

}  // namespace Engine::Ads
