// Scenes read straight from their text: instanced parts (ids under the instance, overrides,
// references into and inside parts, nesting), their errors, and the same errors whatever order
// a file writes its keys in.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/scene/SceneFile.h"
#include "tests/TempAssets.h"
#include "tests/engine/scene/TestComponents.h"

using namespace Engine;
using IoTest::Recorder;

namespace {

std::vector<std::string> Lines(const std::vector<SceneError>& errors) {
    std::vector<std::string> out;
    for (auto& e : errors)
        out.push_back(e.ToString());
    return out;
}

// Part files by path, as the asset folder would give them.
ScenePartReader Parts(std::map<std::string, std::string> files) {
    return
        [files = std::move(files)](const std::string& path, std::string* why) -> std::optional<std::string> {
            auto it = files.find(path);
            if (it != files.end()) return it->second;
            if (why) *why = "not found: " + path;
            return std::nullopt;
        };
}

// A lamp whose shade refers to its own bulb.
const char* kLamp = R"({"objects": [
  {"name": "Lamp", "id": "lamp", "components": [{"type": "Recorder", "label": "lamp", "partner": {"ref": "bulb"}}],
   "children": [{"name": "Bulb", "id": "bulb", "position": [0, -0.5, 0],
                 "components": [{"type": "Recorder", "label": "bulb", "speed": 1}]}]}]})";

// A room with a lamp of its own, its bulb dimmed.
const char* kRoom = R"({"objects": [
  {"name": "Floor", "id": "floor"},
  {"name": "Ceiling Lamp", "id": "lamp1", "part": "scenes/parts/Lamp.json", "position": [0, 3, 0],
   "overrides": {"bulb": {"Recorder": {"speed": 0.25, "label": "room bulb"}}}}]})";

SceneObject& ById(World& world, const std::string& id) {
    SceneObject* o = world.FindByIdOrPath(id);
    if (!o) throw std::runtime_error("no object " + id);
    return *o;
}

}  // namespace

TEST(ScenePart, InstancesComeUnderTheirObjectWithPrefixedIdsOverridesAndTheirOwnReferences) {
    const char* scene = R"({"objects": [
      {"name": "Hall Lamp", "id": "hall", "part": "scenes/parts/Lamp.json", "position": [1, 2, 3],
       "overrides": {"bulb": {"active": false, "name": "Hall Bulb",
                              "Recorder": {"label": "hall bulb", "target": {"ref": "switch"}}}}},
      {"name": "Porch Lamp", "id": "porch", "part": "scenes/parts/Lamp.json",
       "children": [{"name": "Moth", "id": "moth"}]},
      {"name": "Switch", "id": "switch",
       "components": [{"type": "Recorder", "label": "switch", "partner": {"ref": "hall/bulb"},
                       "targets": [{"ref": "porch/lamp"}, {"ref": "moth"}]}]}]})";
    World world;
    IoTest::Journal().clear();
    auto result = BuildSceneFromText(world, scene, "scenes/Hall.json", "Hall", 0,
                                     Parts({{"scenes/parts/Lamp.json", kLamp}}));
    ASSERT_TRUE(result.ok()) << ::testing::PrintToString(Lines(result.errors));
    world.SetActiveScene(*result.scene);
    world.ActivateScene(*result.scene);

    SceneObject& hall = ById(world, "hall");
    SceneObject& hallLamp = ById(world, "hall/lamp");
    SceneObject& hallBulb = ById(world, "hall/bulb");
    EXPECT_EQ(hallLamp.transform().parent(), &hall.transform()) << "the part's objects come in under it";
    EXPECT_EQ(hallBulb.transform().parent(), &hallLamp.transform());
    EXPECT_NEAR(hallBulb.transform().position().y, 1.5f, 1e-5) << "placed where the instance is";
    EXPECT_EQ(hallBulb.name(), "Hall Bulb");
    EXPECT_FALSE(hallBulb.activeSelf());
    auto* bulb = hallBulb.GetComponent<Recorder>();
    EXPECT_EQ(bulb->label, "hall bulb");
    EXPECT_FLOAT_EQ(bulb->speed, 1.f) << "a field not overridden keeps the part's value";
    EXPECT_EQ(bulb->target.get(), &ById(world, "switch")) << "an override's reference is the outer file's";

    SceneObject& porch = ById(world, "porch");
    ASSERT_EQ(porch.transform().childCount(), 2);
    EXPECT_EQ(porch.transform().GetChild(0)->object().name(), "Moth") << "its own children first";
    EXPECT_EQ(porch.transform().GetChild(1)->object().id(), "porch/lamp");
    SceneObject& porchBulb = ById(world, "porch/bulb");
    EXPECT_TRUE(porchBulb.activeSelf());
    EXPECT_EQ(porchBulb.GetComponent<Recorder>()->label, "bulb") << "overrides belong to their instance";

    EXPECT_EQ(hallLamp.GetComponent<Recorder>()->partner.get(), bulb)
        << "a reference inside a part is to its own instance's object";
    EXPECT_EQ(ById(world, "porch/lamp").GetComponent<Recorder>()->partner.get(),
              porchBulb.GetComponent<Recorder>());
    auto* sw = ById(world, "switch").GetComponent<Recorder>();
    EXPECT_EQ(sw->partner.get(), bulb) << "the outer file reaches into a part by the prefixed id";
    ASSERT_EQ(sw->targets.size(), 2u);
    EXPECT_EQ(sw->targets[0].get(), &ById(world, "porch/lamp"));
    EXPECT_EQ(sw->targets[1].get(), &ById(world, "moth"));
    EXPECT_EQ(std::count(IoTest::Journal().begin(), IoTest::Journal().end(), "hall bulb.onCreated"), 0)
        << "an inactive object's hooks wait";
}

