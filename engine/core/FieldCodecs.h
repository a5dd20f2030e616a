#pragma once
// Field codecs: how a configured field's value is read from a scene file and written for `dump`.
// Codec<T> covers booleans, integers, floating numbers, strings, glm vectors (colours may leave out
// alpha), enums with EnumNames, vectors, string-keyed maps, object and component references and
// scene-wired calls. Specialise Codec<T> to teach scene files a new field type.
//
// Include this header from .cpp files only: it brings the whole JSON library.
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/SceneCall.h"
#include "engine/core/SceneObject.h"

namespace Engine {

using Json = nlohmann::json;

/// Where a value sits in its file ("objects[2].components[0].mass"). The scene loader's paths are
/// spelled out only when an error names them: they start at an Origin that knows the object and
/// component, and hold below it only what a codec appends (an element's "[3]", a key's ".name").
/// Copies are independent (a deferred check may keep one), but the Origin must outlive them.
class JsonPath {
public:
    /// Spells the start of a path from a number it chose (the loader's object and component).
    class Origin {
    public:
        virtual std::string Spell(std::uint64_t where, std::string_view key) const = 0;

    protected:
        ~Origin() = default;
    };

    JsonPath() = default;
    JsonPath(std::string text) : tail_(std::move(text)) {}
    JsonPath(const char* text) : tail_(text) {}
    /// `key` (a field's registered name, say) must outlive the path and its copies.
    JsonPath(const Origin& origin, std::uint64_t where, std::string_view key)
        : origin_(&origin), where_(where), key_(key) {}

    /// This path and then `suffix` as it is (".name", "[2]").
    friend JsonPath operator+(const JsonPath& path, std::string_view suffix) {
        JsonPath p = path;
        p.tail_ += suffix;
        return p;
    }
    friend JsonPath operator+(const JsonPath& path, const std::string& suffix) {
        return path + std::string_view(suffix);
    }
    friend JsonPath operator+(const JsonPath& path, const char* suffix) {
        return path + std::string_view(suffix);
    }
    /// The path of element `i` ("[i]").
    JsonPath Index(std::size_t i) const { return *this + ("[" + std::to_string(i) + "]"); }

    bool empty() const { return !origin_ && tail_.empty(); }
    std::string str() const { return origin_ ? origin_->Spell(where_, key_) + tail_ : tail_; }

private:
    const Origin* origin_ = nullptr;
    std::uint64_t where_ = 0;
    std::string_view key_;
    std::string tail_;
};

/// Where a value is read from, and where its errors and late work go.
struct ReadContext {
    struct Error {
        std::string path;
        std::string message;
        /// What the loader had set `place` to when the error was made.
        std::uint64_t place = 0;
    };
    std::vector<Error> errors;
    /// Runs once every object of the file exists (references are resolved here).
    std::vector<std::function<void()>> deferred;
    /// `place` when each deferred call was made, for the loader (see `place`).
    std::vector<std::uint64_t> deferredPlaces;
    /// Finds an object of the file being loaded by the id a reference names, from where the
    /// reference was read (`place`); set by the loader.
    std::function<SceneObject*(const std::string& id)> findObject;
    /// Extra lookups a loader offers codecs (e.g. "renderTexture" -> name).
    std::map<std::string, std::function<bool(const std::string&)>> knownNames;
    /// False while only validating: codecs check but load no assets.
    bool loadAssets = true;
    /// The loader's note of what is being read (which file of a scene and its parts, which
    /// component): stamped on every error and deferred call, and set back before each deferred
    /// call runs.
    std::uint64_t place = 0;

