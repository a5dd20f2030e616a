#pragma once
// A throw-away home for one run of the real game binary:
//
//   <base>/tree/assets/      a copy of the build's asset folder (--assets)
//   <base>/tree/prefs.json   the preferences file (--prefs; absent until a case writes it)
//   <base>/tree/home/        HOME and XDG_DATA_HOME, so no default path leads out of the tree
//   <base>/tree/work/        the working folder
//   <base>/out/              the game's log (--log) and its stderr, outside the snapshot
//
// Everything hostile a case makes lives under the tree; Snapshot() records the tree so a case can
// see that the game changed nothing it was not allowed to.
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace BadInput {

struct GameRun {
    bool timedOut = false;
    int signal = 0;          // the signal that ended the game, 0 when it exited
    int exitCode = -1;       // when it exited
    std::string log;         // the --log file
    std::string stderrText;  // stdout and stderr
};

/// How to start the game.
struct RunOptions {
    std::vector<std::string> args = {};  // after the folder's own options
    double timeoutSeconds = 20;
    /// `brevmoor validate --assets <tree>/assets <args>`: no --prefs, no --log.
    bool validate = false;
    /// Pass --prefs <tree>/prefs.json; without it the game finds its file from HOME.
    bool prefsOption = true;
    /// Variables to set ("HOME", "/x"), or to leave out (a nullopt value).
    std::vector<std::pair<std::string, std::optional<std::string>>> env = {};
    /// The largest file the game may write (RLIMIT_FSIZE, SIGXFSZ ignored: a write past it fails
    /// as on a full disk); 0 for no limit.
    std::size_t fileSizeLimit = 0;
    /// Its --log and stderr files below the folder's output folder (runs at once need their own).
    std::string name = "game";
};

/// A game started and not yet waited for.
struct RunningGame {
    int pid = -1;
    RunOptions options;
    std::filesystem::path logFile, errFile;
};

/// One file system entry as the snapshot sees it (links are not followed, FIFOs not opened).
struct TreeEntry {
    std::filesystem::file_type type = std::filesystem::file_type::none;
    std::filesystem::perms perms = std::filesystem::perms::none;
    std::string content;  // regular files: the bytes (a huge one: its size and time); links: the target
    bool operator==(const TreeEntry&) const = default;
};

class GameFolder {
public:
    GameFolder();
    ~GameFolder();
    GameFolder(const GameFolder&) = delete;
    GameFolder& operator=(const GameFolder&) = delete;

    const std::filesystem::path& tree() const { return tree_; }
    std::filesystem::path assets() const { return tree_ / "assets"; }
    std::filesystem::path prefs() const { return tree_ / "prefs.json"; }

    /// The text of a file below the tree ("assets/scenes/MainMenu.json").
    std::string Read(const std::string& relative) const;
    /// Replaces (or makes) a file below the tree.
    void Write(const std::string& relative, const std::string& bytes) const;
    /// Replaces a file below the tree by a FIFO that nobody writes to, or by an empty folder.
    void MakeFifo(const std::string& relative) const;
    void MakeFolder(const std::string& relative) const;
    void Remove(const std::string& relative) const;

    /// Every entry below the tree by its relative path.
    std::map<std::string, TreeEntry> Snapshot() const;

    /// Runs the game and waits for it; kills it (by its id) when it runs longer than the options'
    /// timeout.
    GameRun Run(const RunOptions& options) const;
    /// Starts the game and returns at once; Wait() ends the run as Run() does.
    RunningGame Start(const RunOptions& options) const;
    GameRun Wait(const RunningGame& game) const;
    /// What a running game has logged so far.
    std::string LogSoFar(const RunningGame& game) const;

private:
    std::filesystem::path base_, tree_, out_;
};

}  // namespace BadInput
