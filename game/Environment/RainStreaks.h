#pragma once
// Falling rain for a view that looks out into the weather: thin, faint streaks that fall through a
// box around this object, drift with the wind and start again at the top. Free at rest: it sets up
// a StreakField when it is created and shows it while it is enabled; the renderer draws it in one
// instanced draw with the motion in its shader, and nothing of it runs in a frame.
#include "engine/core/ClassBuilderFwd.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/render/StreakField.h"

namespace Brevmoor::Environment {

class RainStreaks : public Engine::Component {
public:
    int count = 60;
    /// The box the streaks fall through, centred on this object, in metres.
    Engine::Vec3 area{12.f, 8.f, 8.f};
    /// Metres per second, down.
    float fallSpeed = 9.f;
    /// Sideways drift in metres per second.
    Engine::Vec3 wind{1.5f, 0.f, 0.f};
    float streakLength = 0.6f;
    float streakWidth = 0.012f;
    Engine::Color color{0.6f, 0.65f, 0.75f, 0.35f};

    int streakCount() const { return field_.streakCount(); }
    /// The field that draws the streaks (set up in onCreated).
    const Engine::StreakField& field() const { return field_; }

    /// Sets up the field: the streaks spread through the box, falling and drifting with the wind.
    void onCreated() override;
    void onEnabled() override;
    void onDisabled() override;

    static void Describe(Engine::ClassBuilder<RainStreaks>& c);

private:
    Engine::StreakField field_;
};

}  // namespace Brevmoor::Environment