TEST(ScenePart, PartsNestAndTheOuterOverrideWins) {
    const char* scene = R"({"objects": [
      {"name": "Bedroom", "id": "bedroom", "part": "scenes/parts/Room.json",
       "overrides": {"lamp1/bulb": {"Recorder": {"label": "bedside"}}, "floor": {"tag": "Floor"}}},
      {"name": "Kitchen", "id": "kitchen", "part": "scenes/parts/Room.json"}]})";
    World world;
    auto parts = Parts({{"scenes/parts/Lamp.json", kLamp}, {"scenes/parts/Room.json", kRoom}});
    auto result = BuildSceneFromText(world, scene, "scenes/House.json", "House", 0, parts);
    ASSERT_TRUE(result.ok()) << ::testing::PrintToString(Lines(result.errors));
    world.SetActiveScene(*result.scene);
    world.ActivateScene(*result.scene);
    auto* bedside = ById(world, "bedroom/lamp1/bulb").GetComponent<Recorder>();
    EXPECT_EQ(bedside->label, "bedside");
    EXPECT_FLOAT_EQ(bedside->speed, 0.25f) << "the room's own override stays where the scene sets none";
    EXPECT_EQ(ById(world, "kitchen/lamp1/bulb").GetComponent<Recorder>()->label, "room bulb");
    EXPECT_EQ(ById(world, "bedroom/floor").tag(), "Floor");
    EXPECT_EQ(ById(world, "kitchen/lamp1/lamp").GetComponent<Recorder>()->partner.get(),
              ById(world, "kitchen/lamp1/bulb").GetComponent<Recorder>());
    EXPECT_TRUE(ValidateSceneText(scene, "scenes/House.json", nullptr, parts).empty())
        << "the validator agrees";
    EXPECT_TRUE(ValidateSceneText(kRoom, "scenes/parts/Room.json", nullptr, parts).empty())
        << "a part alone is a scene";

    // A background load records the scene, parts and all, and builds the same objects.
    auto doc = ParseSceneText(scene, "scenes/House.json", parts);
    ASSERT_TRUE(doc->errors().empty());
    EXPECT_EQ(doc->objectCount(), 2u + 2 * 4);
    World later;
    Scene& s = later.CreateScene("House", 0, false);
    SceneBuilder builder(later, s, doc);
    builder.Finish();
    ASSERT_TRUE(builder.errors().empty()) << ::testing::PrintToString(Lines(builder.errors()));
    later.SetActiveScene(s);
    later.ActivateScene(s);
    EXPECT_EQ(ById(later, "bedroom/lamp1/bulb").GetComponent<Recorder>()->label, "bedside");
}

struct PartCase {
    const char* name;
    std::map<std::string, std::string> parts;
    const char* scene;
    std::vector<std::string> errors;
};

