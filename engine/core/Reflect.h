#pragma once
// The component registry: each class describes, once and next to its definition, its configured
// fields (with former names), its private state shown read-only by `dump`, and its methods
// callable by name with at most one plain argument. Scene files, the validator, scene-wired calls,
// delayed calls by name and `dump` all read this one description. Field types are taught to scene
// files by the codecs of engine/core/FieldCodecs.h; headers declare Describe through
// engine/core/ClassBuilderFwd.h.
//
//   class Checkpoint : public Engine::Component {
//       ...
//       static void Describe(Engine::ClassBuilder<Checkpoint>& c) {
//           c.Field("checkpointId", &Checkpoint::checkpointId).Former("id");
//           c.State("completed", &Checkpoint::completed);
//           c.Method("Activate", &Checkpoint::Activate);
//       }
//   };
//   Engine::Registry::Add<Checkpoint>();   // in its folder's Register function
//
// Callable methods: `void` or value-returning, with no argument or one string, integer, float or
// bool; const getters too (their value is the call's result, which input scripts' `call` logs);
// a method returning a Task is started fire-and-forget.
//
// Include this header from .cpp files only: it brings the whole JSON library.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <variant>
#include <vector>

#include "engine/core/ClassBuilderFwd.h"
#include "engine/core/Component.h"
#include "engine/core/FieldCodecs.h"
#include "engine/core/InlineFn.h"
#include "engine/core/Log.h"
#include "engine/core/SceneCall.h"
#include "engine/core/SceneObject.h"

namespace Engine {

// ------------------------------------------------------------------ class descriptions

enum class ArgKind { None, String, Int, Float, Bool };

struct FieldInfo {
    std::string name;
    std::vector<std::string> formerNames;
    InlineFn<void(Component&, const Json&, ReadContext&, const JsonPath&)> read;
    InlineFn<Json(const Component&)> write;
    Json defaultValue;
    /// The JSON Schema of the values `read` takes (Codec<T>::Schema), for `brevmoor schema`.
    InlineFn<Json()> schema;
};

struct MethodInfo {
    std::string name;
    ArgKind arg = ArgKind::None;
    /// The method gives back a value (a getter): `call` returns it and input scripts log it.
    bool returnsValue = false;
    /// Whether an argument suits the parameter: its kind, and a value its type can hold.
    InlineFn<bool(const CallArg&)> accepts;
    /// The parameter's range ("-2147483648 to 2147483647"), for numbers; else "".
    std::string argRange;
    /// Calls it with an argument `accepts` took; its result as JSON, or null.
    InlineFn<Json(Component&, const CallArg&)> call;
};

struct ClassInfo {
    std::string name;           // "MonologueUI"
    std::string qualifiedName;  // "Brevmoor::UI::MonologueUI"
    std::type_index type = typeid(void);
    InlineFn<std::unique_ptr<Component>()> create;
    InlineFn<bool(const Component&)> isInstance;
    std::vector<FieldInfo> fields;
    std::vector<FieldInfo> state;
    std::vector<MethodInfo> methods;
    /// Whether the class has an onFrame / onPhysicsStep of its own: the frame calls only those.
    bool runsOnFrame = true;
    bool runsOnPhysicsStep = true;

