#include "engine/scene/SceneFile.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "tests/engine/scene/TestComponents.h"

using namespace Engine;
using IoTest::Recorder;

namespace {

std::vector<std::string> ErrorLines(const std::vector<SceneError>& errors) {
    std::vector<std::string> out;
    for (auto& e : errors)
        out.push_back(e.ToString());
    return out;
}

const char* kGoodScene = R"({
  "renderTextures": { "cctv": { "width": 64, "height": 32 } },
  "objects": [
    { "name": "Player", "id": "player", "tag": "Player", "layer": 2,
      "position": [1, 2, 3], "rotation": [0, 90, 0], "scale": [2, 2, 2],
      "components": [
        { "type": "Recorder", "oldLabel": "player", "speed": 4, "count": 7, "offset": [0.5, 0, -1],
          "partner": { "ref": "door" }, "anyPartner": { "ref": "door", "type": "Recorder" },
          "target": { "ref": "door" }, "targets": [ { "ref": "door" }, { "ref": "player" } ],
          "onHit": [ { "ref": "door", "type": "Recorder", "call": "SetLabel", "arg": "opened" } ] } ],
      "children": [
        { "name": "Hand", "active": false, "position": [0, 1, 0],
          "components": [ { "type": "Recorder", "label": "hand", "enabled": false } ] } ] },
    { "name": "Door", "id": "door", "components": [ { "type": "Recorder", "label": "door" } ] } ] })";

}  // namespace

TEST(SceneFile, BuildsObjectsFieldsAndReferencesWithoutRunningHooks) {
    World world;
    IoTest::Journal().clear();
    auto result = BuildSceneFromText(world, kGoodScene, "scenes/Good.json", "Good", 3);
    ASSERT_TRUE(result.ok()) << ::testing::PrintToString(ErrorLines(result.errors));
    Scene& scene = *result.scene;
    EXPECT_FALSE(scene.isLive());
    EXPECT_TRUE(IoTest::Journal().empty()) << "no hook may run before activation";
    ASSERT_EQ(scene.roots().size(), 2u);

    SceneObject& player = *scene.roots()[0];
    EXPECT_EQ(player.name(), "Player");
    EXPECT_EQ(player.id(), "player");
    EXPECT_EQ(player.tag(), "Player");
    EXPECT_EQ(player.layer(), 2);
    EXPECT_FLOAT_EQ(player.transform().localPosition().z, 3.f);
    EXPECT_NEAR(player.transform().localEulerAngles().y, 90.f, 1e-3);
    EXPECT_FLOAT_EQ(player.transform().localScale().x, 2.f);

    auto* r = player.GetComponent<Recorder>();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->label, "player") << "a former field name loads into the field";
    EXPECT_FLOAT_EQ(r->speed, 4.f);
    EXPECT_EQ(r->count, 7);
    EXPECT_FLOAT_EQ(r->offset.z, -1.f);

    SceneObject& door = *scene.roots()[1];
    auto* doorRecorder = door.GetComponent<Recorder>();
    EXPECT_EQ(r->partner.get(), doorRecorder);
    EXPECT_EQ(r->anyPartner.get(), doorRecorder);
    EXPECT_EQ(r->target.get(), &door);
    ASSERT_EQ(r->targets.size(), 2u);
    EXPECT_EQ(r->targets[1].get(), &player);

    SceneObject& hand = player.transform().GetChild(0)->object();
    EXPECT_EQ(hand.name(), "Hand");
    EXPECT_FALSE(hand.activeSelf());
    EXPECT_FALSE(hand.GetComponent<Recorder>()->enabled());
    EXPECT_NEAR(hand.transform().position().y, 2.f + 2.f, 1e-4) << "child positions are local to the parent";

    world.ActivateScene(scene);
    EXPECT_EQ(IoTest::Journal(), (std::vector<std::string>{"player.onCreated", "player.onEnabled",
                                                           "door.onCreated", "door.onEnabled"}));
    InvokeSceneCalls(r->onHit);
    EXPECT_EQ(doorRecorder->lastArg, "opened");
}

