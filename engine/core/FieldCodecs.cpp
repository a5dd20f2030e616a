#include "engine/core/FieldCodecs.h"

#include <algorithm>

#include <fmt/format.h>

#include "engine/core/Reflect.h"

namespace Engine {

std::string IntegerRangeText(long long min, unsigned long long max) {
    return fmt::format("{} to {}", min, max);
}

std::string NotNumbersText(size_t count, const Json& got) {
    return fmt::format("expected an array of {} numbers, got {}", count, got.dump());
}

std::string JsonTypeName(const Json& j) {
    switch (j.type()) {
        case Json::value_t::null:
            return "null";
        case Json::value_t::boolean:
            return "a boolean";
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
        case Json::value_t::number_float:
            return "a number";
        case Json::value_t::string:
            return "a string";
        case Json::value_t::array:
            return "an array";
        case Json::value_t::object:
            return "an object";
        default:
            return "an unsupported value";
    }
}

Json ObjectName(const SceneObject* o) {
    if (!o) return nullptr;
    return o->id().empty() ? o->path() : o->id();
}

Json ReferenceSchema(const std::function<bool(const Component&)>& fits, const std::string& what) {
    // One component of each class, made once, to ask which classes a field's type takes.
    static const auto* prototypes = [] {
        auto* list = new std::vector<std::pair<std::string, std::unique_ptr<Component>>>;
        for (const ClassInfo* info : Registry::All())
            if (auto c = Registry::Create(*info)) list->emplace_back(info->name, std::move(c));
        std::sort(list->begin(), list->end(), [](auto& a, auto& b) { return a.first < b.first; });
        return list;
    }();
    Json types = Json::array();
    for (auto& [name, c] : *prototypes)
        if (fits(*c)) types.push_back(name);
    // Any class at all: the scene schema's list of them, rather than a copy for every field.
    Json type = types.size() == prototypes->size() ? Json{{"$ref", "#/definitions/componentType"}}
                                                   : Json{{"enum", types}};
    Json ref = {
        {"type", "object"},
        {"properties",
         {{"ref", {{"type", "string"}, {"description", "the id of an object of the file"}}}, {"type", type}}},
        {"required", {"ref"}},
        {"additionalProperties", false}};
    return {{"description", "a reference to " + what + ", or null"}, {"oneOf", {{{"type", "null"}}, ref}}};
}

bool ReadRefId(const Json& j, ReadContext& ctx, const JsonPath& path, std::string& id, std::string& type) {
    if (j.is_null()) return false;  // an explicit "no reference"
    if (!j.is_object() || !j.contains("ref") || !j["ref"].is_string()) {
        ctx.Fail(path, "expected a reference {\"ref\": \"id\"}, got " + j.dump());
        return false;
    }
    for (auto& [k, v] : j.items()) {
        if (k != "ref" && k != "type") {
            ctx.Fail(path + "." + k, "unknown key in a reference");
            return false;
        }
    }
    id = j["ref"].get<std::string>();
    if (j.contains("type")) {
        if (!j["type"].is_string()) {
            ctx.Fail(path + ".type", "expected a string, got " + JsonTypeName(j["type"]));
            return false;
        }
        type = j["type"].get<std::string>();
        if (!Registry::Find(type)) {
            ctx.Fail(path + ".type", "unknown component type '" + type + "'");
            return false;
        }
    }
    return true;
}

CallArg CallArgFromJson(const Json& a) {
    if (a.is_boolean()) return a.get<bool>();
    // Must come before the signed test, since the library also reports unsigned values as
    // integers. 5 fits and becomes long long 5; 9223372036854775808 is one past the signed maximum
    // and becomes a double.
    if (a.is_number_unsigned()) {
        auto u = a.get<unsigned long long>();
        if (auto i = NumberAs<long long>(u)) return *i;
        return static_cast<double>(u);
    }
    if (a.is_number_integer()) return a.get<long long>();
    if (a.is_number_float()) return a.get<double>();
    if (a.is_string()) return a.get<std::string>();
    // Null ends here, and so would arrays and objects; the SceneCall reader rejects those two
    // before calling.
    return std::monostate{};
}

namespace {
Json ArgToJson(const CallArg& a) {
    return std::visit(
        [](auto&& v) -> Json {
            using V = std::decay_t<decltype(v)>;
            // monostate has no JSON conversion, so the compile-time branch keeps it away from the
            // plain return.
            if constexpr (std::is_same_v<V, std::monostate>)
                return nullptr;
            else
                return v;
        },
        a);
}
}  // namespace

void Codec<SceneCall>::Read(const Json& j, SceneCall& v, ReadContext& ctx, const JsonPath& path) {
    if (!j.is_object())
        return ctx.Fail(path, "expected a call {\"ref\", \"type\", \"call\", \"arg\"}, got " + j.dump());
    for (auto& [k, e] : j.items())
        if (k != "ref" && k != "type" && k != "call" && k != "arg")
            return ctx.Fail(path + "." + k, "unknown key in a call");
    if (!j.contains("ref") || !j["ref"].is_string())
        return ctx.Fail(path + ".ref", "a call needs \"ref\": \"id\"");
    if (!j.contains("type") || !j["type"].is_string())
        return ctx.Fail(path + ".type", "a call needs \"type\"");
    if (!j.contains("call") || !j["call"].is_string())
        return ctx.Fail(path + ".call", "a call needs \"call\": \"Method\"");
    std::string id = j["ref"], type = j["type"], method = j["call"];
    const ClassInfo* info = Registry::Find(type);
    if (!info) return ctx.Fail(path + ".type", "unknown component type '" + type + "'");
    const MethodInfo* m = info->FindMethod(method);
    if (!m) return ctx.Fail(path + ".call", type + " has no callable method '" + method + "'");
    CallArg arg;
    if (j.contains("arg")) {
        const Json& a = j["arg"];
        if (!a.is_null() && !a.is_boolean() && !a.is_number() && !a.is_string())
            return ctx.Fail(path + ".arg", "an argument is a string, number or boolean");
        arg = CallArgFromJson(a);
    }
    if (!m->accepts(arg)) {
        std::string why = type + "." + method + " does not take " + detail::DescribeArg(arg);
        if (m->arg != ArgKind::None && detail::ArgKindMatches(m->arg, arg))
            why += ": out of range (" + m->argRange + ")";
        return ctx.Fail(path + ".arg", why);
    }
    v.method = method;
    v.arg = arg;
    ctx.Defer([&v, id, type, path, &ctx] {
        SceneObject* o = ctx.findObject ? ctx.findObject(id) : nullptr;
        if (!o) return ctx.Fail(path + ".ref", "dangling reference: no object with id '" + id + "'");
        Component* c = o->GetComponentByName(type);
        if (!c) return ctx.Fail(path + ".ref", "dangling reference: object '" + id + "' has no " + type);
        v.target = c;
    });
}

Json Codec<SceneCall>::Write(const SceneCall& v) {
    Component* c = v.target.get();
    Json o = {{"ref", c ? ObjectName(&c->object()) : Json(nullptr)},
              {"type", c ? Json(std::string(c->ClassName())) : Json(nullptr)},
              {"call", v.method}};
    // Left out when there is no argument, which Read accepts as the same thing.
    if (!std::holds_alternative<std::monostate>(v.arg)) o["arg"] = ArgToJson(v.arg);
    return o;
}

}  // namespace Engine