    /// A field by its name or one of its former names.
    const FieldInfo* FindField(std::string_view name) const;
    const MethodInfo* FindMethod(std::string_view name) const;
};

namespace detail {
/// "Brevmoor::UI::MonologueUI" for that class: the compiler spells T in this function's signature.
template <class T>
constexpr std::string_view QualifiedTypeName() {
    constexpr std::string_view signature = __PRETTY_FUNCTION__;  // "... [with T = X; ...]" / "[T = X]"
    constexpr auto start = signature.find("T = ") + 4;
    constexpr auto end = signature.find_first_of(";]", start);
    return signature.substr(start, end - start);
}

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
/// Converts a call argument; nullopt when it does not fit the parameter (another kind, or a number
/// the parameter's type cannot hold).
template <class A>
std::optional<std::decay_t<A>> ConvertArg(const CallArg& a) {
    using D = std::decay_t<A>;
    if constexpr (std::is_same_v<D, std::string> || std::is_same_v<D, std::string_view>) {
        if (auto* s = std::get_if<std::string>(&a)) return D(*s);
    } else if constexpr (std::is_same_v<D, bool>) {
        if (auto* b = std::get_if<bool>(&a)) return *b;
    } else if constexpr (std::is_arithmetic_v<D>) {
        if (auto* i = std::get_if<long long>(&a)) return NumberAs<D>(*i);
        if (auto* d = std::get_if<double>(&a)) return NumberAs<D>(*d);
    }
    return std::nullopt;
}
/// Whether the argument is of the parameter's kind, whatever its value.
bool ArgKindMatches(ArgKind kind, const CallArg& a);
std::string DescribeArg(const CallArg& a);

/// The described class inside a component: the component itself, or a plain base class it has
/// beside Component (fields several unrelated components share), reached by a cross-cast.
template <class T>
T& PartOf(Component& c) {
    if constexpr (std::is_base_of_v<Component, T>)
        return static_cast<T&>(c);
    else
        return dynamic_cast<T&>(c);
}
template <class T>
const T& PartOf(const Component& c) {
    if constexpr (std::is_base_of_v<Component, T>)
        return static_cast<const T&>(c);
    else
        return dynamic_cast<const T&>(c);
}

template <class R>
concept StartsTask = requires(R r) {
    r.Forget();
};
template <class R>
concept WritesValue =
    !std::is_void_v<R> && !StartsTask<std::remove_cvref_t<R>> && requires(const std::remove_cvref_t<R>& v) {
    { Codec<std::remove_cvref_t<R>>::Write(v) } -> std::convertible_to<Json>;
};
/// Runs a registered method's body: a Task is started and forgotten, a plain value is written.
template <class R, class F>
Json Finish(F&& invoke) {
    if constexpr (std::is_void_v<R>) {
        invoke();
        return nullptr;
    } else if constexpr (StartsTask<std::remove_cvref_t<R>>) {
        invoke().Forget();
        return nullptr;
    } else if constexpr (WritesValue<R>) {
        return Codec<std::remove_cvref_t<R>>::Write(invoke());
    } else {
        (void)invoke();
        return nullptr;
    }
}
}  // namespace detail

template <class T>
class ClassBuilder {
public:
    /// `prototype` (may be null) is a default-made T whose members give the fields' defaults.
    ClassBuilder(ClassInfo& info, const T* prototype) : info_(info), prototype_(prototype) {}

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
        f.write = [getter](const Component& c) -> Json { return getter(detail::PartOf<T>(c)); };
        info_.state.push_back(std::move(f));
    }

    template <class R, class B>
    requires std::is_base_of_v<B, T> ClassBuilder& Method(std::string name, R (B::*fn)()) {
        return AddMethod<R, void>(std::move(name), [fn](T& t) -> R { return (t.*fn)(); });
    }
    /// A read-only getter; its value is the call's result.
    template <class R, class B>
    requires std::is_base_of_v<B, T> ClassBuilder& Method(std::string name, R (B::*fn)() const) {
        return AddMethod<R, void>(std::move(name), [fn](T& t) -> R { return (t.*fn)(); });
    }
    template <class R, class B, class A>
    requires std::is_base_of_v<B, T> ClassBuilder& Method(std::string name, R (B::*fn)(A)) {
        return AddMethod<R, A>(std::move(name), [fn](T& t, std::decay_t<A>& a) -> R { return (t.*fn)(a); });
    }
    template <class R, class B, class A>
    requires std::is_base_of_v<B, T> ClassBuilder& Method(std::string name, R (B::*fn)(A) const) {
        return AddMethod<R, A>(std::move(name), [fn](T& t, std::decay_t<A>& a) -> R { return (t.*fn)(a); });
    }
    /// Takes the fields, state and methods a base class describes (with this class's defaults).
    /// The base need not be registered, nor a component: a plain class beside Component gives
    /// the classes that derive from it the same fields under the same names.
    template <class Base>
    ClassBuilder& Inherit() {
        static_assert(std::is_base_of_v<Base, T>);
        ClassInfo base;
        ClassBuilder<Base> b(base, prototype_);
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
        f.read = [member](Component& c, const Json& j, ReadContext& ctx, const JsonPath& path) {
            Codec<M>::Read(j, detail::PartOf<T>(c).*member, ctx, path);
        };
        f.write = [member](const Component& c) -> Json {
            return Codec<M>::Write(detail::PartOf<T>(c).*member);
        };
        if (prototype_) f.defaultValue = Codec<M>::Write(prototype_->*member);
        f.schema = [] { return SchemaOf<M>(); };
        list.push_back(std::move(f));
        return FieldOptions(list, list.size() - 1);
    }
    template <class R, class A, class Invoke>
    ClassBuilder& AddMethod(std::string name, Invoke invoke) {
        MethodInfo m;
        m.name = std::move(name);
        m.returnsValue = detail::WritesValue<R>;
        if constexpr (std::is_void_v<A>) {
            m.accepts = [](const CallArg& a) { return std::holds_alternative<std::monostate>(a); };
            m.call = [invoke](Component& c, const CallArg&) -> Json {
                return detail::Finish<R>([&]() -> R { return invoke(detail::PartOf<T>(c)); });
            };
        } else {
            using D = std::decay_t<A>;
            m.arg = detail::ArgKindOf<A>();
            if constexpr (std::is_arithmetic_v<D> && !std::is_same_v<D, bool>) m.argRange = RangeText<D>();
            m.accepts = [](const CallArg& a) { return detail::ConvertArg<A>(a).has_value(); };
            m.call = [invoke](Component& c, const CallArg& a) -> Json {
                std::optional<D> v = detail::ConvertArg<A>(a);
                if (!v) return nullptr;  // Registry::Call checks with `accepts` first
                return detail::Finish<R>([&]() -> R { return invoke(detail::PartOf<T>(c), *v); });
            };
        }
        info_.methods.push_back(std::move(m));
        return *this;
    }
    ClassInfo& info_;
    const T* prototype_;
};

