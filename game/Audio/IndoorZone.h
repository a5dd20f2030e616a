#pragma once
// A trigger volume that tells the ambient sound where the player is: entering it means isIndoor,
// leaving it means the opposite.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace Engine {
template <class T>
class ClassBuilder;
class Collider;
}  // namespace Engine

namespace Brevmoor::Audio {

class IndoorZone : public Engine::Component {
public:
    bool isIndoor = true;

    void onZoneEnter(Engine::Collider& other) override;
    void onZoneExit(Engine::Collider& other) override;
    /// A zone switched off or unloaded sends no exit and changes nothing: the player is where he
    /// was. It forgets who was inside (switched on again around them, it sees a fresh enter).
    void onDisabled() override;

    static void Describe(Engine::ClassBuilder<IndoorZone>& c);

private:
    /// Player colliders that entered and have not left (one that vanished inside stays listed).
    std::vector<Engine::Handle> playersInside;
};

}  // namespace Brevmoor::Audio