    void Fail(const JsonPath& path, std::string message) {
        errors.push_back({path.str(), std::move(message), place});
    }
    void Defer(std::function<void()> fn) {
        deferred.push_back(std::move(fn));
        deferredPlaces.push_back(place);
    }
};

std::string JsonTypeName(const Json& j);

// ------------------------------------------------------------------ numbers that fit

/// The integer as the arithmetic type T when T holds it, else nullopt.
template <class T, class I>
requires std::is_integral_v<I> std::optional<T> NumberAs(I v) {
    if constexpr (std::is_floating_point_v<T>) {
        return static_cast<T>(v);  // every 64-bit integer is inside float's range
    } else {
        if (!std::in_range<T>(v)) return std::nullopt;
        return static_cast<T>(v);
    }
}

/// The number as the arithmetic type T, else nullopt: for an integer type a whole number inside
/// its range, for a floating type a finite number inside its range. A cast outside the range would
/// be undefined behaviour, so nothing casts before this check.
template <class T>
std::optional<T> NumberAs(double d) {
    if (!std::isfinite(d)) return std::nullopt;
    if constexpr (std::is_floating_point_v<T>) {
        if (std::abs(d) > static_cast<double>(std::numeric_limits<T>::max())) return std::nullopt;
        return static_cast<T>(d);
    } else {
        if (d != std::trunc(d)) return std::nullopt;
        // T's bounds are -2^digits (signed) or 0, and 2^digits - 1: powers of two are exact doubles.
        const double limit = std::ldexp(1.0, std::numeric_limits<T>::digits);
        const double lowest = std::is_signed_v<T> ? -limit : 0.0;
        if (d < lowest || d >= limit) return std::nullopt;
        return static_cast<T>(d);
    }
}

/// "min to max", the range of an integer type.
std::string IntegerRangeText(long long min, unsigned long long max);
/// "-2147483648 to 2147483647": the range of T, for error messages.
template <class T>
std::string RangeText() {
    if constexpr (std::is_floating_point_v<T>)
        return Json(std::numeric_limits<T>::lowest()).dump() + " to " +
               Json(std::numeric_limits<T>::max()).dump();
    else
        return IntegerRangeText(static_cast<long long>(std::numeric_limits<T>::min()),
                                static_cast<unsigned long long>(std::numeric_limits<T>::max()));
}
/// The error for a value that is not an array of `count` numbers.
std::string NotNumbersText(size_t count, const Json& got);

// ------------------------------------------------------------------ codecs

/// Codec<T>: Read a JSON value into a field, Write a field for `dump`, and optionally Schema():
/// the JSON Schema (draft-07) of what Read takes, for editors (`brevmoor schema`). Specialise for
/// new types.
template <class T, class Enable = void>
struct Codec;

/// Codec<T>::Schema(), or {} (anything) for a codec without one.
template <class T>
Json SchemaOf();

/// Enum fields: specialise EnumNames<E> with `static constexpr std::pair<const char*, E> values[]`.
template <class E>
struct EnumNames;

template <class E>
concept HasEnumNames = requires {
    EnumNames<E>::values;
};

template <>
struct Codec<bool> {
    static void Read(const Json& j, bool& v, ReadContext& ctx, const JsonPath& path) {
        if (!j.is_boolean()) return ctx.Fail(path, "expected a boolean, got " + JsonTypeName(j));
        v = j.get<bool>();
    }
    static Json Write(const bool& v) { return v; }
    static Json Schema() { return {{"type", "boolean"}}; }
};

template <class T>
struct Codec<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
    static void Read(const Json& j, T& v, ReadContext& ctx, const JsonPath& path) {
        if (!j.is_number()) return ctx.Fail(path, "expected an integer, got " + JsonTypeName(j));
        std::optional<T> out;
        if (j.is_number_unsigned()) {
            out = NumberAs<T>(j.get<unsigned long long>());
        } else if (j.is_number_integer()) {
            out = NumberAs<T>(j.get<long long>());
        } else {
            double d = j.get<double>();
            if (d != std::trunc(d)) return ctx.Fail(path, "expected an integer, got " + j.dump());
            out = NumberAs<T>(d);
        }
        if (!out) return ctx.Fail(path, "integer out of range: " + j.dump());
        v = *out;
    }
    static Json Write(const T& v) { return v; }
    static Json Schema() {
        return {{"type", "integer"},
                {"minimum", std::numeric_limits<T>::min()},
                {"maximum", std::numeric_limits<T>::max()}};
    }
};

template <class T>
struct Codec<T, std::enable_if_t<std::is_floating_point_v<T>>> {
    static void Read(const Json& j, T& v, ReadContext& ctx, const JsonPath& path) {
        if (!j.is_number()) return ctx.Fail(path, "expected a number, got " + JsonTypeName(j));
        std::optional<T> out = j.is_number_unsigned()  ? NumberAs<T>(j.get<unsigned long long>())
                               : j.is_number_integer() ? NumberAs<T>(j.get<long long>())
                                                       : NumberAs<T>(j.get<double>());
        if (!out) return ctx.Fail(path, "number out of range: " + j.dump());
        v = *out;
    }
    static Json Write(const T& v) { return v; }
    static Json Schema() { return {{"type", "number"}}; }
};

template <>
struct Codec<std::string> {
    static void Read(const Json& j, std::string& v, ReadContext& ctx, const JsonPath& path) {
        if (!j.is_string()) return ctx.Fail(path, "expected a string, got " + JsonTypeName(j));
        v = j.get<std::string>();
    }
    static Json Write(const std::string& v) { return v; }
    static Json Schema() { return {{"type", "string"}}; }
};

template <glm::length_t N>
struct Codec<glm::vec<N, float, glm::defaultp>> {
    using V = glm::vec<N, float, glm::defaultp>;
    static void Read(const Json& j, V& v, ReadContext& ctx, const JsonPath& path) {
        // Colours may leave out alpha: [r, g, b] means opaque.
        bool ok = j.is_array() && (j.size() == N || (N == 4 && j.size() == 3));
        if (ok)
            for (auto& e : j)
                ok = ok && e.is_number();
        if (!ok) return ctx.Fail(path, NotNumbersText(N, j));
        V out(1.f);
        bool fits = true;
        for (glm::length_t i = 0; i < static_cast<glm::length_t>(j.size()) && fits; ++i) {
            const Json& e = j[static_cast<size_t>(i)];
            std::optional<float> f = e.is_number_unsigned()  ? NumberAs<float>(e.get<unsigned long long>())
                                     : e.is_number_integer() ? NumberAs<float>(e.get<long long>())
                                                             : NumberAs<float>(e.get<double>());
            if (f)
                out[i] = *f;
            else
                fits = false;
        }
        if (fits) {
            v = out;
            return;
        }
        // An element a float cannot hold: its codec says which, with the element's path.
        for (glm::length_t i = 0; i < static_cast<glm::length_t>(j.size()); ++i)
            Codec<float>::Read(j[i], out[i], ctx, path.Index(i));
    }
    static Json Write(const V& v) {
        Json a = Json::array();
        for (glm::length_t i = 0; i < N; ++i)
            a.push_back(v[i]);
        return a;
    }
    static Json Schema() {
        return {{"type", "array"},
                {"items", {{"type", "number"}}},
                {"minItems", N == 4 ? 3 : N},
                {"maxItems", N}};
    }
};

