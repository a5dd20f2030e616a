#pragma once
// Generation-checked handles to scene objects and components. A handle reads as empty from the
// moment its target is destroyed, and in any World but its own: this is the live-instance rule,
// everywhere.
#include <cstdint>
#include <functional>
#include <type_traits>

namespace Engine {

class SceneObject;
class Component;

struct Handle {
    uint32_t index = 0;
    uint32_t generation = 0;  // 0 never names a live target
    uint32_t world = 0;       // the World's identity; never reused by a later World
    bool operator==(const Handle&) const = default;
};

namespace detail {
SceneObject* ResolveObject(Handle h);
Component* ResolveComponent(Handle h);
Handle HandleOf(const SceneObject* o);
Handle HandleOf(const Component* c);
}  // namespace detail

class ObjectRef {
public:
    ObjectRef() = default;
    ObjectRef(std::nullptr_t) {}
    ObjectRef(const SceneObject* o) : h_(o ? detail::HandleOf(o) : Handle{}) {}
    SceneObject* get() const { return h_.generation ? detail::ResolveObject(h_) : nullptr; }
    SceneObject* operator->() const { return get(); }
    SceneObject& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const ObjectRef& o) const { return h_ == o.h_; }
    Handle handle() const { return h_; }
    void Reset() { h_ = {}; }

private:
    Handle h_;
};

template <class T>
class ComponentRef {
public:
    ComponentRef() = default;
    ComponentRef(std::nullptr_t) {}
    ComponentRef(const T* c) : h_(c ? detail::HandleOf(static_cast<const Component*>(c)) : Handle{}) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    ComponentRef(const ComponentRef<U>& o) : ComponentRef(o.get()) {}

    T* get() const {
        if (!h_.generation) return nullptr;
        return static_cast<T*>(detail::ResolveComponent(h_));
    }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    template <class U>
    bool operator==(const ComponentRef<U>& o) const {
        return h_ == o.handle();
    }
    bool operator==(const T* p) const { return get() == p; }
    Handle handle() const { return h_; }
    void Reset() { h_ = {}; }

private:
    Handle h_;
};

}  // namespace Engine