struct BadScene {
    const char* name;
    const char* text;
    std::vector<std::string> errors;
};

// A saved game knows the scene it was made in by the file's fingerprint: the same text gives the
// same one in any World, any change to the text another.
TEST(SceneFile, ABuiltSceneCarriesTheFingerprintOfItsText) {
    World world;
    auto first = BuildSceneFromText(world, kGoodScene, "scenes/Good.json", "Good", 3);
    auto again = BuildSceneFromText(world, kGoodScene, "scenes/Good.json", "Good", 3);
    std::string changed = kGoodScene;
    changed.insert(changed.find('{') + 1, " ");
    auto other = BuildSceneFromText(world, changed, "scenes/Good.json", "Good", 3);
    ASSERT_TRUE(first.ok() && again.ok() && other.ok());
    EXPECT_EQ(first.scene->sourceDigest().size(), 16u);
    EXPECT_EQ(first.scene->sourceDigest(), again.scene->sourceDigest());
    EXPECT_NE(first.scene->sourceDigest(), other.scene->sourceDigest());
    EXPECT_EQ(ParseSceneText(kGoodScene, "x.json")->digest(), first.scene->sourceDigest());
    EXPECT_EQ(world.CreateScene("Made in code", -1).sourceDigest(), "");
}

// A saved game must see a change to a part the scene places as a change to the scene.
TEST(SceneFile, TheFingerprintCoversThePartsTheScenePlaces) {
    World world;
    const char* scene = R"({"objects": [{"name": "Lamp", "id": "lamp", "part": "scenes/parts/L.json"}]})";
    std::string part = R"({"objects": [{"name": "Bulb", "id": "bulb"}]})";
    ScenePartReader parts = [&](const std::string&, std::string*) {
        return std::optional<std::string>(part);
    };
    auto first = BuildSceneFromText(world, scene, "scenes/S.json", "S", 1, parts);
    part.insert(1, " ");
    auto changed = BuildSceneFromText(world, scene, "scenes/S.json", "S", 1, parts);
    ASSERT_TRUE(first.ok() && changed.ok());
    EXPECT_NE(first.scene->sourceDigest(), changed.scene->sourceDigest());
    EXPECT_EQ(ParseSceneText(scene, "scenes/S.json", parts)->digest(), changed.scene->sourceDigest());
}