TEST(ScenePart, ErrorsNameTheFileTheInstanceAndThePath) {
    const std::string lamp = kLamp;
    const PartCase cases[] = {
        {"a missing part",
         {},
         R"({"objects": [{"id": "a", "part": "scenes/parts/Nope.json"}]})",
         {"s.json: objects[0].part: cannot read part 'scenes/parts/Nope.json': not found: "
          "scenes/parts/Nope.json"}},
        {"a part that instances itself through another",
         {{"scenes/parts/A.json", R"({"objects": [{"id": "b", "part": "scenes/parts/B.json"}]})"},
          {"scenes/parts/B.json", R"({"objects": [{"id": "a", "part": "scenes/parts/A.json"}]})"}},
         R"({"objects": [{"id": "top", "part": "scenes/parts/A.json"}]})",
         {"scenes/parts/B.json: objects[0].part: part 'scenes/parts/A.json' instances itself: s.json > "
          "scenes/parts/A.json > scenes/parts/B.json > scenes/parts/A.json (in instance 'b' at "
          "scenes/parts/A.json: objects[0], in instance 'top' at s.json: objects[0])"}},
        {"a scene that instances itself",
         {{"s.json", R"({"objects": []})"}},
         R"({"objects": [{"id": "me", "part": "s.json"}]})",
         {"s.json: objects[0].part: part 's.json' instances itself: s.json > s.json"}},
        {"an instance without an id",
         {{"scenes/parts/Lamp.json", lamp}},
         R"({"objects": [{"name": "Lamp", "part": "scenes/parts/Lamp.json"}]})",
         {"s.json: objects[0]: a part instance needs an \"id\": the ids of the part's objects start with "
          "it"}},
        {"two instances with one id",
         {{"scenes/parts/Lamp.json", lamp}},
         R"({"objects": [{"id": "l", "part": "scenes/parts/Lamp.json"}, {"id": "l", "part": "scenes/parts/Lamp.json"}]})",
         {"s.json: objects[1].id: duplicate id 'l' (first used at objects[0])"}},
        {"an outer id that clashes with a part's",
         {{"scenes/parts/Lamp.json", lamp}},
         R"({"objects": [{"id": "l/bulb"}, {"id": "l", "part": "scenes/parts/Lamp.json"}]})",
         {"scenes/parts/Lamp.json: objects[0].children[0].id: duplicate id 'l/bulb' (first used at s.json: "
          "objects[0]) (in instance 'l' at s.json: objects[1])",
          // The id names the first object, which has no Recorder.
          "scenes/parts/Lamp.json: objects[0].components[0].partner: dangling reference: object 'bulb' has "
          "no "
          "component of the field's type (in instance 'l' at s.json: objects[1])"}},
        {"overrides naming nothing",
         {{"scenes/parts/Lamp.json", lamp}},
         R"({"objects": [{"id": "l", "part": "scenes/parts/Lamp.json", "overrides": {
              "bulbb": {"active": false}, "bulb": {"Loader": {"scene": "x"}, "Ghost": {},
              "Recorder": {"colour": 1, "label": "x", "oldLabel": "y"}, "children": []}}}]})",
         {"s.json: objects[0].overrides.bulb.Ghost: unknown component type 'Ghost'",
          "s.json: objects[0].overrides.bulb.Loader: object 'bulb' of part 'scenes/parts/Lamp.json' has no "
          "Loader",
          "s.json: objects[0].overrides.bulb.Recorder.colour: unknown field 'colour' of Recorder (fields: "
          "label, "
          "speed, count, offset, partner, anyPartner, target, targets, onHit)",
          "s.json: objects[0].overrides.bulb.Recorder.oldLabel: 'oldLabel' and 'label' set the same field of "
          "Recorder",
          "s.json: objects[0].overrides.bulb.children: the 'children' of a part's object cannot be "
          "overridden",
          "s.json: objects[0].overrides.bulbb: part 'scenes/parts/Lamp.json' has no object with id 'bulbb'"}},
        {"an override of the wrong type",
         {{"scenes/parts/Lamp.json", lamp}},
         R"({"objects": [{"id": "l", "part": "scenes/parts/Lamp.json",
              "overrides": {"bulb": {"position": [1], "Recorder": {"speed": "fast"}}}}]})",
         {"s.json: objects[0].overrides.bulb.position: expected an array of 3 numbers, got [1]",
          "s.json: objects[0].overrides.bulb.Recorder.speed: expected a number, got a string"}},
        {"a reference into a part by a wrong id",
         {{"scenes/parts/Lamp.json", lamp}},
         R"({"objects": [{"id": "l", "part": "scenes/parts/Lamp.json"},
              {"components": [{"type": "Recorder", "target": {"ref": "l/bulbb"}, "partner": {"ref": "bulb"}}]}]})",
         {"s.json: objects[1].components[0].partner: dangling reference: no object with id 'bulb'",
          "s.json: objects[1].components[0].target: dangling reference: no object with id 'l/bulbb'"}},
        {"errors in a part, for each instance",
         {{"scenes/parts/Bad.json",
           R"({"objects": [{"id": "x", "colour": 1, "components": [{"type": "Recorder", "count": "x",
               "partner": {"ref": "nobody"}}]}]})"}},
         R"({"objects": [{"id": "a", "part": "scenes/parts/Bad.json"}, {"id": "b", "part": "scenes/parts/Bad.json"}]})",
         {"scenes/parts/Bad.json: objects[0].colour: unknown key 'colour' (in instance 'a' at s.json: "
          "objects[0])",
          "scenes/parts/Bad.json: objects[0].colour: unknown key 'colour' (in instance 'b' at s.json: "
          "objects[1])",
          "scenes/parts/Bad.json: objects[0].components[0].count: expected an integer, got a string (in "
          "instance "
          "'a' at s.json: objects[0])",
          "scenes/parts/Bad.json: objects[0].components[0].count: expected an integer, got a string (in "
          "instance "
          "'b' at s.json: objects[1])",
          "scenes/parts/Bad.json: objects[0].components[0].partner: dangling reference: no object with id "
          "'nobody' (in instance 'a' at s.json: objects[0])",
          "scenes/parts/Bad.json: objects[0].components[0].partner: dangling reference: no object with id "
          "'nobody' (in instance 'b' at s.json: objects[1])"}},
        {"a part that is not JSON",
         {{"scenes/parts/Cut.json", R"({"objects": [)"}},
         R"({"objects": [{"id": "a", "part": "scenes/parts/Cut.json", "overrides": {"x": {}}}]})",
         {"s.json: objects[0].overrides.x: part 'scenes/parts/Cut.json' has no object with id 'x'",
          "scenes/parts/Cut.json: line 1, column 14: malformed JSON: unexpected end of input; expected '[', "
          "'{', "
          "or a literal (in instance 'a' at s.json: objects[0])"}},
        {"a part that is not a path",
         {},
         R"({"objects": [{"id": "a", "part": 3}]})",
         {"s.json: objects[0].part: expected a string, got a number"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        World world;
        LogCapture log;
        auto reader = Parts(c.parts);
        auto result = BuildSceneFromText(world, c.scene, "s.json", "S", -1, reader);
        EXPECT_FALSE(result.ok());
        EXPECT_EQ(Lines(result.errors), c.errors);
        EXPECT_EQ(Lines(ValidateSceneText(c.scene, "s.json", nullptr, reader)), c.errors)
            << "the validator agrees";
        auto doc = ParseSceneText(c.scene, "s.json", reader);
        World later;
        Scene& s = later.CreateScene("S", -1, false);
        SceneBuilder builder(later, s, doc);
        builder.Finish();
        EXPECT_EQ(Lines(builder.errors()), c.errors) << "a background load agrees";
    }
}

