#pragma once
// A static "Instance" that follows the live-instance rule: it reads as none once its object is
// destroyed, and never resolves to another World's component after its own World is gone.
#include "engine/core/Ref.h"

namespace Brevmoor {

template <class T>
class LiveInstance {
public:
    T* get() const {
        T* p = ref_.get();
        return p && p == raw_ ? p : nullptr;
    }
    explicit operator bool() const { return get() != nullptr; }
    void Set(T* p) {
        ref_ = p;
        raw_ = p;
    }
    /// Call from the owner's destructor: the handle alone could name a later World's component.
    void Forget(const T* p) {
        if (raw_ == p) Set(nullptr);
    }

private:
    Engine::ComponentRef<T> ref_;
    T* raw_ = nullptr;
};

}  // namespace Brevmoor
