#include "engine/core/Reflect.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <unordered_map>

#include <fmt/format.h>

namespace Engine {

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
            Log::Error(fmt::format("Scene call: {} has no method '{}'", c->ClassName(), call.method));
    }
}

namespace detail {
bool ArgKindMatches(ArgKind kind, const CallArg& a) {
    switch (kind) {
        case ArgKind::None:
            return std::holds_alternative<std::monostate>(a);
        case ArgKind::String:
            return std::holds_alternative<std::string>(a);
        case ArgKind::Bool:
            return std::holds_alternative<bool>(a);
        case ArgKind::Int:
            if (std::holds_alternative<long long>(a)) return true;
            // A whole double counts as an integer: 3.0 matches, 2.5 and infinity do not. Size is
            // not judged here, so 1e300 matches too, and Registry::Call can then report it as out
            // of range rather than as the wrong kind.
            if (auto* d = std::get_if<double>(&a)) return std::isfinite(*d) && *d == std::trunc(*d);
            return false;
        case ArgKind::Float:
            return std::holds_alternative<double>(a) || std::holds_alternative<long long>(a);
    }
    return false;
}

std::string DescribeArg(const CallArg& a) {
    return std::visit(
        [](auto&& v) -> std::string {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, std::monostate>)
                return "no argument";
            else if constexpr (std::is_same_v<V, std::string>)
                return fmt::format("the string \"{}\"", Log::Excerpt(v));  // from a script: short and escaped
            else if constexpr (std::is_same_v<V, bool>)
                return v ? "true" : "false";
            else
                return fmt::format("the number {}", Json(v).dump());
        },
        a);
}
}  // namespace detail

// Current names are searched through all fields before any former name, so a field now called "id"
// is found ahead of another that used to be called "id".
const FieldInfo* ClassInfo::FindField(std::string_view n) const {
    for (auto& f : fields)
        if (f.name == n) return &f;
    for (auto& f : fields)
        for (auto& old : f.formerNames)
            if (old == n) return &f;
    return nullptr;
}

// The first match in description order wins. A method described before Inherit hides a base method
// of the same name; one described after it is itself hidden.
const MethodInfo* ClassInfo::FindMethod(std::string_view n) const {
    for (auto& m : methods)
        if (m.name == n) return &m;
    return nullptr;
}

namespace {
struct Describer {
    std::string qualifiedName;
    std::type_index type;
    void (*describe)(ClassInfo&) = nullptr;
};
struct RegistryData {
    std::mutex mutex;
    std::vector<Describer> pending;
    std::atomic<bool> hasPending{false};
    std::vector<std::unique_ptr<ClassInfo>> infos;
    std::unordered_map<std::string, const ClassInfo*> byName;
    std::unordered_map<std::type_index, const ClassInfo*> byType;
};
RegistryData& Data() {
    static RegistryData d;
    return d;
}
// Classes are described when first looked up after their registration (folders register at
// start, so in practice once), so base classes may be registered in any order.
RegistryData& Built() {
    auto& d = Data();
    if (!d.hasPending.load(std::memory_order_acquire)) return d;
    std::lock_guard lock(d.mutex);
    if (d.pending.empty()) return d;
    // A class registered twice (two programs' lists sharing a folder) is described once.
    std::vector<Describer> fresh;
    for (auto& p : d.pending)
        if (!d.byType.count(p.type) &&
            std::none_of(fresh.begin(), fresh.end(), [&](const Describer& f) { return f.type == p.type; }))
            fresh.push_back(std::move(p));
    d.pending.clear();
    std::vector<std::string> names;
    for (auto& info : d.infos)
        names.push_back(info->qualifiedName);
    for (auto& p : fresh)
        names.push_back(p.qualifiedName);
    // Scene files name classes by their short name: two under one name cannot both be reached,
    // and which one a file gets would depend on registration order. Nothing may run like that.
    if (auto clashes = Registry::FindNameClashes(names); !clashes.empty()) {
        for (auto& clash : clashes) {
            std::string list;
            for (auto& q : clash.qualifiedNames)
                list += (list.empty() ? "" : " and ") + q;
            Log::Error(
                fmt::format("[Registry] Two component classes are registered under the name '{}': {}; "
                            "rename one of them",
                            clash.name, list));
        }
        std::fflush(nullptr);
        std::_Exit(EXIT_FAILURE);  // safe from any thread, with other threads running
    }
    for (auto& p : fresh) {
        auto info = std::make_unique<ClassInfo>();
        info->qualifiedName = p.qualifiedName;
        info->name = Registry::ShortName(p.qualifiedName);
        info->type = p.type;
        p.describe(*info);
        d.byName[info->name] = info.get();
        d.byType[info->type] = info.get();
        d.infos.push_back(std::move(info));
    }
    d.hasPending.store(false, std::memory_order_release);
    return d;
}
}  // namespace

