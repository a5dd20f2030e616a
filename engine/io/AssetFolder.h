#pragma once
// The read-only asset folder. Every path the game or a data file names is relative to it; a path
// that would leave it (absolute, "..", or a link pointing outside) is refused.
#include <optional>
#include <string>
#include <string_view>

namespace Engine {

class AssetFolder {
public:
    /// The folder in use: set by --assets, else $BREVMOOR_ASSETS, else "assets".
    static std::string Root();
    static void SetRoot(std::string dir);

    /// The file system path of an asset, or nullopt (with a reason) when the path is refused.
    static std::optional<std::string> Resolve(std::string_view relativePath, std::string* error = nullptr);
    /// Reads a whole asset on the calling thread; nullopt with a reason when it cannot.
    static std::optional<std::string> ReadText(std::string_view relativePath, std::string* error = nullptr);
    static bool Exists(std::string_view relativePath);
};

}  // namespace Engine
