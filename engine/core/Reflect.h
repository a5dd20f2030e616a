#pragma once
// The component registry: each class describes, once and next to its definition, its configured
// fields (with former names), its private state shown read-only by `dump`, and its methods
// callable by name with at most one plain argument. Scene files, the validator, scene-wired calls,
// delayed calls by name and `dump` all read this one description.
//
//   class Checkpoint : public Engine::Component {
//       ...
//       static void Describe(Engine::ClassBuilder<Checkpoint>& c) {
//           c.Field("checkpointId", &Checkpoint::checkpointId).Former("id");
//           c.State("completed", &Checkpoint::completed);
//           c.Method("Activate", &Checkpoint::Activate);
//       }
//   };
//   BREVMOOR_COMPONENT(Brevmoor::Gameplay::Checkpoint);   // in the .cpp
//
// Include this header from .cpp files only: it brings the whole JSON library.
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <variant>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/SceneCall.h"
#include "engine/core/SceneObject.h"

namespace Engine {

using Json = nlohmann::json;

/// Where a value is read from, and where its errors and late work go.
struct ReadContext {
    struct Error {
        std::string path;
        std::string message;
    };
    std::vector<Error> errors;
    /// Runs once every object of the file exists (references are resolved here).
    std::vector<std::function<void()>> deferred;
    /// Finds an object of the file being loaded by its id; set by the loader.
    std::function<SceneObject*(const std::string& id)> findObject;
    /// Extra lookups a loader offers codecs (e.g. "renderTexture" -> name).
    std::map<std::string, std::function<bool(const std::string&)>> knownNames;
    /// False while only validating: codecs check but load no assets.
    bool loadAssets = true;

    void Fail(const std::string& path, std::string message) { errors.push_back({path, std::move(message)}); }
    void Defer(std::function<void()> fn) { deferred.push_back(std::move(fn)); }
};

std::string JsonTypeName(const Json& j);

/// Codec<T>: Read a JSON value into a field, Write a field for `dump`. Specialise for new types.
template <class T, class Enable = void>
struct Codec;

/// Enum fields: specialise EnumNames<E> with `static constexpr std::pair<const char*, E> values[]`.
template <class E>
struct EnumNames;

template <class E>
concept HasEnumNames = requires {
    EnumNames<E>::values;
};

template <>
struct Codec<bool> {
    static void Read(const Json& j, bool& v, ReadContext& ctx, const std::string& path) {
        if (!j.is_boolean()) return ctx.Fail(path, "expected a boolean, got " + JsonTypeName(j));
        v = j.get<bool>();
    }
    static Json Write(const bool& v) { return v; }
};

namespace detail {
/// Whether T holds the whole part of `d`: casting a double outside that range to T is undefined.
template <class T>
constexpr bool InIntegerRange(double d) {
    // max + 1 as a double is exact (a power of two) even where max itself would round up to it.
    return d >= static_cast<double>(std::numeric_limits<T>::min()) &&
           d < static_cast<double>(std::numeric_limits<T>::max()) + 1.0;
}
}  // namespace detail

template <class T>
struct Codec<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
    static void Read(const Json& j, T& v, ReadContext& ctx, const std::string& path) {
        if (!j.is_number()) return ctx.Fail(path, "expected an integer, got " + JsonTypeName(j));
        double d = j.get<double>();
        const bool inRange = j.is_number_unsigned()  ? std::in_range<T>(j.get<unsigned long long>())
                             : j.is_number_integer() ? std::in_range<T>(j.get<long long>())
                                                     : detail::InIntegerRange<T>(d);
        if (!inRange) return ctx.Fail(path, "integer out of range: " + j.dump());
        if (j.is_number_float() && d != std::floor(d))
            return ctx.Fail(path, "expected an integer, got " + j.dump());
        v = j.is_number_unsigned()  ? static_cast<T>(j.get<unsigned long long>())
            : j.is_number_integer() ? static_cast<T>(j.get<long long>())
                                    : static_cast<T>(d);
    }
    static Json Write(const T& v) { return v; }
};

template <class T>
struct Codec<T, std::enable_if_t<std::is_floating_point_v<T>>> {
    static void Read(const Json& j, T& v, ReadContext& ctx, const std::string& path) {
        if (!j.is_number()) return ctx.Fail(path, "expected a number, got " + JsonTypeName(j));
        double d = j.get<double>();
        if (!std::isfinite(d) || std::abs(d) > static_cast<double>(std::numeric_limits<T>::max()))
            return ctx.Fail(path, "number out of range: " + j.dump());
        v = static_cast<T>(d);
    }
    static Json Write(const T& v) { return v; }
};

