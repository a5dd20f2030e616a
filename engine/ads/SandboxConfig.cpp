#include "engine/ads/SandboxConfig.h"

#include <filesystem>
#include <nlohmann/json.hpp>
#include <ostream>
#include <set>

#include <fmt/format.h>

#include "engine/files/AssetFolder.h"
#include "engine/files/FileLimits.h"
#include "engine/files/LocalFile.h"

namespace Engine::Ads {

namespace {

using nlohmann::json;

struct Reader {
    const json& root;
    const std::string& file;
    std::vector<std::string>& errors;

    void Fail(const std::string& key, const std::string& problem) {
        errors.push_back(file + ": /" + key + ": " + problem);
    }
    void Number(const char* key, double& out, double min, double max) {
        if (!root.contains(key)) return;
        const json& v = root[key];
        if (!v.is_number()) return Fail(key, "expected a number");
        double d = v.get<double>();
        if (d < min || d > max) return Fail(key, fmt::format("expected a number in [{:f}, {:f}]", min, max));
        out = d;
    }
    void Strings(const char* key, std::vector<std::string>& out) {
        if (!root.contains(key)) return;
        const json& v = root[key];
        if (!v.is_array()) return Fail(key, "expected an array of strings");
        std::vector<std::string> values;
        for (size_t i = 0; i < v.size(); ++i) {
            if (!v[i].is_string()) return Fail(fmt::format("{}/{}", key, i), "expected a string");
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

SandboxConfigResult LoadSandboxConfig(const std::string& assetDir) {
    const std::string file = (std::filesystem::path(assetDir) / kSandboxConfigPath).string();
    auto read = AssetFolder::ReadIn(assetDir, kSandboxConfigPath, FileLimits::kAdSettings);
    if (read.text) return ParseSandboxConfig(*read.text, file);
    if (read.problem == LocalFile::Problem::Missing) return {};
    return {SandboxConfig{}, {file + ": " + read.error}};
}

Validator::Kind SandboxConfigKind() {
    Validator::Kind kind;
    kind.name = "ad settings";
    kind.claimsAssetPath = [](const std::string& assetPath) { return assetPath == kSandboxConfigPath; };
    kind.claimsFile = [](const std::filesystem::path& file) {
        return file.parent_path().filename() == "ads" && file.extension() == ".json";
    };
    kind.folderFiles = [] {
        // Whatever stands at the path (a link, a FIFO, a folder) is checked as the game would
        // read it; nothing there means the defaults, as in the game.
        std::vector<Validator::Entry> entries;
        std::error_code ec;
        const auto path = std::filesystem::path(AssetFolder::Root()) / kSandboxConfigPath;
        if (std::filesystem::symlink_status(path, ec).type() != std::filesystem::file_type::not_found)
            entries.push_back({kSandboxConfigPath, path.string(), kSandboxConfigPath});
        return entries;
    };
    kind.check = [](const std::vector<Validator::Entry>& entries, std::ostream& out) {
        int errors = 0;
        for (auto& e : entries) {
            std::vector<std::string> lines;
            if (!e.assetPath.empty()) {
                lines = LoadSandboxConfig(AssetFolder::Root()).errors;
            } else {
                auto read = LocalFile::Read(e.path, FileLimits::kAdSettings, true);
                if (!read.text)
                    lines.push_back(e.name + ": cannot read the file: " + read.error);
                else
                    lines = ParseSandboxConfig(*read.text, e.name).errors;
            }
            for (auto& line : lines)
                out << line << "\n";
            errors += static_cast<int>(lines.size());
        }
        return errors;
    };
    return kind;
}

}  // namespace Engine::Ads
