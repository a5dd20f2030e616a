#include "engine/render/StreakField.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/World.h"

namespace Engine {

namespace {
// The box's sides, never zero: a flat field keeps its streaks on its plane.
Vec3 Span(const Vec3& area) {
    return glm::max(area, Vec3(1e-4f));
}
// How far the field has moved by `time`, within one span (in double: game time grows long).
Vec3 Offset(const Vec3& velocity, const Vec3& span, double time) {
    Vec3 out;
    for (int axis = 0; axis < 3; ++axis) {
        const double s = span[axis];
        double o = std::fmod(double(velocity[axis]) * time, s);
        if (o < 0.0) o += s;
        out[axis] = static_cast<float>(o);
    }
    return out;
}
// The World's slot for the fields shown in it.
struct ShownFields {
    explicit ShownFields(World&) {}
    std::vector<StreakField::Shown> list;
};
}  // namespace

int StreakField::streakCount() const {
    return std::clamp(count, 0, kMaxStreaks);
}

Vec3 StreakField::StreakPosition(int i, double time) const {
    const Vec3 span = Span(area);
    const Vec3 start = StreakScatter(static_cast<uint32_t>(i), seed) * span;
    const Vec3 p = start + Offset(velocity, span, time);
    // GLSL's mod: x - y * floor(x / y).
    return p - span * glm::floor(p / span) - 0.5f * span;
}

StreakDraw StreakField::Draw(const Mat4& model, double time) const {
    StreakDraw d;
    d.model = model;
    d.shape = glm::mat3(glm::mat4_cast(Math::Euler(Vec3(0.f, 0.f, lean)))) *
              glm::mat3(glm::scale(Mat4(1.f), streakSize));
    d.span = Span(area);
    d.offset = Offset(velocity, d.span, time);
    d.seed = seed;
    d.count = streakCount();
    d.color = color;
    d.emission = Vec3(emission);
    return d;
}

void StreakField::Show(const StreakField& field, const Component& owner) {
    auto& shown = owner.world().Context<ShownFields>().list;
    if (std::none_of(shown.begin(), shown.end(), [&](const Shown& s) { return s.field == &field; }))
        shown.push_back({&field, &owner});
}

void StreakField::Hide(const StreakField& field, World& world) {
    if (auto* shown = world.FindContext<ShownFields>())
        std::erase_if(shown->list, [&](const Shown& s) { return s.field == &field; });
}

const std::vector<StreakField::Shown>& StreakField::ShownIn(const World& world) {
    static const std::vector<Shown> none;
    const auto* shown = world.FindContext<ShownFields>();
    return shown ? shown->list : none;
}

}  // namespace Engine
