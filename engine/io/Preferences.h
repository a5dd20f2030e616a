#pragma once
// The player's persistent key-value store of strings. Loaded on first use from the preferences
// file ($XDG_DATA_HOME/brevmoor/preferences.json, or the file --prefs names). Changes stay in
// memory until Save(), which replaces the file atomically: a crash leaves either the old or the new
// file, never a half-written one. A damaged file is moved aside as "<file>.bad" with a warning,
// and the store starts empty. Safe to call from any thread.
#include <string>
#include <string_view>

namespace Engine {

class Preferences {
public:
    static std::string GetString(std::string_view key, std::string_view defaultValue = "");
    static void SetString(std::string_view key, std::string_view value);
    static bool HasKey(std::string_view key);
    static void DeleteKey(std::string_view key);
    static void DeleteAll();
    /// Writes the store to disk; false (and an error logged) when the file cannot be written.
    static bool Save();

    /// Uses another file from now on; the store is read again from it on next use.
    static void SetFile(std::string path);
    /// The file in use.
    static std::string File();
    /// Forgets what is in memory, so the next call reads the file again (tests).
    static void Reload();
};

}  // namespace Engine
