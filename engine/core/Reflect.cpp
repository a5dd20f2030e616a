#include "engine/core/Reflect.h"

#include <mutex>
#include <unordered_map>

namespace Engine {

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

bool ReadRefId(const Json& j, ReadContext& ctx, const std::string& path, std::string& id, std::string& type) {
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

namespace {
CallArg ArgFromJson(const Json& a) {
    if (a.is_boolean()) return a.get<bool>();
    if (a.is_number_integer() || a.is_number_unsigned()) return a.get<long long>();
    if (a.is_number_float()) return a.get<double>();
    if (a.is_string()) return a.get<std::string>();
    return std::monostate{};
}
Json ArgToJson(const CallArg& a) {
    return std::visit(
        [](auto&& v) -> Json {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, std::monostate>)
                return nullptr;
            else
                return v;
        },
        a);
}
bool ArgFits(ArgKind kind, const CallArg& a) {
    switch (kind) {
        case ArgKind::None:
            return std::holds_alternative<std::monostate>(a);
        case ArgKind::String:
            return std::holds_alternative<std::string>(a);
        case ArgKind::Bool:
            return std::holds_alternative<bool>(a);
        case ArgKind::Int:
            if (std::holds_alternative<long long>(a)) return true;
            if (auto* d = std::get_if<double>(&a))
                return *d == std::floor(*d) && detail::InIntegerRange<long long>(*d);
            return false;
        case ArgKind::Float:
            return std::holds_alternative<double>(a) || std::holds_alternative<long long>(a);
    }
    return false;
}
}  // namespace

void Codec<SceneCall>::Read(const Json& j, SceneCall& v, ReadContext& ctx, const std::string& path) {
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
        arg = ArgFromJson(a);
    }
    if (!ArgFits(m->arg, arg))
        return ctx.Fail(path + ".arg", type + "." + method + " does not take " + detail::DescribeArg(arg));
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
    if (!std::holds_alternative<std::monostate>(v.arg)) o["arg"] = ArgToJson(v.arg);
    return o;
}

void InvokeSceneCalls(const SceneCallList& calls) {
    InvokeSceneCalls(calls, CallArg{});
}

void InvokeSceneCalls(const SceneCallList& calls, const CallArg& dynamicArg) {
    auto copy = calls;  // a call may change the list's owner
    for (auto& call : copy) {
        Component* c = call.target.get();
        if (!c) continue;
        CallArg arg = call.arg;
        if (std::holds_alternative<std::monostate>(arg)) {
            const ClassInfo* info = c->classInfo();
            const MethodInfo* m = info ? info->FindMethod(call.method) : nullptr;
            if (m && m->arg != ArgKind::None) arg = dynamicArg;
        }
        if (!Registry::Call(*c, call.method, arg))
            Log::Error("Scene call: " + std::string(c->ClassName()) + " has no method '" + call.method + "'");
    }
}

namespace detail {
std::string DescribeArg(const CallArg& a) {
    return std::visit(
        [](auto&& v) -> std::string {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, std::monostate>)
                return "no argument";
            else if constexpr (std::is_same_v<V, std::string>)
                return "the string \"" + v + "\"";
            else if constexpr (std::is_same_v<V, bool>)
                return v ? "true" : "false";
            else
                return "the number " + Json(v).dump();
        },
        a);
}
}  // namespace detail

const FieldInfo* ClassInfo::FindField(std::string_view n) const {
    for (auto& f : fields)
        if (f.name == n) return &f;
    for (auto& f : fields)
        for (auto& old : f.formerNames)
            if (old == n) return &f;
    return nullptr;
}

const MethodInfo* ClassInfo::FindMethod(std::string_view n) const {
    for (auto& m : methods)
        if (m.name == n) return &m;
    return nullptr;
}

namespace {
struct Describer {
    std::string qualifiedName;
    std::type_index type;
    std::function<void(ClassInfo&)> describe;
};
struct RegistryData {
    std::vector<Describer> pending;
    std::once_flag built;
    std::vector<std::unique_ptr<ClassInfo>> infos;
    std::unordered_map<std::string, const ClassInfo*> byName;
    std::unordered_map<std::type_index, const ClassInfo*> byType;
};
RegistryData& Data() {
    static RegistryData* d = new RegistryData;
    return *d;
}
// Describers run once, after static initialisation, so base classes may be described in any order.
RegistryData& Built() {
    auto& d = Data();
    std::call_once(d.built, [&d] {
        for (auto& p : d.pending) {
            auto info = std::make_unique<ClassInfo>();
            info->qualifiedName = p.qualifiedName;
            auto pos = p.qualifiedName.rfind("::");
            info->name = pos == std::string::npos ? p.qualifiedName : p.qualifiedName.substr(pos + 2);
            info->type = p.type;
            p.describe(*info);
            if (d.byName.count(info->name))
                Log::Error("Registry: two component classes named '" + info->name + "'");
            d.byName[info->name] = info.get();
            d.byType[info->type] = info.get();
            d.infos.push_back(std::move(info));
        }
    });
    return d;
}
}  // namespace

void Registry::AddDescriber(const char* qualifiedName, std::type_index type,
                            std::function<void(ClassInfo&)> describe) {
    Data().pending.push_back({qualifiedName, type, std::move(describe)});
}

const ClassInfo* Registry::Find(std::string_view name) {
    auto& d = Built();
    auto it = d.byName.find(std::string(name));
    return it == d.byName.end() ? nullptr : it->second;
}

const ClassInfo* Registry::FindByType(const std::type_info& type) {
    auto& d = Built();
    auto it = d.byType.find(std::type_index(type));
    return it == d.byType.end() ? nullptr : it->second;
}

std::vector<const ClassInfo*> Registry::All() {
    std::vector<const ClassInfo*> out;
    for (auto& i : Built().infos)
        out.push_back(i.get());
    return out;
}

std::unique_ptr<Component> Registry::Create(std::string_view name) {
    const ClassInfo* info = Find(name);
    if (!info || !info->create) return nullptr;
    auto c = info->create();
    c->class_ = info;
    return c;
}

bool Registry::Call(Component& c, std::string_view method, const CallArg& arg) {
    const ClassInfo* info = c.classInfo();
    if (!info) return false;
    const MethodInfo* m = info->FindMethod(method);
    if (!m) return false;
    m->call(c, arg);
    return true;
}

Json Registry::Dump(const Component& c) {
    Json out = Json::object();
    out["type"] = std::string(c.ClassName());
    out["enabled"] = c.enabled();
    if (const ClassInfo* info = c.classInfo()) {
        for (auto& f : info->fields)
            out[f.name] = f.write(c);
        if (!info->state.empty()) {
            Json state = Json::object();
            for (auto& f : info->state)
                state[f.name] = f.write(c);
            out["state"] = state;
        }
    }
    return out;
}

}  // namespace Engine
