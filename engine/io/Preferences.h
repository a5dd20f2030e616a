#pragma once
// The player's persistent key-value store of strings. Loaded on first use from the preferences
// file ($XDG_DATA_HOME/brevmoor/preferences.json, or the file --prefs names). Changes stay in
// memory until Save(), which writes a temporary file of its own (a unique name per save, so two
// processes sharing the file never leave it empty for a reader) and renames it over the file: a
// crash leaves either the old or the new file, never a half-written one. A damaged file is moved
// aside as "<file>.bad" with a warning, and the store starts empty. Only a regular file of at
// most kMaxFileBytes is ever read or replaced: anything else the path names (a directory, a
// device, a FIFO, a huge file, a read-only file) is reported with a warning and left alone, the
// store starts empty and Save() refuses. Opening never blocks. Safe to call from any thread.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace Engine {

class Preferences {
public:
    /// A preferences file holds a few short strings; a larger file is not the game's.
    static constexpr std::size_t kMaxFileBytes = 1 << 20;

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
    /// Called after every Save() that replaced the file, on the saving thread, with the file's
    /// path (the web build copies it into the browser's storage). Must not call Preferences.
    /// One listener at a time; an empty function removes it.
    static void SetSavedListener(std::function<void(const std::string& file)> listener);
};

}  // namespace Engine