template <>
struct Codec<std::string> {
    static void Read(const Json& j, std::string& v, ReadContext& ctx, const std::string& path) {
        if (!j.is_string()) return ctx.Fail(path, "expected a string, got " + JsonTypeName(j));
        v = j.get<std::string>();
    }
    static Json Write(const std::string& v) { return v; }
};

template <glm::length_t N>
struct Codec<glm::vec<N, float, glm::defaultp>> {
    using V = glm::vec<N, float, glm::defaultp>;
    static void Read(const Json& j, V& v, ReadContext& ctx, const std::string& path) {
        // Colours may leave out alpha: [r, g, b] means opaque.
        bool ok = j.is_array() && (j.size() == N || (N == 4 && j.size() == 3));
        if (ok)
            for (auto& e : j)
                ok = ok && e.is_number();
        if (!ok)
            return ctx.Fail(path, "expected an array of " + std::to_string(N) + " numbers, got " + j.dump());
        V out(1.f);
        for (glm::length_t i = 0; i < static_cast<glm::length_t>(j.size()); ++i)
            out[i] = j[i].get<float>();
        v = out;
    }
    static Json Write(const V& v) {
        Json a = Json::array();
        for (glm::length_t i = 0; i < N; ++i)
            a.push_back(v[i]);
        return a;
    }
};

template <class E>
requires HasEnumNames<E>
struct Codec<E> {
    static void Read(const Json& j, E& v, ReadContext& ctx, const std::string& path) {
        if (j.is_string()) {
            for (auto& [name, value] : EnumNames<E>::values)
                if (j.get<std::string>() == name) {
                    v = value;
                    return;
                }
        }
        std::string names;
        for (auto& [name, value] : EnumNames<E>::values)
            names += (names.empty() ? "" : ", ") + std::string(name);
        ctx.Fail(path, "expected one of " + names + ", got " + j.dump());
    }
    static Json Write(const E& v) {
        for (auto& [name, value] : EnumNames<E>::values)
            if (value == v) return name;
        return nullptr;
    }
};

template <class T>
struct Codec<std::vector<T>> {
    static void Read(const Json& j, std::vector<T>& v, ReadContext& ctx, const std::string& path) {
        if (!j.is_array()) return ctx.Fail(path, "expected an array, got " + JsonTypeName(j));
        v.clear();
        v.resize(j.size());  // sized once: deferred reads keep pointing at their element
        for (size_t i = 0; i < j.size(); ++i)
            Codec<T>::Read(j[i], v[i], ctx, path + "[" + std::to_string(i) + "]");
    }
    static Json Write(const std::vector<T>& v) {
        Json a = Json::array();
        for (auto& e : v)
            a.push_back(Codec<T>::Write(e));
        return a;
    }
};

template <class T>
struct Codec<std::map<std::string, T>> {
    static void Read(const Json& j, std::map<std::string, T>& v, ReadContext& ctx, const std::string& path) {
        if (!j.is_object()) return ctx.Fail(path, "expected an object, got " + JsonTypeName(j));
        v.clear();
        for (auto& [k, e] : j.items())
            Codec<T>::Read(e, v[k], ctx, path + "." + k);
    }
    static Json Write(const std::map<std::string, T>& v) {
        Json o = Json::object();
        for (auto& [k, e] : v)
            o[k] = Codec<T>::Write(e);
        return o;
    }
};

/// How `dump` names an object: its id, else its path.
Json ObjectName(const SceneObject* o);
/// Reads {"ref": "id"} (or null) and resolves it once the file's objects exist.
bool ReadRefId(const Json& j, ReadContext& ctx, const std::string& path, std::string& id, std::string& type);

template <>
struct Codec<ObjectRef> {
    static void Read(const Json& j, ObjectRef& v, ReadContext& ctx, const std::string& path) {
        std::string id, type;
        if (!ReadRefId(j, ctx, path, id, type)) return;
        ctx.Defer([&v, id, path, &ctx] {
            SceneObject* o = ctx.findObject ? ctx.findObject(id) : nullptr;
            if (!o) return ctx.Fail(path, "dangling reference: no object with id '" + id + "'");
            v = o;
        });
    }
    static Json Write(const ObjectRef& v) { return ObjectName(v.get()); }
};

