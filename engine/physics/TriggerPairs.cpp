/*
 * Compares each step's overlaps with a sorted list of live pairs. Update stamps reported pairs
 * with the step number, so those left with an older stamp have ended. LowerBound serves both
 * Update and Contains, and relies on pairs_ staying sorted.
 */
#include "engine/physics/TriggerPairs.h"

#include <algorithm>

namespace Engine {

size_t TriggerPairs::LowerBound(ShapeId lo, ShapeId hi) const {
    auto it = std::partition_point(pairs_.begin(), pairs_.end(),
                                   [&](const Pair& p) { return p.lo < lo || (p.lo == lo && p.hi < hi); });
    return size_t(it - pairs_.begin());
}

void TriggerPairs::Update(std::span<const Overlap> overlaps) {
    ++step_;
    events_.clear();
    for (const auto& [a, b] : overlaps) {
        if (a == b) continue;
        // Shapes 7 and 3 are stored under (3, 7), so either order finds the same pair, while
        // events keep 7 first.
        ShapeId lo = std::min(a, b), hi = std::max(a, b);
        size_t i = LowerBound(lo, hi);
        if (i == pairs_.size() || pairs_[i].lo != lo || pairs_[i].hi != hi) {
            pairs_.insert(pairs_.begin() + std::ptrdiff_t(i), Pair{lo, hi, a, b, step_});
            events_.push_back({TriggerPhase::Enter, a, b});
        } else if (pairs_[i].seen != step_) {
            // A repeat in the same step already carries this stamp and adds no second event.
            pairs_[i].seen = step_;
            events_.push_back({TriggerPhase::Stay, pairs_[i].a, pairs_[i].b});
        }
    }
    // Kept sorted, so exits come out in the pairs' order.
    for (const Pair& p : pairs_)
        if (p.seen != step_) events_.push_back({TriggerPhase::Exit, p.a, p.b});
    std::erase_if(pairs_, [this](const Pair& p) { return p.seen != step_; });
}

void TriggerPairs::Remove(ShapeId side) {
    std::erase_if(pairs_, [side](const Pair& p) { return p.lo == side || p.hi == side; });
}

bool TriggerPairs::Contains(ShapeId a, ShapeId b) const {
    ShapeId lo = std::min(a, b), hi = std::max(a, b);
    size_t i = LowerBound(lo, hi);
    return i < pairs_.size() && pairs_[i].lo == lo && pairs_[i].hi == hi;
}

}  // namespace Engine
