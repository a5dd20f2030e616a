/*
 * Builds a private copy of the game's assets in a temporary folder, lets a case damage it, and
 * runs the real game there as a child process. The constructor lays out the tree, the editing
 * methods change it by relative path, Snapshot records it and Run starts the game and collects its
 * result. Run depends on the work and output folders made by the constructor. A snapshot should be
 * taken after the damage and another after Run, which returns only once the child has ended.
 */
#include "tests/badinput/GameFolder.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "tests/TestPaths.h"

// POSIX leaves it to the program to declare this variable.
extern char** environ;

namespace BadInput {
namespace fs = std::filesystem;

namespace {

// A file that cannot be opened reads as empty, so a run that ended before writing its log still
// gives a result.
std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The build's asset folder also holds CMake's own files for it; the game needs only the rest.
bool IsBuildFile(const fs::path& p) {
    return p.filename() == "CMakeFiles" || p.extension() == ".cmake";
}

}  // namespace

GameFolder::GameFolder() {
    // mkdtemp overwrites the six X in place, so it needs a writable buffer.
    std::string pattern = (fs::temp_directory_path() / "brevmoor-badinput-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    base_ = pattern;
    tree_ = base_ / "tree";
    out_ = base_ / "out";
    fs::create_directories(tree_ / "home" / ".local" / "share");
    fs::create_directories(tree_ / "work");
    fs::create_directories(out_);
    fs::create_directories(assets());
    for (auto& entry : fs::directory_iterator(Tests::AssetsDir()))
        if (!IsBuildFile(entry.path()))
            fs::copy(entry.path(), assets() / entry.path().filename(), fs::copy_options::recursive);
}

GameFolder::~GameFolder() {
    std::error_code ec;
    fs::remove_all(base_, ec);
}

std::string GameFolder::Read(const std::string& relative) const {
    return ReadAll(tree_ / relative);
}

void GameFolder::Write(const std::string& relative, const std::string& bytes) const {
    fs::path p = tree_ / relative;
    fs::create_directories(p.parent_path());
    // The unnamed stream closes at the end of the statement, so the bytes are written out before
    // the method returns.
    std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

void GameFolder::MakeFifo(const std::string& relative) const {
    // mkfifo fails when the name is already taken, and cases often replace an existing asset.
    Remove(relative);
    fs::create_directories((tree_ / relative).parent_path());
    if (::mkfifo((tree_ / relative).c_str(), 0644) != 0) throw std::runtime_error("mkfifo failed");
}

void GameFolder::MakeFolder(const std::string& relative) const {
    Remove(relative);
    fs::create_directories(tree_ / relative);
}

void GameFolder::Remove(const std::string& relative) const {
    std::error_code ec;
    fs::remove_all(tree_ / relative, ec);
}

std::map<std::string, TreeEntry> GameFolder::Snapshot() const {
    std::map<std::string, TreeEntry> entries;
    for (auto it = fs::recursive_directory_iterator(tree_); it != fs::recursive_directory_iterator(); ++it) {
        TreeEntry e;
        auto status = it->symlink_status();
        e.type = status.type();
        e.perms = status.permissions();
        // Only regular files are opened: reading a FIFO here would block the test itself. Other
        // entries are compared by type and permissions, and links also by target.
        if (e.type == fs::file_type::regular) e.content = ReadAll(it->path());
        if (e.type == fs::file_type::symlink) e.content = fs::read_symlink(it->path()).string();
        entries[fs::relative(it->path(), tree_).string()] = std::move(e);
    }
    return entries;
}

GameRun GameFolder::Run(const std::vector<std::string>& args, double timeoutSeconds) const {
    const fs::path logFile = out_ / "game.log", errFile = out_ / "stderr.txt";
    std::vector<std::string> argv = {BREVMOOR_GAME_BINARY, "--assets", assets().string(), "--prefs",
                                     prefs().string(),     "--log",    logFile.string()};
    argv.insert(argv.end(), args.begin(), args.end());
    // The test program's own environment points at the build's folders; the game sees only the tree.
    std::vector<std::string> env;
    // Variables set again below are dropped first, so the child does not get two values for one
    // name. BREVMOOR_ASSETS is dropped for good, as --assets names the folder.
    for (char** e = environ; *e; ++e) {
        std::string_view v(*e);
        if (!v.starts_with("BREVMOOR_ASSETS=") && !v.starts_with("HOME=") &&
            !v.starts_with("XDG_DATA_HOME=") && !v.starts_with("SDL_VIDEODRIVER="))
            env.emplace_back(v);
    }
    env.push_back("HOME=" + (tree_ / "home").string());
    env.push_back("XDG_DATA_HOME=" + (tree_ / "home" / ".local" / "share").string());
    env.push_back("ALSOFT_DRIVERS=null");
    env.push_back("SDL_AUDIODRIVER=dummy");
    env.push_back("SDL_VIDEODRIVER=offscreen");
    // The result points into the given strings, which must stay alive and unchanged until the
    // spawn. The closing null marks the end of the array.
    auto pointers = [](std::vector<std::string>& strings) {
        std::vector<char*> p;
        for (auto& s : strings)
            p.push_back(s.data());
        p.push_back(nullptr);
        return p;
    };
    auto argp = pointers(argv), envp = pointers(env);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    // Actions run in the order they were added, so stdout already leads to the file when stderr
    // joins it. stderrText therefore holds both streams.
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    posix_spawn_file_actions_addchdir_np(&actions, (tree_ / "work").c_str());
    pid_t pid = 0;
    int spawned = posix_spawn(&pid, argp[0], &actions, nullptr, argp.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        throw std::runtime_error(std::string("cannot start the game: ") + std::strerror(spawned));

    GameRun run;
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    // With WNOHANG, waitpid returns 0 while the game is still running.
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            // After the kill, the blocking wait reaps the child, so it no longer writes when its
            // files are read.
            run.timedOut = true;
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // A run that timed out keeps signal 0 and exit code -1, so the kill sent here is not mistaken
    // for a crash.
    if (!run.timedOut) {
        if (WIFSIGNALED(status)) run.signal = WTERMSIG(status);
        if (WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
    }
    run.log = ReadAll(logFile);
    run.stderrText = ReadAll(errFile);
    return run;
}

}  // namespace BadInput