template <class T>
struct Codec<ComponentRef<T>> {
    static void Read(const Json& j, ComponentRef<T>& v, ReadContext& ctx, const std::string& path) {
        std::string id, type;
        if (!ReadRefId(j, ctx, path, id, type)) return;
        ctx.Defer([&v, id, type, path, &ctx] {
            SceneObject* o = ctx.findObject ? ctx.findObject(id) : nullptr;
            if (!o) return ctx.Fail(path, "dangling reference: no object with id '" + id + "'");
            T* found = nullptr;
            if (!type.empty())
                found = dynamic_cast<T*>(o->GetComponentByName(type));
            else
                found = o->GetComponent<T>();
            if (!found)
                return ctx.Fail(path,
                                "dangling reference: object '" + id + "' has no " +
                                    (type.empty() ? std::string("component of the field's type") : type));
            v = found;
        });
    }
    static Json Write(const ComponentRef<T>& v) {
        Component* c = v.get();
        if (!c) return nullptr;
        Json o = {{"ref", ObjectName(&c->object())}, {"type", std::string(c->ClassName())}};
        return o;
    }
};

template <>
struct Codec<SceneCall> {
    static void Read(const Json& j, SceneCall& v, ReadContext& ctx, const std::string& path);
    static Json Write(const SceneCall& v);
};

// ------------------------------------------------------------------ class descriptions

enum class ArgKind { None, String, Int, Float, Bool };

struct FieldInfo {
    std::string name;
    std::vector<std::string> formerNames;
    std::function<void(Component&, const Json&, ReadContext&, const std::string&)> read;
    std::function<Json(const Component&)> write;
    Json defaultValue;
};

struct MethodInfo {
    std::string name;
    ArgKind arg = ArgKind::None;
    std::function<void(Component&, const CallArg&)> call;
};

struct ClassInfo {
    std::string name;           // "MonologueUI"
    std::string qualifiedName;  // "Brevmoor::UI::MonologueUI"
    std::type_index type = typeid(void);
    std::function<std::unique_ptr<Component>()> create;
    std::function<bool(const Component&)> isInstance;
    std::vector<FieldInfo> fields;
    std::vector<FieldInfo> state;
    std::vector<MethodInfo> methods;

    /// A field by its name or one of its former names.
    const FieldInfo* FindField(std::string_view name) const;
    const MethodInfo* FindMethod(std::string_view name) const;
};

namespace detail {
template <class A>
constexpr ArgKind ArgKindOf() {
    using D = std::decay_t<A>;
    if constexpr (std::is_same_v<D, std::string> || std::is_same_v<D, std::string_view>)
        return ArgKind::String;
    else if constexpr (std::is_same_v<D, bool>)
        return ArgKind::Bool;
    else if constexpr (std::is_integral_v<D>)
        return ArgKind::Int;
    else if constexpr (std::is_floating_point_v<D>)
        return ArgKind::Float;
    else
        static_assert(sizeof(A) == 0, "callable methods take a string, integer, float or bool");
}
/// Converts a call argument; nullopt when it does not fit the parameter.
template <class A>
std::optional<std::decay_t<A>> ConvertArg(const CallArg& a) {
    using D = std::decay_t<A>;
    if constexpr (std::is_same_v<D, std::string>) {
        if (auto* s = std::get_if<std::string>(&a)) return *s;
    } else if constexpr (std::is_same_v<D, bool>) {
        if (auto* b = std::get_if<bool>(&a)) return *b;
    } else if constexpr (std::is_integral_v<D>) {
        if (auto* i = std::get_if<long long>(&a); i && std::in_range<D>(*i)) return static_cast<D>(*i);
        if (auto* d = std::get_if<double>(&a); d && *d == std::floor(*d) && InIntegerRange<D>(*d))
            return static_cast<D>(*d);
    } else if constexpr (std::is_floating_point_v<D>) {
        if (auto* d = std::get_if<double>(&a)) return static_cast<D>(*d);
        if (auto* i = std::get_if<long long>(&a)) return static_cast<D>(*i);
    }
    return std::nullopt;
}
std::string DescribeArg(const CallArg& a);
}  // namespace detail

template <class T>
class ClassBuilder {
public:
    explicit ClassBuilder(ClassInfo& info) : info_(info) {}

    class FieldOptions {
    public:
        FieldOptions(std::vector<FieldInfo>& list, size_t index) : list_(list), index_(index) {}
        /// A name older scene files may still use for this field.
        FieldOptions& Former(std::string name) {
            list_[index_].formerNames.push_back(std::move(name));
            return *this;
        }

    private:
        std::vector<FieldInfo>& list_;
        size_t index_;
    };

