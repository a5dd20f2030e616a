#pragma once
// The player's persistent key-value store of strings. Loaded on first use from the preferences
// file ($XDG_DATA_HOME/brevmoor/preferences.json, else $HOME/.local/share/brevmoor/, or the file
// --prefs names). Changes stay in memory until Save(), which merges them onto what the file holds
// now (another game process sharing the file may have saved since: its keys stay, and the keys
// this process set or deleted win), writes a temporary file of its own beside it and renames it
// over the file: a crash leaves either the old or the new file, never a half-written one.
// Saves and the clean-up at load take a lock on the file's folder; temporary files that a save
// killed before its rename left behind are removed at the next load.
//
// A damaged file is moved aside as "<file>.bad" with a warning, and the store starts empty. Only
// a regular file of at most kMaxFileBytes is ever read or replaced: anything else the path names
// (a directory, a device, a FIFO, a huge file, a read-only file) is reported with a warning and
// left alone, the store starts empty and Save() refuses. A symbolic link stays a link: the file
// it leads to is read and replaced if it sits in a folder this user owns, else the path is
// refused the same way. Without a usable home (HOME unset, empty, relative or missing, and no
// XDG_DATA_HOME) nothing is created anywhere: settings last for the run, said once with a
// warning, and Save() returns false. Opening never blocks. Safe to call from any thread.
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
    /// Without a usable home, false and nothing logged (the load warned).
    static bool Save();

    /// Uses another file from now on; the store is read again from it on next use.
    static void SetFile(std::string path);
    /// The file in use ("" when there is no usable home).
    static std::string File();
    /// Forgets what is in memory, so the next call reads the file again (tests).
    static void Reload();
    /// Called after every Save() that replaced the file, on the saving thread, with the file's
    /// path (the web build copies it into the browser's storage). Must not call Preferences.
    /// One listener at a time; an empty function removes it.
    static void SetSavedListener(std::function<void(const std::string& file)> listener);
};

}  // namespace Engine
