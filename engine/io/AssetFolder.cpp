#include "engine/io/AssetFolder.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

namespace Engine {
namespace fs = std::filesystem;

namespace {
std::mutex gRootMutex;
std::string gRoot;
// Once this is set, the environment variable is no longer consulted.
bool gRootSet = false;

// Compares whole path components, not characters, so /data/assets2/x is not taken to be inside
// /data/assets. Both paths must already be canonical.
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
    // Returns a copy, so the caller holds nothing that a concurrent SetRoot could change.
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
    auto fail = [&](std::string why) -> std::optional<std::string> {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    if (relativePath.empty()) return fail("empty asset path");
    if (relativePath.find('\0') != std::string_view::npos) return fail("asset path contains a NUL byte");
    fs::path rel(relativePath);
    if (rel.is_absolute() || relativePath.front() == '/' || relativePath.front() == '\\')
        return fail("asset path is absolute: " + std::string(relativePath));
    // Any ".." is refused, even in "a/../b", which would stay inside.
    for (auto& part : rel)
        if (part == "..") return fail("asset path leaves the asset folder: " + std::string(relativePath));
    std::error_code ec;
    fs::path root = fs::weakly_canonical(fs::path(Root()), ec);
    if (ec) return fail("asset folder unusable: " + Root());
    // Links are followed in the part of the path that exists and the rest is kept as written, so a
    // missing file still resolves. Callers have to test for existence themselves.
    fs::path full = fs::weakly_canonical(root / rel, ec);
    if (ec) return fail("cannot resolve " + std::string(relativePath) + ": " + ec.message());
    // A link inside the folder must not lead out of it.
    if (!IsInside(root, full))
        return fail("asset path leaves the asset folder: " + std::string(relativePath));
    return full.string();
}

std::optional<std::string> AssetFolder::ReadText(std::string_view relativePath, std::string* error) {
    auto path = Resolve(relativePath, error);
    if (!path) return std::nullopt;
    std::error_code ec;
    if (!fs::is_regular_file(*path, ec)) {
        if (error) *error = "not found: " + std::string(relativePath);
        return std::nullopt;
    }
    std::ifstream in(*path, std::ios::binary);
    if (!in) {
        if (error) *error = "unreadable: " + std::string(relativePath) + ": " + std::strerror(errno);
        return std::nullopt;
    }
    // Read in one go into a string of the file's size: a stream that grows copies a big scene
    // several times over and holds three times its size at the peak.
    std::string text;
    const auto size = fs::file_size(*path, ec);
    if (!ec) {
        text.resize(size);
        in.read(text.data(), static_cast<std::streamsize>(size));
        text.resize(static_cast<size_t>(in.gcount()));
    }
    // Whatever the size said (a file that grew, or one of no known size), read to the end.
    std::ostringstream rest;
    if (in) rest << in.rdbuf();
    if (in.bad()) {
        if (error) *error = "unreadable: " + std::string(relativePath);
        return std::nullopt;
    }
    text += rest.str();
    return text;
}

bool AssetFolder::Exists(std::string_view relativePath) {
    auto path = Resolve(relativePath);
    std::error_code ec;
    return path && fs::is_regular_file(*path, ec);
}

}  // namespace Engine
