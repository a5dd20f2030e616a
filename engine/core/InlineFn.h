#pragma once
// A callable holding a small, trivially copyable function object (a lambda that captures a member
// pointer or nothing) inside itself. Unlike std::function it needs no run-time type information:
// each lambda a std::function holds ships its mangled type name for target_type(), and for the
// registry's per-field and per-method lambdas those names were 280 KB of the release binary.
#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

namespace Engine {

template <class Sig>
class InlineFn;

template <class R, class... A>
class InlineFn<R(A...)> {
    static constexpr std::size_t kSize = 2 * sizeof(void*);  // a member function pointer

public:
    InlineFn() = default;
    InlineFn(std::nullptr_t) {}
    template <class F>
    requires(!std::is_same_v<std::decay_t<F>, InlineFn> && std::is_invocable_r_v<R, const F&, A...>)
        InlineFn(F f)
        : call_(&Call<F>) {
        static_assert(sizeof(F) <= kSize && alignof(F) <= alignof(void*),
                      "InlineFn keeps at most two pointers' worth of captures");
        static_assert(std::is_trivially_copyable_v<F> && std::is_trivially_destructible_v<F>,
                      "InlineFn copies its function object as bytes");
        ::new (static_cast<void*>(storage_)) F(f);
    }

    R operator()(A... args) const { return call_(storage_, std::forward<A>(args)...); }
    explicit operator bool() const { return call_ != nullptr; }

private:
    template <class F>
    static R Call(const unsigned char* storage, A... args) {
        return (*std::launder(reinterpret_cast<const F*>(storage)))(std::forward<A>(args)...);
    }

    alignas(void*) unsigned char storage_[kSize] = {};
    R (*call_)(const unsigned char*, A...) = nullptr;
};

}  // namespace Engine
