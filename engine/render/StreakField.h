#pragma once
// StreakField: thin boxes (rain, snow, dust) drifting at one velocity through a box centred on
// an object, each coming back in at the far side when it leaves. Nothing moves on the CPU: the
// renderer draws the whole field in one instanced draw and works out each streak's place in its
// vertex shader from the game time, so a frame costs the same for ten streaks or five hundred.
// Each streak is a box mesh of `streakSize`, leaning `lean` degrees about z, lit as a MeshRenderer
// of that colour and emission (see-through when the colour's alpha is below 1).
//
// A component that shows a field registers it with its World (Show, while it is enabled and its
// object active; Hide when that ends): the RenderSystem draws every field shown, in the space of
// the component's object.
#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/render/View.h"

namespace Engine {

class World;

class StreakField {
public:
    /// A count past this draws this many: a field asking for millions would stall the frame.
    static constexpr int kMaxStreaks = 500;

    int count = 60;
    Vec3 area{12.f, 8.f, 8.f};
    Vec3 velocity{1.5f, -9.f, 0.f};
    Vec3 streakSize{0.012f, 0.6f, 0.012f};
    float lean = 0.f;
    Color color{1.f, 1.f, 1.f, 1.f};
    Color emission{0.f, 0.f, 0.f, 1.f};
    /// Which scattering of the streaks: fields with another seed fall elsewhere.
    uint32_t seed = 0;

    int streakCount() const;
    /// Where streak `i` is at game time `time`, in the object's space (as the vertex shader has it).
    Vec3 StreakPosition(int i, double time) const;
    /// The draw at game time `time` in the space of `model`.
    StreakDraw Draw(const Mat4& model, double time) const;

    /// The fields shown in `world` and the components that show them, in the order shown.
    struct Shown {
        const StreakField* field;
        const Component* owner;
    };
    static void Show(const StreakField& field, const Component& owner);
    static void Hide(const StreakField& field, World& world);
    static const std::vector<Shown>& ShownIn(const World& world);
};

}  // namespace Engine
