#pragma once
// LiveInstance<T>: a singleton's static `Instance` under the live-instance rule. It reads as none
// once the instance's object is destroyed, and in every World but the instance's own (the handle
// carries the World's identity), so a later World never sees an earlier World's singleton.
#include "engine/core/Ref.h"

namespace Engine {

template <class T>
class LiveInstance {
public:
    T* get() const { return ref_.get(); }
    explicit operator bool() const { return get() != nullptr; }
    void Set(T* instance) { ref_ = instance; }
    /// Clears the instance if it is `instance` (an owner leaving before its object goes).
    void Clear(const T* instance) {
        if (ref_.get() == instance) ref_.Reset();
    }

private:
    ComponentRef<T> ref_;
};

}  // namespace Engine
