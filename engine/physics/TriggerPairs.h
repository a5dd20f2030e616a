#pragma once
// TriggerPairs: the overlapping trigger pairs carried from one step's overlap set to the next.
// Knows nothing of the simulation: the physics world reports which shapes overlap after each step,
// and this turns the sets into enter / stay / exit events.
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "engine/physics/PhysicsIds.h"

namespace Engine {

enum class TriggerPhase { Enter, Stay, Exit };

struct TriggerEvent {
    TriggerPhase phase;
    ShapeId a, b;  // look them up again: a handler may have removed either
};

class TriggerPairs {
public:
    using Overlap = std::pair<ShapeId, ShapeId>;

    /// Takes this step's overlaps (a pair in either order; repeats count once) and fills events():
    /// enter for a new pair, stay for one that goes on, in the order first reported; then exit for
    /// every pair no longer reported, in a fixed order.
    void Update(std::span<const Overlap> overlaps);
    /// The side left the simulation (disabled, deactivated, destroyed, or no longer the kind of
    /// shape that pairs): its pairs end at once with no exit. Reported again, it enters afresh.
    void Remove(ShapeId side);

    bool Contains(ShapeId a, ShapeId b) const;
    size_t size() const { return pairs_.size(); }
    /// The last Update's events.
    const std::vector<TriggerEvent>& events() const { return events_; }

private:
    struct Pair {
        ShapeId lo, hi;  // lo < hi
        ShapeId a, b;    // as first reported, the order events carry
        uint64_t seen;
    };
    /// Index of the first pair not ordered before (lo, hi).
    size_t LowerBound(ShapeId lo, ShapeId hi) const;

    std::vector<Pair> pairs_;  // sorted by (lo, hi)
    std::vector<TriggerEvent> events_;
    uint64_t step_ = 0;
};

}  // namespace Engine
