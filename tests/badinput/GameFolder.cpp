#include "tests/badinput/GameFolder.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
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
        // A huge (sparse) file is known by its size and time: reading it would take gigabytes.
        if (e.type == fs::file_type::regular && it->file_size() > (16u << 20))
            e.content = "<" + std::to_string(it->file_size()) + " bytes, written at " +
                        std::to_string(it->last_write_time().time_since_epoch().count()) + ">";
        else if (e.type == fs::file_type::regular)
            e.content = ReadAll(it->path());
        if (e.type == fs::file_type::symlink) e.content = fs::read_symlink(it->path()).string();
        // lexically: fs::relative would follow a link to what it names
        entries[it->path().lexically_relative(tree_).string()] = std::move(e);
    }
    return entries;
}

GameRun GameFolder::Run(const RunOptions& options) const {
    return Wait(Start(options));
}

RunningGame GameFolder::Start(const RunOptions& options) const {
    RunningGame game;
    game.options = options;
    game.logFile = out_ / (options.name + ".log");
    game.errFile = out_ / (options.name + "-stderr.txt");
    std::vector<std::string> argv = {BREVMOOR_GAME_BINARY};
    if (options.validate) argv.push_back("validate");
    argv.insert(argv.end(), {"--assets", assets().string()});
    if (!options.validate) {
        if (options.prefsOption) argv.insert(argv.end(), {"--prefs", prefs().string()});
        argv.insert(argv.end(), {"--log", game.logFile.string()});
    }
    argv.insert(argv.end(), options.args.begin(), options.args.end());
    // The test program's own environment points at the build's folders; the game sees only the tree.
    std::map<std::string, std::optional<std::string>> vars;
    for (char** e = environ; *e; ++e) {
        std::string_view v(*e);
        auto eq = v.find('=');
        if (eq != std::string_view::npos) vars[std::string(v.substr(0, eq))] = std::string(v.substr(eq + 1));
    }
    vars.erase("BREVMOOR_ASSETS");
    vars["HOME"] = (tree_ / "home").string();
    vars["XDG_DATA_HOME"] = (tree_ / "home" / ".local" / "share").string();
    vars["ALSOFT_DRIVERS"] = "null";
    vars["SDL_AUDIODRIVER"] = "dummy";
    vars["SDL_VIDEODRIVER"] = "offscreen";
    for (auto& [name, value] : options.env)
        vars[name] = value;
    std::vector<std::string> env;
    for (auto& [name, value] : vars)
        if (value) env.push_back(name + "=" + *value);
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
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, game.errFile.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    posix_spawn_file_actions_addchdir_np(&actions, (tree_ / "work").c_str());
    // A limit on file sizes passes to the child with the ignored SIGXFSZ (neither survives
    // nor harms this process: both are put back at once).
    struct rlimit oldLimit {};
    struct sigaction oldAction {};
    if (options.fileSizeLimit) {
        ::getrlimit(RLIMIT_FSIZE, &oldLimit);
        struct rlimit limit = oldLimit;
        limit.rlim_cur = options.fileSizeLimit;
        ::setrlimit(RLIMIT_FSIZE, &limit);
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        ::sigaction(SIGXFSZ, &ignore, &oldAction);
    }
    pid_t pid = 0;
    int spawned = posix_spawn(&pid, argp[0], &actions, nullptr, argp.data(), envp.data());
    if (options.fileSizeLimit) {
        ::setrlimit(RLIMIT_FSIZE, &oldLimit);
        ::sigaction(SIGXFSZ, &oldAction, nullptr);
    }
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        throw std::runtime_error(std::string("cannot start the game: ") + std::strerror(spawned));
    game.pid = pid;
    return game;
}

GameRun GameFolder::Wait(const RunningGame& game) const {
    GameRun run;
    int status = 0;
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::duration<double>(game.options.timeoutSeconds);
    while (::waitpid(game.pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            run.timedOut = true;
            ::kill(game.pid, SIGKILL);
            ::waitpid(game.pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (!run.timedOut) {
        if (WIFSIGNALED(status)) run.signal = WTERMSIG(status);
        if (WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
    }
    run.log = ReadAll(game.logFile);
    run.stderrText = ReadAll(game.errFile);
    return run;
}

std::string GameFolder::LogSoFar(const RunningGame& game) const {
    return ReadAll(game.logFile);
}

}  // namespace BadInput
