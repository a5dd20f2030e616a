#pragma once
// Falling rain for a view that looks out into the weather: thin, faint streaks that fall through a
// box around this object, drift with the wind and start again at the top. Cheap: a few dozen
// boxes moved once a frame, made when the component is created.
#include <vector>

#include "engine/core/ClassBuilderFwd.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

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

    int streakCount() const { return static_cast<int>(streaks.size()); }

    /// Makes the streaks, spread through the box.
    void onCreated() override;
    /// Moves them down and along the wind, wrapping at the box's sides.
    void onFrame() override;

    static void Describe(Engine::ClassBuilder<RainStreaks>& c);

private:
    std::vector<Engine::ObjectRef> streaks;
};

}  // namespace Brevmoor::Environment
