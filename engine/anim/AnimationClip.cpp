/*
 * Samples a keyframed curve at a given time by blending the two keys around it.
 */
#include "engine/anim/AnimationClip.h"

#include <algorithm>

namespace Engine {

Vec3 AnimationCurve::Evaluate(float time) const {
    if (keys.empty()) return Vec3(0.f);
    if (time <= keys.front().time) return keys.front().value;
    if (time >= keys.back().time) return keys.back().value;
    auto next = std::upper_bound(keys.begin(), keys.end(), time,
                                 [](float t, const AnimationKey& k) { return t < k.time; });
    auto prev = next - 1;
    float span = next->time - prev->time;
    // Keys at 1 and 3 sampled at 1.5 give k = 0.25, a quarter of the way.
    float k = span > 0.f ? (time - prev->time) / span : 1.f;
    return prev->value + (next->value - prev->value) * k;
}

}  // namespace Engine
