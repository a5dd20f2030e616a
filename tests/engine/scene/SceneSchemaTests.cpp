#include "engine/scene/SceneSchema.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tests/engine/scene/TestComponents.h"

namespace {

using Json = nlohmann::json;

TEST(SceneSchema, SaysWhatTheRegistrySaysOfEachClass) {
    const Json schema = Json::parse(Engine::SceneSchemaText());
    const Json& defs = schema["definitions"];
    const Json& recorder = defs["components"]["Recorder"];
    EXPECT_EQ(recorder["additionalProperties"], false) << "a misspelt field is an error in the editor";
    const Json& fields = recorder["properties"];
    EXPECT_EQ(fields["type"]["const"], "Recorder");
    EXPECT_EQ(fields["speed"]["type"], "number");
    EXPECT_EQ(fields["speed"]["default"], 1.5f);
    EXPECT_EQ(fields["count"]["type"], "integer");
    EXPECT_EQ(fields["count"]["maximum"], 2147483647);
    EXPECT_EQ(fields["offset"]["maxItems"], 3);
    EXPECT_EQ(fields["oldLabel"]["type"], "string") << "a former name is still taken";
    EXPECT_EQ(fields["targets"]["type"], "array");
    // A reference to a Recorder names the classes that are one; a generic one, any class.
    const Json& partner = fields["partner"]["oneOf"][1]["properties"]["type"];
    EXPECT_EQ(partner["enum"], Json::array({"Recorder"}));
    EXPECT_EQ(fields["anyPartner"]["oneOf"][1]["properties"]["type"]["$ref"], "#/definitions/componentType");
    EXPECT_EQ(fields["onHit"]["items"]["$ref"], "#/definitions/sceneCall");
    // Scene-wired calls by each class's methods.
    bool hit = false;
    for (const Json& rule : defs["sceneCall"]["allOf"])
        if (rule["if"]["properties"]["type"]["const"] == "Recorder")
            hit = rule["then"]["properties"]["call"]["enum"] ==
                  Json::array({"Hit", "SetLabel", "SetCount", "HitCount"});
    EXPECT_TRUE(hit);
    // Parts: an instance needs an id, and its overrides take a part's object keys and fields.
    EXPECT_EQ(defs["object"]["dependencies"]["part"], Json::array({"id"}));
    EXPECT_EQ(defs["override"]["properties"]["Recorder"]["$ref"], "#/definitions/fields/Recorder");
    EXPECT_FALSE(defs["fields"]["Recorder"]["properties"].contains("type"));
    EXPECT_EQ(schema["properties"]["$schema"]["type"], "string") << "a file may name its schema";
}

}  // namespace
