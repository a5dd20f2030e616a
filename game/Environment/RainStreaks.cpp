/*
 * Simulates rain with a fixed set of thin boxes. onCreated makes them as children at random places
 * in the volume and keeps references; onFrame moves each by wind and fall speed and wraps it to
 * the opposite side, so none are made or destroyed while it rains. Positions are local, so the
 * rain follows this object. Area, wind and fall speed are read again each frame for the movement,
 * while count, lean, size and colour are applied only at creation.
 */
#include "game/Environment/RainStreaks.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Random.h"
#include "engine/core/Reflect.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/render/MeshRenderer.h"

namespace Brevmoor::Environment {

namespace {
// Keeps a coordinate inside [-half, half), wrapping around.
float Wrap(float v, float half) {
    // A flat axis has no span to divide by, so it collapses to the centre.
    if (half <= 0.f) return 0.f;
    const float span = 2.f * half;
    // floor counts the whole spans to undo, so any overshoot is corrected in one step. With half =
    // 4 and v = -4.15, floor(-0.15 / 8) is -1 and the result is 3.85, just below the top.
    return v - span * std::floor((v + half) / span);
}
// A sane count: a scene asking for millions would stall the frame, not rain harder.
constexpr int kMaxStreaks = 500;
}  // namespace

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
    const int n = std::clamp(count, 0, kMaxStreaks);
    const Engine::Vec3 half = glm::max(area, Engine::Vec3{0.f}) * 0.5f;
    // Leaning along its fall, as a streak seen in a photograph.
    const float lean = std::atan2(wind.x, std::max(fallSpeed, 0.01f)) * Engine::Math::kRad2Deg;
    for (int i = 0; i < n; ++i) {
        auto& o = world().CreateObject("Streak " + std::to_string(i + 1), &transform());
        o.transform().SetLocalPosition({Engine::Random::Range(-half.x, half.x),
                                        Engine::Random::Range(-half.y, half.y),
                                        Engine::Random::Range(-half.z, half.z)});
        // The default wind of 1.5 and fall of 9 give atan2(1.5, 9), about 9.5 degrees. Only wind.x
        // tilts the streak; wind.z just moves it.
        o.transform().SetLocalRotation(Engine::Math::Euler(0.f, 0.f, lean));
        o.transform().SetLocalScale({streakWidth, streakLength, streakWidth});
        auto* mesh = o.AddComponent<Engine::MeshRenderer>();
        mesh->mesh = Engine::MeshKind::Box;
        mesh->color = color;
        mesh->emission = Engine::Color{Engine::Vec3(color) * 0.5f, 1.f};
        streaks.push_back(o.ref());
    }
}

void RainStreaks::onFrame() {
    const float dt = Engine::Time::deltaTime();
    const Engine::Vec3 half = glm::max(area, Engine::Vec3{0.f}) * 0.5f;
    const Engine::Vec3 step = (wind + Engine::Vec3{0.f, -fallSpeed, 0.f}) * dt;
    for (const auto& ref : streaks) {
        Engine::SceneObject* o = ref.get();
        // A streak destroyed elsewhere is skipped, but its reference stays in the list and
        // streakCount still includes it.
        if (!o) continue;
        Engine::Vec3 p = o->transform().localPosition() + step;
        o->transform().SetLocalPosition({Wrap(p.x, half.x), Wrap(p.y, half.y), Wrap(p.z, half.z)});
    }
}

}  // namespace Brevmoor::Environment

BREVMOOR_COMPONENT(Brevmoor::Environment::RainStreaks);