template <class E>
requires HasEnumNames<E>
struct Codec<E> {
    static void Read(const Json& j, E& v, ReadContext& ctx, const JsonPath& path) {
        if (j.is_string()) {
            for (auto& [name, value] : EnumNames<E>::values)
                if (j.get_ref<const std::string&>() == name) {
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
    static Json Schema() {
        Json names = Json::array();
        for (auto& [name, value] : EnumNames<E>::values)
            names.push_back(name);
        return {{"enum", names}};
    }
};

template <class T>
struct Codec<std::vector<T>> {
    static void Read(const Json& j, std::vector<T>& v, ReadContext& ctx, const JsonPath& path) {
        if (!j.is_array()) return ctx.Fail(path, "expected an array, got " + JsonTypeName(j));
        v.clear();
        v.resize(j.size());  // sized once: deferred reads keep pointing at their element
        for (size_t i = 0; i < j.size(); ++i)
            Codec<T>::Read(j[i], v[i], ctx, path.Index(i));
    }
    static Json Write(const std::vector<T>& v) {
        Json a = Json::array();
        for (auto& e : v)
            a.push_back(Codec<T>::Write(e));
        return a;
    }
    static Json Schema() { return {{"type", "array"}, {"items", SchemaOf<T>()}}; }
};

template <class T>
struct Codec<std::map<std::string, T>> {
    static void Read(const Json& j, std::map<std::string, T>& v, ReadContext& ctx, const JsonPath& path) {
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
    static Json Schema() { return {{"type", "object"}, {"additionalProperties", SchemaOf<T>()}}; }
};

/// How `dump` names an object: its id, else its path.
Json ObjectName(const SceneObject* o);
/// The schema of a reference ({"ref": "id"} or null) whose optional "type" is one of the
/// registered component classes `fits` takes; `what` says what it refers to.
Json ReferenceSchema(const std::function<bool(const Component&)>& fits, const std::string& what);
/// Reads {"ref": "id"} (or null) and resolves it once the file's objects exist.
bool ReadRefId(const Json& j, ReadContext& ctx, const JsonPath& path, std::string& id, std::string& type);

template <>
struct Codec<ObjectRef> {
    static void Read(const Json& j, ObjectRef& v, ReadContext& ctx, const JsonPath& path) {
        std::string id, type;
        if (!ReadRefId(j, ctx, path, id, type)) return;
        ctx.Defer([&v, id, path, &ctx] {
            SceneObject* o = ctx.findObject ? ctx.findObject(id) : nullptr;
            if (!o) return ctx.Fail(path, "dangling reference: no object with id '" + id + "'");
            v = o;
        });
    }
    static Json Write(const ObjectRef& v) { return ObjectName(v.get()); }
    static Json Schema() {
        return ReferenceSchema([](const Component&) { return true; },
                               "an object, or with \"type\" one of its components");
    }
};

template <class T>
struct Codec<ComponentRef<T>> {
    static void Read(const Json& j, ComponentRef<T>& v, ReadContext& ctx, const JsonPath& path) {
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
    static Json Schema() {
        return ReferenceSchema(
            [](const Component& c) {
                if constexpr (std::is_same_v<T, Component>)
                    return true;
                else
                    return dynamic_cast<const T*>(&c) != nullptr;
            },
            "a component of the field's type on the object");
    }
};

/// A call's argument from JSON (null: none). Integers above the signed 64-bit range become
/// doubles, so an integer parameter reports them out of range rather than wrapped.
CallArg CallArgFromJson(const Json& j);

template <>
struct Codec<SceneCall> {
    static void Read(const Json& j, SceneCall& v, ReadContext& ctx, const JsonPath& path);
    static Json Write(const SceneCall& v);
    /// Refers to the scene schema's "sceneCall" definition (each class's callable methods).
    static Json Schema() { return {{"$ref", "#/definitions/sceneCall"}}; }
};

template <class T>
concept HasSchema = requires {
    { Codec<T>::Schema() } -> std::convertible_to<Json>;
};

template <class T>
Json SchemaOf() {
    if constexpr (HasSchema<T>)
        return Codec<T>::Schema();
    else
        return Json::object();
}

}  // namespace Engine