void Registry::AddDescriber(std::string_view qualifiedName, std::type_index type,
                            void (*describe)(ClassInfo&)) {
    auto& d = Data();
    std::lock_guard lock(d.mutex);
    d.pending.push_back({std::string(qualifiedName), type, describe});
    d.hasPending.store(true, std::memory_order_release);
}

std::string Registry::ShortName(std::string_view qualifiedName) {
    auto pos = qualifiedName.rfind("::");
    return std::string(pos == std::string_view::npos ? qualifiedName : qualifiedName.substr(pos + 2));
}

// For A::Lamp, B::Lamp and C::Lamp, the first is only remembered, the second opens a clash listing
// A and B, and the third is appended to it. One class registered twice is reported as well.
std::vector<Registry::NameClash> Registry::FindNameClashes(const std::vector<std::string>& qualifiedNames) {
    std::vector<NameClash> clashes;
    std::unordered_map<std::string, size_t> first;  // short name -> index of its first class
    for (size_t i = 0; i < qualifiedNames.size(); ++i) {
        std::string name = ShortName(qualifiedNames[i]);
        auto [it, inserted] = first.emplace(name, i);
        if (inserted) continue;
        auto found = std::find_if(clashes.begin(), clashes.end(), [&](auto& c) { return c.name == name; });
        if (found == clashes.end())
            clashes.push_back({name, {qualifiedNames[it->second], qualifiedNames[i]}});
        else
            found->qualifiedNames.push_back(qualifiedNames[i]);
    }
    return clashes;
}

void Registry::Build() {
    Built();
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
    return info ? Create(*info) : nullptr;
}

std::unique_ptr<Component> Registry::Create(const ClassInfo& info) {
    if (!info.create) return nullptr;
    auto c = info.create();
    c->class_ = &info;
    return c;
}

std::optional<Json> Registry::Call(Component& c, const MethodInfo& m, const CallArg& arg) {
    // A method without a parameter ignores what it is handed (an event's spare argument).
    if (m.arg != ArgKind::None && !m.accepts(arg)) {
        std::string what = fmt::format("Call {}.{}: {}", c.ClassName(), m.name, detail::DescribeArg(arg));
        if (detail::ArgKindMatches(m.arg, arg))
            Log::Error(fmt::format("{} is out of range for its argument ({})", what, m.argRange));
        else
            Log::Error(fmt::format("{} does not fit its argument", what));
        return std::nullopt;
    }
    return m.call(c, arg);
}

// True says the method exists, not that it ran; its result is dropped. Callers that need either
// use the overload taking a MethodInfo.
bool Registry::Call(Component& c, std::string_view method, const CallArg& arg) {
    const ClassInfo* info = c.classInfo();
    if (!info) return false;
    const MethodInfo* m = info->FindMethod(method);
    if (!m) return false;
    Call(c, *m, arg);
    return true;
}

Json Registry::Dump(const Component& c) {
    Json out = Json::object();
    out["type"] = std::string(c.ClassName());
    out["enabled"] = c.enabled();
    if (const ClassInfo* info = c.classInfo()) {
        // Fields are written after "type" and "enabled" and before "state", all into one object,
        // so a field with one of the first two names would replace that entry.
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