TEST(SceneFile, EveryErrorOfABadFileIsReportedWithFileAndPath) {
    const BadScene cases[] = {
        {"malformed",
         "{\n  \"objects\": [\n    { \"name\": \"A\" }\n    { \"name\": \"B\" }\n  ]\n}",
         {"bad.json: line 4, column 5: malformed JSON: unexpected '{'; expected ']'"}},
        {"truncated",
         "{ \"objects\": [ { \"name\": \"A\", \"compo",
         {"bad.json: line 1, column 37: malformed JSON: invalid string: missing closing quote; last read: "
          "'\"compo'; expected string literal"}},
        {"empty file", " \n", {"bad.json: line 1, column 1: the file is empty"}},
        {"not an object", "[]", {"bad.json: a scene file is a JSON object, got an array"}},
        {"unknown top-level key",
         R"({"objects": [], "lights": 1})",
         {"bad.json: lights: unknown key 'lights'"}},
        {"unknown object key",
         R"({"objects": [{"name": "A", "colour": 1}]})",
         {"bad.json: objects[0].colour: unknown key 'colour'"}},
        {"unknown component type",
         R"({"objects": [{"components": [{"type": "Teleporter"}]}]})",
         {"bad.json: objects[0].components[0].type: unknown component type 'Teleporter'"}},
        {"component without type",
         R"({"objects": [{"components": [{"speed": 1}]}]})",
         {"bad.json: objects[0].components[0]: a component needs \"type\""}},
        {"unknown field",
         R"({"objects": [{"components": [{"type": "Recorder", "sped": 1}]}]})",
         {"bad.json: objects[0].components[0].sped: unknown field 'sped' of Recorder (fields: label, speed, "
          "count, "
          "offset, partner, anyPartner, target, targets, onHit)"}},
        {"field and former name together",
         R"({"objects": [{"components": [{"type": "Recorder", "label": "a", "oldLabel": "b"}]}]})",
         {"bad.json: objects[0].components[0].oldLabel: 'oldLabel' and 'label' set the same field of "
          "Recorder"}},
        {"wrong field type",
         R"({"objects": [{"components": [{"type": "Recorder", "speed": "fast"}]}]})",
         {"bad.json: objects[0].components[0].speed: expected a number, got a string"}},
        {"wrong transform",
         R"({"objects": [{"position": [1, 2]}]})",
         {"bad.json: objects[0].position: expected an array of 3 numbers, got [1,2]"}},
        {"layer out of range",
         R"({"objects": [{"layer": 40}]})",
         {"bad.json: objects[0].layer: a layer is 0 to 31, got 40"}},
        {"number beyond double",
         R"({"objects": [{"position": [1e400, 0, 0]}]})",
         {"bad.json: line 1, column 28: number out of range: 1e400"}},
        {"numbers beyond the field types",
         R"({"objects": [{"components": [{"type": "Recorder", "count": 1e30, "speed": 1e300}]}]})",
         {"bad.json: objects[0].components[0].count: integer out of range: 1e+30",
          "bad.json: objects[0].components[0].speed: number out of range: 1e+300"}},
        {"duplicate id",
         R"({"objects": [{"id": "a"}, {"children": [{"id": "a"}]}]})",
         {"bad.json: objects[1].children[0].id: duplicate id 'a' (first used at objects[0])"}},
        {"dangling references",
         R"({"objects": [{"id": "a", "components": [{"type": "Recorder", "partner": {"ref": "ghost"},
             "onHit": [{"ref": "a", "type": "Loader", "call": "Hit"}]}]}]})",
         {"bad.json: objects[0].components[0].onHit[0].call: Loader has no callable method 'Hit'",
          "bad.json: objects[0].components[0].partner: dangling reference: no object with id 'ghost'"}},
        {"reference to an object without the component",
         R"({"objects": [{"id": "a"}, {"components": [{"type": "Recorder", "partner": {"ref": "a"}}]}]})",
         {"bad.json: objects[1].components[0].partner: dangling reference: object 'a' has no component of "
          "the "
          "field's type"}},
        {"bad render texture",
         R"({"renderTextures": {"cam": {"width": 0, "height": 10, "depth": 1}}})",
         {"bad.json: renderTextures.cam.depth: unknown key 'depth'"}},
        {"many errors at once",
         R"({"objects": [{"name": 3, "tag": false, "components": [{"type": "Nope"}, {"type": "Recorder", "count": "x"}]}]})",
         {"bad.json: objects[0].components[0].type: unknown component type 'Nope'",
          "bad.json: objects[0].name: expected a string, got a number",
          "bad.json: objects[0].tag: expected a string, got a boolean",
          "bad.json: objects[0].components[1].count: expected an integer, got a string"}},
        {"invalid UTF-8",
         "{\"objects\": [{\"name\": \"\xff\xfe\"}]}",
         {"bad.json: line 1, column 24: malformed JSON: invalid string: ill-formed UTF-8 byte; last read: "
          "'\"\\xFF'"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        World world;
        LogCapture log;
        Log::SetEchoToStderr(false);
        auto result = BuildSceneFromText(world, c.text, "bad.json", "Bad", -1);
        EXPECT_FALSE(result.ok());
        EXPECT_EQ(ErrorLines(result.errors), c.errors);
        EXPECT_EQ(ErrorLines(ValidateSceneText(c.text, "bad.json")), c.errors) << "the validator agrees";
        world.Step(1.f / 60);
        EXPECT_EQ(world.FindFirst<Recorder>(Include::Inactive), nullptr) << "nothing of a bad file stays";
        Log::SetEchoToStderr(true);
    }
}