TEST(ScenePart, PartsAreAssetPathsInsideTheAssetFolder) {
    IoTest::TempAssets assets;
    assets.Write("scenes/parts/Lamp.json", kLamp);
    assets.Write("outside.json", kLamp);
    World world;
    auto ok = BuildSceneFromText(world, R"({"objects": [{"id": "l", "part": "scenes/parts/Lamp.json"}]})",
                                 "s.json", "S", -1);
    ASSERT_TRUE(ok.ok()) << ::testing::PrintToString(Lines(ok.errors));
    EXPECT_EQ(ok.scene->roots()[0]->transform().GetChild(0)->object().id(), "l/lamp");
    const std::string outside = assets.root() + "/outside.json";
    auto bad = BuildSceneFromText(
        world,
        R"({"objects": [{"id": "a", "part": "../outside.json"}, {"id": "b", "part": ")" + outside + R"("}]})",
        "s.json", "S", -1);
    EXPECT_EQ(Lines(bad.errors),
              (std::vector<std::string>{"s.json: objects[0].part: cannot read part '../outside.json': asset "
                                        "path leaves the asset folder: "
                                        "../outside.json",
                                        "s.json: objects[1].part: cannot read part '" + outside +
                                            "': asset path is absolute: " + outside}));
}

TEST(SceneFile, ErrorsComeInKeyOrderWhateverOrderTheFileWritesItsKeysIn) {
    // The same mistakes, keys in two orders; children before an object's own keys, too.
    const char* sorted = R"({"objects": [{"children": [{"id": "a"}],
        "components": [{"count": "x", "type": "Recorder"}], "id": "a", "layer": 40, "name": 3}],
        "renderTextures": {"t": {"depth": 1}}})";
    const char* shuffled = R"({"renderTextures": {"t": {"depth": 1}}, "objects": [{"name": 3, "layer": 40,
        "id": "a", "children": [{"id": "a"}], "components": [{"type": "Recorder", "count": "x"}]}]})";
    const std::vector<std::string> errors = {
        "k.json: objects[0].layer: a layer is 0 to 31, got 40",
        "k.json: objects[0].name: expected a string, got a number",
        "k.json: objects[0].children[0].id: duplicate id 'a' (first used at objects[0])",
        "k.json: renderTextures.t.depth: unknown key 'depth'",
        "k.json: objects[0].components[0].count: expected an integer, got a string",
    };
    for (const char* text : {sorted, shuffled}) {
        World world;
        EXPECT_EQ(Lines(BuildSceneFromText(world, text, "k.json", "K", -1).errors), errors) << text;
        EXPECT_EQ(Lines(ValidateSceneText(text, "k.json")), errors) << text;
    }
}

