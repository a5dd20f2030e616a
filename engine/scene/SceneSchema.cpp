#include "engine/scene/SceneSchema.h"

#include <algorithm>
#include <vector>

#include "engine/core/Reflect.h"
#include "engine/scene/SceneFile.h"

namespace Engine {

namespace {

Json Vector3(float fill) {
    Json s = SchemaOf<Vec3>();
    s["default"] = {fill, fill, fill};
    return s;
}

// An object's own keys, as scene objects and overrides of a part's objects take them.
Json ObjectKeys() {
    return {{"name", {{"type", "string"}, {"default", "Object"}}},
            {"tag", {{"type", "string"}, {"default", "Untagged"}}},
            {"layer", {{"type", "integer"}, {"minimum", 0}, {"maximum", 31}, {"default", 0}}},
            {"active", {{"type", "boolean"}, {"default", true}}},
            {"position", Vector3(0.f)},
            {"rotation", Vector3(0.f)},
            {"scale", Vector3(1.f)}};
}

// A component's keys: "enabled", its fields and their former names; with "type" in a scene.
Json Fields(const ClassInfo& info, bool withType) {
    Json properties = {{"enabled", {{"type", "boolean"}, {"default", true}}}};
    if (withType) properties["type"] = {{"const", info.name}};
    for (const FieldInfo& f : info.fields) {
        if (!f.read) continue;
        Json s = f.schema ? f.schema() : Json::object();
        s["default"] = f.defaultValue;
        for (const std::string& old : f.formerNames) {
            Json former = s;
            former["description"] = "the former name of \"" + f.name + "\"";
            properties[old] = former;
        }
        properties[f.name] = std::move(s);
    }
    return {{"type", "object"}, {"properties", properties}, {"additionalProperties", false}};
}

Json IfTypeIs(const std::string& name, Json then) {
    return {{"if", {{"properties", {{"type", {{"const", name}}}}}, {"required", {"type"}}}},
            {"then", std::move(then)}};
}

}  // namespace

std::string SceneSchemaText() {
    std::vector<const ClassInfo*> classes;
    for (const ClassInfo* info : Registry::All())
        if (info->create) classes.push_back(info);
    std::sort(classes.begin(), classes.end(), [](auto* a, auto* b) { return a->name < b->name; });

    Json types = Json::array(), callable = Json::array();
    Json components = Json::object(), fields = Json::object();
    Json byType = Json::array(), calls = Json::array();
    Json overrideKeys = ObjectKeys();
    for (const ClassInfo* info : classes) {
        types.push_back(info->name);
        components[info->name] = Fields(*info, true);
        fields[info->name] = Fields(*info, false);
        byType.push_back(IfTypeIs(info->name, {{"$ref", "#/definitions/components/" + info->name}}));
        overrideKeys[info->name] = {{"$ref", "#/definitions/fields/" + info->name}};
        if (info->methods.empty()) continue;
        callable.push_back(info->name);
        Json methods = Json::array();
        for (const MethodInfo& m : info->methods)
            methods.push_back(m.name);
        calls.push_back(IfTypeIs(info->name, {{"properties", {{"call", {{"enum", methods}}}}}}));
    }

    Json objectKeys = ObjectKeys();
    objectKeys["id"] = {{"type", "string"},
                        {"minLength", 1},
                        {"description", "what references name the object by; unique in the scene"}};
    objectKeys["components"] = {{"type", "array"}, {"items", {{"$ref", "#/definitions/component"}}}};
    objectKeys["children"] = {{"type", "array"}, {"items", {{"$ref", "#/definitions/object"}}}};
    objectKeys["part"] = {{"type", "string"},
                          {"description",
                           "a part file (a path in the asset folder) whose objects come in as this "
                           "object's last children, their ids prefixed with this object's \"id/\""}};
    objectKeys["overrides"] = {
        {"type", "object"},
        {"description", "the part's objects by their id in the part, with keys of theirs to set"},
        {"additionalProperties", {{"$ref", "#/definitions/override"}}}};

    Json definitions = {
        {"object",
         {{"type", "object"},
          {"properties", objectKeys},
          {"additionalProperties", false},
          {"dependencies", {{"part", {"id"}}, {"overrides", {"part"}}}}}},
        {"componentType", {{"enum", types}}},
        {"component",
         {{"type", "object"},
          {"properties", {{"type", {{"$ref", "#/definitions/componentType"}}}}},
          {"required", {"type"}},
          {"allOf", byType}}},
        {"components", components},
        {"fields", fields},
        {"override",
         {{"type", "object"},
          {"description", "an object's own keys, and its components' fields by component type"},
          {"properties", overrideKeys},
          {"additionalProperties", false}}},
        {"sceneCall",
         {{"type", "object"},
          {"description", "calls a method registered by name, with at most one argument"},
          {"properties",
           {{"ref", {{"type", "string"}}},
            {"type", {{"enum", callable}}},
            {"call", {{"type", "string"}}},
            {"arg", {{"type", {"string", "number", "boolean", "null"}}}}}},
          {"required", {"ref", "type", "call"}},
          {"additionalProperties", false},
          {"allOf", calls}}},
    };
    const Json side = {{"type", "integer"}, {"minimum", 1}, {"maximum", 4096}};
    Json schema = {
        {"$schema", "http://json-schema.org/draft-07/schema#"},
        {"title", "Brevmoor scene or part file"},
        {"description", "Made by `brevmoor schema` from the component registry."},
        {"type", "object"},
        {"properties",
         {{"$schema",
           {{"type", "string"}, {"description", "where an editor finds this schema; the game ignores it"}}},
          {"objects", {{"type", "array"}, {"items", {{"$ref", "#/definitions/object"}}}}},
          {"renderTextures",
           {{"type", "object"},
            {"additionalProperties",
             {{"type", "object"},
              {"properties", {{"width", side}, {"height", side}}},
              {"required", {"width", "height"}},
              {"additionalProperties", false}}}}}}},
        {"additionalProperties", false},
        {"definitions", definitions},
    };
    for (const std::string& key : SceneSectionKeys())
        schema["properties"][key] = {{"description", "read by the module that registered it"}};
    return schema.dump(2) + "\n";
}

}  // namespace Engine
