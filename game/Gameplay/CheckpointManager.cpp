#include "game/Gameplay/CheckpointManager.h"

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/core/Reflect.h"
#include "game/Gameplay/Checkpoint.h"

namespace Brevmoor::Gameplay {

void CheckpointManager::Describe(Engine::ClassBuilder<CheckpointManager>& c) {
    c.Field("checkpoints", &CheckpointManager::checkpoints);
    c.Field("currentCheckpointIndex", &CheckpointManager::currentCheckpointIndex);
    c.Method("ActivateCheckpoint", &CheckpointManager::ActivateCheckpoint);
    c.Method("CompleteCheckpoint", &CheckpointManager::CompleteCheckpoint);
}

Checkpoint* CheckpointManager::Entry(int index) const {
    Checkpoint* cp = checkpoints[static_cast<size_t>(index)].get();
    if (!cp)
        Engine::Log::Warning(fmt::format("[CheckpointManager] Empty checkpoint entry at index {}", index));
    return cp;
}

void CheckpointManager::ActivateCheckpoint(int index) {
    if (!InRange(index)) return;
    Checkpoint* cp = Entry(index);
    if (!cp) return;
    cp->Activate();
    // Moves only for a filled entry; an empty one leaves the previous index in place.
    currentCheckpointIndex = index;
}

void CheckpointManager::CompleteCheckpoint(int index) {
    if (!InRange(index)) return;
    // An empty entry is skipped but does not stall the chain.
    if (Checkpoint* cp = Entry(index)) cp->MarkAsCompleted();
    // With 3 entries, completing 1 activates 2; completing 2 finds that 3 < 3 fails and the chain
    // ends.
    if (index + 1 < static_cast<int>(checkpoints.size())) ActivateCheckpoint(index + 1);
}

}  // namespace Brevmoor::Gameplay