    template <class M, class B>
    requires std::is_base_of_v<B, T> FieldOptions Field(std::string name, M B::*member) {
        return Add(info_.fields, std::move(name), member);
    }
    /// Private state, shown read-only by `dump`.
    template <class M, class B>
    requires std::is_base_of_v<B, T> FieldOptions State(std::string name, M B::*member) {
        return Add(info_.state, std::move(name), member);
    }
    /// State computed by a getter (static members, derived values).
    template <class Fn>
    void StateFn(std::string name, Fn getter) {
        FieldInfo f;
        f.name = std::move(name);
        f.write = [getter](const Component& c) -> Json { return getter(static_cast<const T&>(c)); };
        info_.state.push_back(std::move(f));
    }

    template <class R, class B>
    requires std::is_base_of_v<B, T> ClassBuilder& Method(std::string name, R (B::*fn)()) {
        info_.methods.push_back({std::move(name), ArgKind::None,
                                 [fn](Component& c, const CallArg&) { (static_cast<T&>(c).*fn)(); }});
        return *this;
    }
    template <class R, class B, class A>
    requires std::is_base_of_v<B, T> ClassBuilder& Method(std::string name, R (B::*fn)(A)) {
        std::string n = name;
        info_.methods.push_back(
            {std::move(name), detail::ArgKindOf<A>(), [fn, n](Component& c, const CallArg& a) {
                 auto v = detail::ConvertArg<A>(a);
                 if (!v) {
                     Log::Error("Call " + n + ": argument " + detail::DescribeArg(a) + " does not fit");
                     return;
                 }
                 (static_cast<T&>(c).*fn)(*v);
             }});
        return *this;
    }
    /// Takes the fields, state and methods a registered base class describes.
    template <class Base>
    ClassBuilder& Inherit() {
        static_assert(std::is_base_of_v<Base, T>);
        ClassInfo base;
        ClassBuilder<Base> b(base);
        Base::Describe(b);
        for (auto& f : base.fields)
            info_.fields.push_back(f);
        for (auto& f : base.state)
            info_.state.push_back(f);
        for (auto& m : base.methods)
            info_.methods.push_back(m);
        return *this;
    }

private:
    template <class M, class B>
    FieldOptions Add(std::vector<FieldInfo>& list, std::string name, M B::*member) {
        FieldInfo f;
        f.name = std::move(name);
        f.read = [member](Component& c, const Json& j, ReadContext& ctx, const std::string& path) {
            Codec<M>::Read(j, static_cast<T&>(c).*member, ctx, path);
        };
        f.write = [member](const Component& c) -> Json {
            return Codec<M>::Write(static_cast<const T&>(c).*member);
        };
        if constexpr (std::is_default_constructible_v<T>) {
            static const T* prototype = new T();  // the member initialisers are the defaults
            f.defaultValue = Codec<M>::Write(prototype->*member);
        }
        list.push_back(std::move(f));
        return FieldOptions(list, list.size() - 1);
    }
    ClassInfo& info_;
};

class Registry {
public:
    template <class T>
    static bool Add(const char* qualifiedName) {
        static_assert(std::is_base_of_v<Component, T>);
        AddDescriber(qualifiedName, typeid(T), [](ClassInfo& info) {
            if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
                info.create = [] { return std::unique_ptr<Component>(new T()); };
            info.isInstance = [](const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; };
            ClassBuilder<T> b(info);
            T::Describe(b);
        });
        return true;
    }
    static const ClassInfo* Find(std::string_view name);
    static const ClassInfo* FindByType(const std::type_info& type);
    static std::vector<const ClassInfo*> All();
    /// A new component of the named class, or nullptr.
    static std::unique_ptr<Component> Create(std::string_view name);
    /// Calls a registered method by name; false when the class has no such method.
    static bool Call(Component& c, std::string_view method, const CallArg& arg);
    /// {"type", "enabled", every configured field, "state": {...}} of a component.
    static Json Dump(const Component& c);

private:
    static void AddDescriber(const char* qualifiedName, std::type_index type,
                             std::function<void(ClassInfo&)> describe);
};

#define BREVMOOR_CAT2(a, b) a##b
#define BREVMOOR_CAT(a, b) BREVMOOR_CAT2(a, b)
/// Registers a component class (fully qualified name) for scenes; put it in the class's .cpp.
#define BREVMOOR_COMPONENT(T)                                                        \
    [[maybe_unused]] static const bool BREVMOOR_CAT(brevmoorRegistered_, __LINE__) = \
        ::Engine::Registry::Add<T>(#T)

}  // namespace Engine
