#include "engine/files/AssetFolder.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>

namespace Engine {
namespace fs = std::filesystem;

namespace {
std::mutex gRootMutex;
std::string gRoot;
bool gRootSet = false;

bool IsInside(const fs::path& root, const fs::path& p) {
    auto r = root.begin(), q = p.begin();
    for (; r != root.end(); ++r, ++q) {
        if (r->empty()) continue;  // a trailing separator
        if (q == p.end() || *r != *q) return false;
    }
    return true;
}
}  // namespace

std::string AssetFolder::Root() {
    std::lock_guard lock(gRootMutex);
    if (gRootSet) return gRoot;
    const char* env = std::getenv("BREVMOOR_ASSETS");
    return env && *env ? std::string(env) : std::string("assets");
}

void AssetFolder::SetRoot(std::string dir) {
    std::lock_guard lock(gRootMutex);
    gRoot = std::move(dir);
    gRootSet = true;
}

std::optional<std::string> AssetFolder::Resolve(std::string_view relativePath, std::string* error) {
    return ResolveIn(Root(), relativePath, error);
}

std::optional<std::string> AssetFolder::ResolveIn(const std::string& rootDir, std::string_view relativePath,
                                                  std::string* error) {
    auto fail = [&](std::string why) -> std::optional<std::string> {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    if (relativePath.empty()) return fail("empty asset path");
    if (relativePath.find('\0') != std::string_view::npos) return fail("asset path contains a NUL byte");
    fs::path rel(relativePath);
    if (rel.is_absolute() || relativePath.front() == '/' || relativePath.front() == '\\')
        return fail("asset path is absolute: " + std::string(relativePath));
    for (auto& part : rel)
        if (part == "..") return fail("asset path leaves the asset folder: " + std::string(relativePath));
    std::error_code ec;
    fs::path root = fs::weakly_canonical(fs::path(rootDir), ec);
    if (ec) return fail("asset folder unusable: " + rootDir);
    fs::path full = fs::weakly_canonical(root / rel, ec);
    if (ec) return fail("cannot resolve " + std::string(relativePath) + ": " + ec.message());
    // A link inside the folder must not lead out of it.
    if (!IsInside(root, full))
        return fail("asset path leaves the asset folder: " + std::string(relativePath));
    return full.string();
}

LocalFile::ReadResult AssetFolder::Read(std::string_view relativePath, std::size_t maxBytes) {
    return ReadIn(Root(), relativePath, maxBytes);
}

LocalFile::ReadResult AssetFolder::ReadIn(const std::string& root, std::string_view relativePath,
                                          std::size_t maxBytes) {
    LocalFile::ReadResult result;
    auto path = ResolveIn(root, relativePath, &result.error);
    if (!path) {
        result.problem = LocalFile::Problem::Refused;
        return result;
    }
    struct stat st {};
    const bool rootThere = ::stat(root.c_str(), &st) == 0;
    if (!rootThere || !S_ISDIR(st.st_mode)) {
        result.problem = LocalFile::Problem::Missing;
        result.error = "the asset folder " + root + (rootThere ? " is not a folder" : " does not exist");
        return result;
    }
    result = LocalFile::Read(*path, maxBytes, true);
    if (result.problem == LocalFile::Problem::Missing) result.error.clear();
    return result;
}

std::string AssetFolder::Describe(std::string_view relativePath, const LocalFile::ReadResult& failed) {
    const std::string rel(relativePath);
    switch (failed.problem) {
        case LocalFile::Problem::Refused:
            return failed.error;
        case LocalFile::Problem::Missing:
            return "not found: " + rel + (failed.error.empty() ? "" : " (" + failed.error + ")");
        default:
            return rel + ": " + failed.error;
    }
}

std::optional<std::string> AssetFolder::ReadText(std::string_view relativePath, std::size_t maxBytes,
                                                 std::string* error) {
    auto read = Read(relativePath, maxBytes);
    if (!read.text && error) *error = Describe(relativePath, read);
    return std::move(read.text);
}

bool AssetFolder::Exists(std::string_view relativePath) {
    auto path = Resolve(relativePath);
    std::error_code ec;
    return path && fs::is_regular_file(*path, ec);
}

}  // namespace Engine
