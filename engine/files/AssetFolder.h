#pragma once
// The read-only asset folder. Every path the game or a data file names is relative to it; a path
// that would leave it (absolute, "..", or a link pointing outside) is refused.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "engine/files/LocalFile.h"

namespace Engine {

class AssetFolder {
public:
    /// The folder in use: set by --assets, else $BREVMOOR_ASSETS, else "assets".
    static std::string Root();
    static void SetRoot(std::string dir);

    /// The file system path of an asset, or nullopt (with a reason) when the path is refused.
    static std::optional<std::string> Resolve(std::string_view relativePath, std::string* error = nullptr);
    /// The same inside another folder than Root() (the ad SDK is told its folder).
    static std::optional<std::string> ResolveIn(const std::string& root, std::string_view relativePath,
                                                std::string* error = nullptr);

    /// Reads a whole asset of at most `maxBytes` (FileLimits.h has each kind's) on the calling
    /// thread. Only a regular file is read, and its size is looked at before a byte is: a folder,
    /// a FIFO or a device is refused without blocking. The result's error is the reason alone
    /// ("not a regular file (a FIFO)"), except for a refused path, whose reason names it; a
    /// missing file has none, unless the asset folder itself is missing.
    static LocalFile::ReadResult Read(std::string_view relativePath, std::size_t maxBytes);
    static LocalFile::ReadResult ReadIn(const std::string& root, std::string_view relativePath,
                                        std::size_t maxBytes);
    /// Read() as text, or nullopt with a message naming the asset ("not found: scenes/A.json",
    /// "scenes/A.json: the file is 20000000 bytes, more than the limit of 16777216").
    static std::optional<std::string> ReadText(std::string_view relativePath, std::size_t maxBytes,
                                               std::string* error = nullptr);
    /// The message ReadText gives for a failed Read().
    static std::string Describe(std::string_view relativePath, const LocalFile::ReadResult& failed);
    static bool Exists(std::string_view relativePath);
};

}  // namespace Engine
