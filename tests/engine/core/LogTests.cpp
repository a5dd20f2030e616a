#include "engine/core/Log.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/World.h"
#include "tests/Platform.h"

using namespace Engine;
namespace fs = std::filesystem;

// Named and kept out of line so the trace has a frame of the test's own to find.
[[gnu::noinline]] std::string TraceFromNamedCaller() {
    std::string trace = Log::StackTrace();
    asm volatile("" ::: "memory");  // keeps the call from becoming a tail call
    return trace;
}

namespace {

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Everything written to stderr (fd 2) while it lives.
class StderrCapture {
public:
    explicit StderrCapture(std::string path) : path_(std::move(path)) {
        // Flushed first so that text already buffered goes to the real stderr. After dup2,
        // descriptor 2 refers to the open file on its own, which is why f can be closed straight
        // away.
        std::fflush(stderr);
        saved_ = dup(2);
        FILE* f = std::fopen(path_.c_str(), "w");
        dup2(fileno(f), 2);
        std::fclose(f);
    }
    ~StderrCapture() { Restore(); }
    std::string Take() {
        Restore();
        return ReadAll(path_);
    }

private:
    void Restore() {
        // Take() and the destructor both come here, and saved_ at -1 makes the second call do
        // nothing. The flush has to precede dup2 so that buffered text still reaches the file.
        if (saved_ < 0) return;
        std::fflush(stderr);
        dup2(saved_, 2);
        close(saved_);
        saved_ = -1;
    }
    std::string path_;
    int saved_ = -1;
};

TEST(Log, EverySinkGetsValidUtf8WithBadBytesEscaped) {
    struct Case {
        const char* message;
        const char* written;
    };
    const Case cases[] = {
        {"Привет, mundo: ação", "Привет, mundo: ação"},                // well-formed text is untouched
        {"stack:\n\tframe", "stack:\n\tframe"},                        // so are newlines and tabs
        {"bad \xFF byte", "bad \\xFF byte"},                           // a byte no sequence starts with
        {"cut \xD0", "cut \\xD0"},                                     // a sequence cut short at the end
        {"cut \xD0 here", "cut \\xD0 here"},                           // ... or in the middle
        {"overlong \xC0\xAF", "overlong \\xC0\\xAF"},                  // overlong '/'
        {"surrogate \xED\xA0\x80", "surrogate \\xED\\xA0\\x80"},       // UTF-16 surrogates are not text
        {"too big \xF4\x90\x80\x80", "too big \\xF4\\x90\\x80\\x80"},  // past U+10FFFF
    };
    fs::path dir = fs::temp_directory_path() / ("brevmoor-log-" + std::to_string(getpid()));
    fs::create_directories(dir);
    std::string file = (dir / "game.log").string();
    ASSERT_TRUE(Log::SetFile(file));
    LogCapture capture;
    StderrCapture err((dir / "stderr.txt").string());
    for (auto& c : cases)
        Log::Warning(c.message);
    std::string stderrText = err.Take();
    Log::SetFile("");

    std::string expectedLines;
    std::vector<std::string> expectedMessages;
    for (auto& c : cases) {
        // File and stderr lines carry a prefix and a newline while LogCapture keeps the bare
        // message, so two expectations are built.
        expectedLines += "0.000 warning " + std::string(c.written) + "\n";
        expectedMessages.push_back(c.written);
    }
    EXPECT_EQ(capture.Messages(), expectedMessages);
    EXPECT_EQ(ReadAll(file), expectedLines);
    EXPECT_EQ(stderrText, expectedLines);
    fs::remove_all(dir);
}

TEST(Log, ExcerptEscapesAndBoundsQuotedText) {
    struct Case {
        std::string text;
        // Limits the input bytes taken, not the output. In the Cyrillic case 5 bytes would end
        // inside the third two-byte letter, so the cut falls back to 4 bytes and two letters
        // remain.
        std::size_t max;
        std::string excerpt;
    };
    const Case cases[] = {
        {"plain key", 80, "plain key"},
        {"bell\a tab\t nl\n del\x7F", 80, "bell\\x07 tab\\x09 nl\\x0A del\\x7F"},
        {"\xFF\xFEraw", 80, "\\xFF\\xFEraw"},
        {std::string(10 << 20, 'k'), 8, "kkkkkkkk…"},  // a 10 MB key quotes as a few bytes
        {"ёжик", 5, "ёж…"},                            // never cuts inside a character
        {"ab\x01", 6, "ab\\x01"},                      // the limit counts input bytes
        {"", 8, ""},
    };
    for (auto& c : cases)
        EXPECT_EQ(Log::Excerpt(c.text, c.max), c.excerpt) << c.text.substr(0, 20);
    // Worst case: every byte kept grows to a four-character escape, and the ellipsis adds 3 bytes
    // in UTF-8.
    EXPECT_LE(Log::Excerpt(std::string(1 << 20, '\x01')).size(), 4 * Log::kExcerptBytes + 3);
}

TEST(Log, StackTraceNamesTheFunctionsOnTheStack) {
    std::string trace = TraceFromNamedCaller();
    EXPECT_NE(trace.find("TraceFromNamedCaller"), std::string::npos) << trace;
    if (!Tests::kUnderNode) {  // WebAssembly's frames name no module and offset
        EXPECT_NE(trace.find("test_engine_core+0x"), std::string::npos) << trace;
    }
    EXPECT_EQ(trace.find("Engine::Log::StackTrace"), std::string::npos) << "starts at its caller";
}

TEST(Log, MakingAChildPersistentWarnsThatItsRootMoves) {
    World world;
    LogCapture log;
    // Keeps the expected warning off the test output; the capture still receives it. Turned on
    // again below, as the setting outlives the test.
    Log::SetEchoToStderr(false);
    SceneObject& canvas = world.CreateObject("Canvas");
    SceneObject& tasks = world.CreateObject("TaskSystem", &canvas.transform());
    SceneObject& root = world.CreateObject("LocalizationManager");
    world.MakePersistent(root);
    world.MakePersistent(tasks);
    Log::SetEchoToStderr(true);
    // Exactly one warning: LocalizationManager is a root object already, so making it persistent
    // says nothing.
    EXPECT_EQ(log.Messages(LogLevel::Warning),
              std::vector<std::string>{"[World] MakePersistent: 'TaskSystem' is not a root object; its root "
                                       "'Canvas' and everything under it become persistent"});
    EXPECT_EQ(canvas.scene().name(), "Persistent") << "the move itself is unchanged";
    EXPECT_EQ(root.scene().name(), "Persistent");
}

}  // namespace
