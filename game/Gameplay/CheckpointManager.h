#pragma once
// The scene's chain of checkpoints in story order; the intro starts entry 0.
#include <vector>

#include "engine/core/ClassBuilderFwd.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace Brevmoor::Gameplay {

class Checkpoint;

class CheckpointManager : public Engine::Component {
public:
    std::vector<Engine::ComponentRef<Checkpoint>> checkpoints;
    int currentCheckpointIndex = 0;

    /// Activates the entry; an index outside the list does nothing, an empty entry warns.
    void ActivateCheckpoint(int index);
    /// Completes the entry, then activates the one after it when there is one.
    void CompleteCheckpoint(int index);

    static void Describe(Engine::ClassBuilder<CheckpointManager>& c);

private:
    bool InRange(int index) const { return index >= 0 && index < static_cast<int>(checkpoints.size()); }
    Checkpoint* Entry(int index) const;
};

}  // namespace Brevmoor::Gameplay
