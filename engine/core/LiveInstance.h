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
    /// Instance and its object persistent with the root it sits under (a scene part's instance
    /// that holds several singletons goes whole) (true); a later one destroys its own object,
    /// not its holder (false).
    bool Claim(T& self) {
        if (get()) {
            self.world().Destroy(self.object());
            return false;
        }
        Set(&self);
        Transform* root = &self.transform();
        while (root->parent())
            root = root->parent();
        self.world().MakePersistent(root->object());
        return true;
    }

private:
    ComponentRef<T> ref_;
};

}  // namespace Engine
