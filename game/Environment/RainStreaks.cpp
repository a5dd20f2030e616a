#include "game/Environment/RainStreaks.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Random.h"
#include "engine/core/Reflect.h"
#include "engine/core/SceneObject.h"

namespace Brevmoor::Environment {

void RainStreaks::Describe(Engine::ClassBuilder<RainStreaks>& c) {
    c.Field("count", &RainStreaks::count);
    c.Field("area", &RainStreaks::area);
    c.Field("fallSpeed", &RainStreaks::fallSpeed);
    c.Field("wind", &RainStreaks::wind);
    c.Field("streakLength", &RainStreaks::streakLength);
    c.Field("streakWidth", &RainStreaks::streakWidth);
    c.Field("color", &RainStreaks::color);
    c.StateFn("streaks", [](const RainStreaks& r) { return r.streakCount(); });
}

void RainStreaks::onCreated() {
    Engine::StreakField& f = field_;
    f.count = count;  // the field keeps a sane count: millions would stall the frame
    f.area = glm::max(area, Engine::Vec3{0.f});
    f.velocity = wind + Engine::Vec3{0.f, -fallSpeed, 0.f};
    f.streakSize = {streakWidth, streakLength, streakWidth};
    // Leaning along its fall, as a streak seen in a photograph.
    f.lean = std::atan2(wind.x, std::max(fallSpeed, 0.01f)) * Engine::Math::kRad2Deg;
    f.color = color;
    f.emission = Engine::Color{Engine::Vec3(color) * 0.5f, 1.f};
    // Scattered afresh each time, as the rain's own random draws were.
    f.seed = static_cast<uint32_t>(Engine::Random::Range(0, 1 << 20));
}

void RainStreaks::onEnabled() {
    Engine::StreakField::Show(field_, *this);
}

void RainStreaks::onDisabled() {
    Engine::StreakField::Hide(field_, world());
}

}  // namespace Brevmoor::Environment
