// A phone may die at any moment, also while the player's language choice is being saved: the
// preferences file must stay valid and hold the choice before or the one being saved, and the
// next start leaves no temporary file of the interrupted save behind.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

#include "engine/ui/Dropdown.h"
#include "game/Localization/LanguageSelector.h"
#include "game/Localization/LocalizationManager.h"
#include "tests/game/StoryTestSupport.h"

using namespace Brevmoor::Localization;

namespace {

const std::vector<std::string> kCodes = {"en", "ru", "pt"};

class LanguageSaveKill : public StoryTest::StoryWorld {
protected:
    int Temporaries() const {
        int n = 0;
        for (auto& entry : std::filesystem::directory_iterator(dir))
            n += entry.path().filename().string().starts_with("prefs.json.tmp-");
        return n;
    }

    // The child: a selector over the manager, switched language after language through its
    // dropdown. Before each switch it writes the index it is about to save to `out`.
    [[noreturn]] void SaveForever(int out) {
        for (const auto& code : kCodes)
            WriteAsset("Localization/" + code + ".json", R"({"ui": {"newGame": ")" + code + R"("}})");
        auto& o = world.CreateObject("Localization");
        o.SetActive(false);
        auto* manager = o.AddComponent<LocalizationManager>();
        manager->supportedLanguages = kCodes;
        o.SetActive(true);
        auto& s = world.CreateObject("Selector");
        s.SetActive(false);
        auto* dropdown = s.AddComponent<Engine::Dropdown>();
        s.AddComponent<LanguageSelector>();
        s.SetActive(true);
        world.Step(StoryTest::kFrame);  // the selector fills the dropdown in its first frame
        for (int i = 1;; ++i) {
            char index = static_cast<char>(i % 3);
            if (write(out, &index, 1) != 1) _exit(0);
            dropdown->SetValue(index);  // saves at once
        }
    }
};

TEST_F(LanguageSaveKill, KilledAtRandomPointsTheFileHoldsThePreviousOrTheNewChoice) {
    Engine::Preferences::SetString("SelectedLanguage", "en");
    ASSERT_TRUE(Engine::Preferences::Save());
    std::mt19937 rng(20261224);
    const std::string file = (dir / "prefs.json").string();
    std::string previous = "en";  // the file's value when the round starts
    int interrupted = 0;          // rounds whose kill left a temporary file
    for (int round = 0; round < 1000; ++round) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(fds[0]);
            SaveForever(fds[1]);
        }
        close(fds[1]);
        // Let it start a random number of saves, then kill it a random moment later, wherever it is.
        int saves = std::uniform_int_distribution<int>(1, 6)(rng);
        char index = 0;
        std::vector<char> begun;
        while (static_cast<int>(begun.size()) < saves && read(fds[0], &index, 1) == 1)
            begun.push_back(index);
        usleep(std::uniform_int_distribution<unsigned>(0, 400)(rng));
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        while (read(fds[0], &index, 1) == 1)
            begun.push_back(index);
        close(fds[0]);
        ASSERT_FALSE(begun.empty());

        std::string text = SavedFile();
        auto doc = nlohmann::json::parse(text, nullptr, false);
        ASSERT_TRUE(doc.is_object()) << "round " << round << ": the file is not valid JSON: [" << text << "]";
        ASSERT_TRUE(doc.contains("SelectedLanguage") && doc["SelectedLanguage"].is_string())
            << "round " << round;
        std::string saved = doc["SelectedLanguage"];
        // The save the kill interrupted, or the one finished before it.
        std::string last = kCodes[static_cast<size_t>(begun.back())];
        std::string before =
            begun.size() > 1 ? kCodes[static_cast<size_t>(begun[begun.size() - 2])] : previous;
        ASSERT_TRUE(saved == last || saved == before) << "round " << round << ": saved " << saved
                                                      << ", last begun " << last << ", before it " << before;
        previous = saved;

        // A kill between writing the temporary file and renaming it leaves that file; the next
        // start removes it.
        interrupted += Temporaries() > 0;
        Engine::Preferences::Reload();
        EXPECT_EQ(Engine::Preferences::GetString("SelectedLanguage"), saved);
        ASSERT_EQ(Temporaries(), 0) << "round " << round << ": a temporary file outlived the next start";
    }
    RecordProperty("killsThatLeftATemporaryFile", interrupted);
}

}  // namespace
