#pragma once
// The doors of one class whose interaction zone holds the player, in the order the player went
// in. The nearby door is the last one entered that still holds the player, so leaving one of two
// overlapping zones falls back to the other rather than to none. Entries follow the live-instance
// rule (a destroyed door never counts); each keeps its raw pointer as well, so a door's destructor
// can leave without resolving a handle.
#include <algorithm>
#include <utility>
#include <vector>

#include "engine/core/Ref.h"

namespace Brevmoor::Environment {

template <class T>
class DoorZoneList {
public:
    /// The last door entered that still holds the player, or nullptr.
    T* Current() const {
        for (auto it = doors_.rbegin(); it != doors_.rend(); ++it)
            if (Live(*it)) return it->first.get();
        return nullptr;
    }
    /// The door now holds the player; it becomes the nearby one.
    void Enter(T* door) {
        std::erase_if(doors_, [&](const auto& entry) { return entry.second == door || !Live(entry); });
        doors_.emplace_back(Engine::ComponentRef<T>(door), door);
    }
    /// The door no longer holds the player. Safe from the door's destructor: resolves no handle.
    void Leave(const T* door) {
        std::erase_if(doors_, [&](const auto& entry) { return entry.second == door; });
    }

private:
    using Entry = std::pair<Engine::ComponentRef<T>, const T*>;
    static bool Live(const Entry& entry) {
        const T* p = entry.first.get();
        return p && p == entry.second;
    }
    std::vector<Entry> doors_;
};

}  // namespace Brevmoor::Environment