class Registry {
public:
    /// Registers a component class for scenes under its qualified name ("Brevmoor::UI::MonologueUI",
    /// read from the compiler); a scene file names it by the last part. Called from its folder's
    /// Register function at start, before the first lookup: it is described then (Build).
    template <class T>
    static void Add() {
        static_assert(std::is_base_of_v<Component, T>);
        AddDescriber(detail::QualifiedTypeName<T>(), typeid(T), [](ClassInfo& info) {
            std::unique_ptr<T> prototype;
            if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>) {
                info.create = [] { return std::unique_ptr<Component>(new T()); };
                prototype = std::make_unique<T>();  // its member initialisers are the defaults
            }
            info.isInstance = [](const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; };
            // &T::onFrame names Component's own unless T or a class between overrides it.
            info.runsOnFrame = !std::is_same_v<decltype(&T::onFrame), void (Component::*)()>;
            info.runsOnPhysicsStep = !std::is_same_v<decltype(&T::onPhysicsStep), void (Component::*)()>;
            ClassBuilder<T> b(info, prototype.get());
            T::Describe(b);
        });
    }
    /// Describes every class registered since the last call (the first lookup calls it too). Two
    /// classes under one short name end the program here with an error naming both: main calls
    /// it once the folders' Register functions have run.
    static void Build();
    static const ClassInfo* Find(std::string_view name);
    static const ClassInfo* FindByType(const std::type_info& type);
    static std::vector<const ClassInfo*> All();
    /// A new component of the named class, or nullptr.
    static std::unique_ptr<Component> Create(std::string_view name);
    /// A new component of a registered class, or nullptr for one that cannot be made.
    static std::unique_ptr<Component> Create(const ClassInfo& info);
    /// Calls a registered method by name; false when the class has no such method. An argument
    /// that does not suit the method is an error line naming the method and the argument.
    static bool Call(Component& c, std::string_view method, const CallArg& arg);
    /// Calls a method of c's class: its result (null for methods without one), or nullopt when the
    /// argument does not suit it (logged as above).
    static std::optional<Json> Call(Component& c, const MethodInfo& method, const CallArg& arg);
    /// {"type", "enabled", every configured field, "state": {...}} of a component.
    static Json Dump(const Component& c);

    struct NameClash {
        std::string name;
        std::vector<std::string> qualifiedNames;
    };
    /// Short names that more than one of these qualified class names would take.
    static std::vector<NameClash> FindNameClashes(const std::vector<std::string>& qualifiedNames);
    /// "Foo::Bar::Lamp" -> "Lamp".
    static std::string ShortName(std::string_view qualifiedName);

private:
    static void AddDescriber(std::string_view qualifiedName, std::type_index type,
                             void (*describe)(ClassInfo&));
};

}  // namespace Engine