TEST(SceneFile, ErrorsQuoteHugeOrBinaryDataAsAShortExcerpt) {
    const std::string huge(10 << 20, 'k');
    const std::string cut = std::string(Log::kExcerptBytes, 'k') + "…";
    struct Case {
        std::string text;
        std::string error;  // the whole line, or its start when it ends in "..."
    };
    const Case cases[] = {
        {R"({"objects": [{")" + huge + R"(": 1}]})",
         "bad.json: objects[0]." + cut + ": unknown key '" + cut + "'"},
        {R"({")" + huge + R"(": 1})", "bad.json: " + cut + ": unknown key '" + cut + "'"},
        {R"({"objects": [{"components": [{"type": ")" + huge + R"("}]}]})",
         "bad.json: objects[0].components[0].type: unknown component type '" + cut + "'"},
        {R"({"objects": [{"id": "a\u001b[2J"}, {"id": "a\u001b[2J"}]})",
         "bad.json: objects[1].id: duplicate id 'a\\x1B[2J' (first used at objects[0])"},
        // Messages made by the field readers are bounded as a whole.
        {R"({"objects": [{"components": [{"type": "Recorder", "partner": {"ref": ")" + huge + R"("}}]}]})",
         "bad.json: objects[0].components[0].partner: dangling reference: no object with id 'kkkk..."},
        {R"({"objects": [{"position": [")" + huge + R"("]}]})",
         "bad.json: objects[0].position: expected an array of 3 numbers, got [\"kkkk..."},
        {"{\"objects\": [{\"name\": \"" + huge + "\x01\"}]}",
         "bad.json: line 1, column 10485784: malformed JSON: invalid string: control character U+0001 (SOH) "
         "must "
         "be escaped to \\u0001; last read: '\"kkkk..."},
    };
    for (const auto& c : cases) {
        auto errors = ValidateSceneText(c.text, "bad.json");
        ASSERT_EQ(errors.size(), 1u) << c.error;
        std::string line = errors[0].ToString();
        EXPECT_LT(line.size(), 1500u) << c.error;
        if (c.error.ends_with("...")) {
            EXPECT_EQ(line.substr(0, c.error.size() - 3), c.error.substr(0, c.error.size() - 3));
            EXPECT_TRUE(line.ends_with("…") || line.ends_with("…'")) << line.substr(0, 200);
        } else {
            EXPECT_EQ(line, c.error);
        }
    }
}

TEST(SceneFile, DeepNestingIsRefusedBeforeParsing) {
    std::string deep = "{\"objects\": [" + std::string(100000, '[') + std::string(100000, ']') + "]}";
    auto errors = ErrorLines(ValidateSceneText(deep, "deep.json"));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "deep.json: line 1, column 140: nested deeper than 128 levels");

    std::string children = R"({"objects": [)";
    for (int i = 0; i < 40; ++i)
        children += R"({"name": "n", "children": [)";
    for (int i = 0; i < 40; ++i)
        children += "]}";
    children += "]}";
    EXPECT_TRUE(ValidateSceneText(children, "tree.json").empty()) << "a deep but reasonable tree loads";
}

TEST(SceneFile, SceneNameIsTheFileNameWithoutFoldersAndExtension) {
    const std::pair<const char*, const char*> cases[] = {{"scenes/MainMenu.json", "MainMenu"},
                                                         {"Boot.json", "Boot"},
                                                         {"a/b/Game", "Game"},
                                                         {"scenes/.json", ".json"}};
    for (auto& [path, name] : cases)
        EXPECT_EQ(SceneNameFromPath(path), name) << path;
}
