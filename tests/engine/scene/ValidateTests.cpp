#include "engine/scene/Validate.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "engine/core/Reflect.h"
#include "engine/scene/ComponentCheck.h"
#include "tests/Platform.h"
#include "tests/TempAssets.h"

namespace IoTest {

// Opens a scene of the list by index, as a boot component does.
class SceneOpener : public Engine::Component {
public:
    int scene = 0;
    static void Describe(Engine::ClassBuilder<SceneOpener>& c) { c.Field("scene", &SceneOpener::scene); }
};

}  // namespace IoTest

namespace {

using Engine::Validator;
using IoTest::SceneOpener;

std::string Opener(int scene) {
    return R"({"objects": [{"name": "Boot", "components": [{"type": "SceneOpener", "scene": )" +
           std::to_string(scene) + "}]}]}";
}

// A kind of its own for *.note files kept in notes/: every file is an error naming it, so the
// output shows which kind checked what.
Validator::Kind NoteKind() {
    Validator::Kind kind;
    kind.name = "note";
    kind.claimsAssetPath = [](const std::string& p) { return p.starts_with("notes/"); };
    kind.claimsFile = [](const std::filesystem::path& p) { return p.parent_path().filename() == "notes"; };
    kind.folderFiles = [] { return std::vector<Validator::Entry>{{"notes/a.note", "unused"}}; };
    kind.check = [](const std::vector<Validator::Entry>& files, std::ostream& out) {
        for (auto& f : files)
            out << f.name << ": checked as a note\n";
        return static_cast<int>(files.size());
    };
    return kind;
}

struct ValidateTest : ::testing::Test {
    IoTest::TempAssets assets;
    std::vector<std::string> Run(const std::vector<std::string>& files, int* errors = nullptr) {
        Validator v;
        v.AddKind(NoteKind());
        std::ostringstream out;
        int n = v.Run(files, out);
        if (errors) *errors = n;
        std::vector<std::string> lines;
        std::istringstream in(out.str());
        for (std::string line; std::getline(in, line);) {
            if (auto at = line.find(assets.root()); at != std::string::npos)
                line.erase(at, assets.root().size() + 1);
            lines.push_back(line);
        }
        return lines;
    }
};

TEST_F(ValidateTest, WholeFolderChecksTheListItsScenesWithTheListAndEveryKind) {
    struct Case {
        const char* list;
        std::string boot;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {R"(["scenes/Boot.json", "scenes/Menu.json"])", Opener(1), {"notes/a.note: checked as a note"}},
        {"[]",
         Opener(1),
         {"scenes.json: the scene list is empty, so the game has no scene to start",
          "notes/a.note: checked as a note"}},
        {R"(["scenes/Boot.json", "scenes/Menu.json"])",
         Opener(2),
         {"scenes/Boot.json: objects[0].components[0].scene: no scene at index 2",
          "notes/a.note: checked as a note"}},
        {R"(["scenes/Boot.json", "scenes/Menu.json"])",
         Opener(-1),
         {"scenes/Boot.json: objects[0].components[0].scene: no scene at index -1",
          "notes/a.note: checked as a note"}},
        // Rules look at sound files only: a file with errors is not read further.
        {R"(["scenes/Boot.json"])",
         R"({"objects": [{"components": [{"type": "SceneOpener", "scene": -1, "x": 1}]}]})",
         {"scenes/Boot.json: objects[0].components[0].x: unknown field 'x' of SceneOpener (fields: scene)",
          "notes/a.note: checked as a note"}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.list + std::string(" ") + c.boot);
        assets.Write("scenes.json", c.list);
        assets.Write("scenes/Boot.json", c.boot);
        assets.Write("scenes/Menu.json", R"({"objects": []})");
        int errors = 0;
        EXPECT_EQ(Run({}, &errors), c.lines);
        EXPECT_EQ(errors, static_cast<int>(c.lines.size()));
    }
}

TEST_F(ValidateTest, WholeFolderChecksPartsThroughTheirScenesAndEachPartAlone) {
    assets.Write("scenes.json", R"(["scenes/Boot.json"])");
    // The part asks for a scene index the list lacks: the rule runs on the part alone, and on the
    // scene through its instance, which says where the part's object came from.
    assets.Write("scenes/parts/Opener.json", Opener(5));
    assets.Write("scenes/parts/rooms/Unused.json", R"({"objects": [{"colour": 1}]})");
    assets.Write("scenes/Boot.json", R"({"objects": [{"id": "boot", "part": "scenes/parts/Opener.json"}]})");
    int errors = 0;
    EXPECT_EQ(
        Run({}, &errors),
        (std::vector<std::string>{
            "scenes/parts/Opener.json: objects[0].components[0].scene: no scene at index 5 (in instance "
            "'boot' at scenes/Boot.json: objects[0])",
            "scenes/parts/Opener.json: objects[0].components[0].scene: no scene at index 5",
            "scenes/parts/rooms/Unused.json: objects[0].colour: unknown key 'colour'",
            "notes/a.note: checked as a note",
        }));
    EXPECT_EQ(errors, 4);
}

TEST_F(ValidateTest, GivenFilesAreCheckedByTheirKindOnlyAndNeverBlock) {
    BREVMOOR_NEEDS_PROCESSES();
    assets.Write("scenes.json", R"(["scenes/Boot.json"])");
    assets.Write("scenes/Boot.json", Opener(3));
    assets.Write("notes/n.json", R"({"not": "a scene"})");
    // Outside the asset folder a file is known by its folder's name.
    const std::string outside = assets.root() + "-outside";
    std::filesystem::create_directories(outside + "/notes");
    std::ofstream(outside + "/notes/m.json") << "{}";
    ASSERT_EQ(mkfifo((assets.root() + "/scenes/Pipe.json").c_str(), 0644), 0);
    const std::string r = assets.root() + "/";
    auto lines = Run({r + "notes/n.json", outside + "/notes/m.json", r + "scenes/Boot.json",
                      r + "scenes/Pipe.json", r + "scenes.json", r + "scenes/None.json"});
    std::filesystem::remove_all(outside);
    EXPECT_EQ(lines, (std::vector<std::string>{
                         // A scene checked alone still sees the asset folder's list (1 scene).
                         "scenes/Boot.json: objects[0].components[0].scene: no scene at index 3",
                         "scenes/Pipe.json: cannot read the file: not a regular file (a FIFO)",
                         "scenes/None.json: cannot read the file: No such file or directory",
                         "notes/n.json: checked as a note",
                         "outside/notes/m.json: checked as a note",
                     }));
}

}  // namespace

namespace Tests {
/// The test classes above, for scene files (the program's REGISTER list names this).
void RegisterValidateTestClasses() {
    Engine::Registry::Add<IoTest::SceneOpener>();
    Engine::ComponentCheck::Register<IoTest::SceneOpener>(
        [](const IoTest::SceneOpener& o, Engine::ComponentCheck& check) {
            auto* list = check.sceneList();
            if (o.scene < 0 || (list && o.scene >= static_cast<int>(list->size())))
                check.Fail("scene", "no scene at index " + std::to_string(o.scene));
        });
}
}  // namespace Tests