TEST(SceneFile, KeysGivenTwice) {
    World world;
    LogCapture log;
    // A component's field keeps its last value, as a JSON document would; an object's keys and
    // the file's own are read as they come, so a second one is a mistake to report.
    auto ok = BuildSceneFromText(
        world, R"({"objects": [{"components": [{"type": "Recorder", "count": 1, "count": 2}]}]})", "d.json",
        "D", -1);
    ASSERT_TRUE(ok.ok());
    EXPECT_EQ(ok.scene->roots()[0]->GetComponent<Recorder>()->count, 2);
    EXPECT_EQ(
        Lines(ValidateSceneText(R"({"objects": [{"name": "a", "name": "b"}], "objects": []})", "d.json")),
        (std::vector<std::string>{"d.json: objects: duplicate key 'objects'",
                                  "d.json: objects[0].name: duplicate key 'name'"}));
}

TEST(SceneFile, TheExactReaderTakesWhatTheFastOneLeavesToIt) {
    // A byte order mark and a number too small for a double are JSON the fast reader hands on.
    const std::string bom = "\xEF\xBB\xBF{\"objects\": [{\"name\": \"A\", \"position\": [1e-400, 0, 0]}]}";
    World world;
    auto result = BuildSceneFromText(world, bom, "b.json", "B", -1);
    ASSERT_TRUE(result.ok()) << ::testing::PrintToString(Lines(result.errors));
    EXPECT_EQ(result.scene->roots()[0]->name(), "A");
    EXPECT_EQ(result.scene->roots()[0]->transform().localPosition().x, 0.f);
}

TEST(SceneFile, ARenderTextureAfterTheObjectsThatNameItIsStillKnown) {
    // Objects built as they are read would not know it yet: the file is read again in two phases.
    const char* text = R"({"objects": [{"id": "a", "components": [{"type": "Recorder", "label": "x"}]}],
                           "renderTextures": {"cam": {"width": 8, "height": 8}}, "$schema": "scene.schema.json"})";
    World world;
    auto result = BuildSceneFromText(world, text, "r.json", "R", -1);
    ASSERT_TRUE(result.ok()) << ::testing::PrintToString(Lines(result.errors));
    ASSERT_EQ(result.scene->roots().size(), 1u);
    EXPECT_EQ(result.scene->roots()[0]->GetComponent<Recorder>()->label, "x");
}
