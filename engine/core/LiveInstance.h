#pragma once
// LiveInstance<T>: a singleton's static `Instance` under the live-instance rule. It reads as none
// once the instance's object is destroyed, and in every World but the instance's own (the handle
// carries the World's identity), so a later World never sees an earlier World's singleton.
#include "engine/core/Ref.h"
#include "engine/core/World.h"

namespace Engine {

template <class T>
class LiveInstance {
public:
    T* get() const { return ref_.get(); }
    explicit operator bool() const { return get() != nullptr; }
    void Set(T* instance) { ref_ = instance; }
    /// The persistent-singleton rule, for `onCreated`: the first live instance becomes the
    /// Instance and its object persistent (true); a later one destroys its own object (false).
    bool Claim(T& self) {
        if (get()) {
            self.world().Destroy(self.object());
            return false;
        }
        Set(&self);
        self.world().MakePersistent(self.object());
        return true;
    }

private:
    ComponentRef<T> ref_;
};

}  // namespace Engine
