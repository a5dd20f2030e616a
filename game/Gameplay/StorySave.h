#pragma once
// The story survives an interruption. Each checkpoint reached is saved in Preferences (one key,
// written as every setting is, atomically) with the world as it stands a frame later: what the
// story has switched on and off, the doors, the player's place and view, the flashlight. When the
// title screen's Continue asks for it, the Game scene's StorySave puts that world back instead of
// playing the opening, and the checkpoint shows its monologue and then its task again. A save
// that cannot be read, or that was made in another version of the scene, is dropped with a
// warning and the story starts from the beginning.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/ClassBuilderFwd.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/async/Routine.h"

namespace Engine {
class ComponentCheck;
class Light;
class World;
}  // namespace Engine

namespace Brevmoor::Gameplay {

class Checkpoint;

class StorySave : public Engine::Component {
public:
    /// The Preferences key of the saved checkpoint; its value is Snapshot::ToText().
    static constexpr const char* kSaveKey = "SavedCheckpoint";

    /// What a save holds.
    struct Snapshot {
        static constexpr int kVersion = 1;
        std::string scene;   // the scene's name
        std::string digest;  // the fingerprint of the scene's file
        std::string checkpoint;
        std::vector<std::string> reached;  // ids in the order reached; `checkpoint` is the last
        Engine::Vec3 position{0.f};
        float yaw = 0.f;                                    // degrees, the body's heading
        float pitch = 0.f;                                  // degrees, the view's, positive down
        std::vector<std::pair<std::string, bool>> objects;  // object id, active
        std::vector<std::pair<std::string, bool>> doors;    // object id, open
        bool flashlightOn = false;

        std::string ToText() const;
        /// Nothing, with `error` saying why, for a text this game did not write.
        static std::optional<Snapshot> FromText(std::string_view text, std::string& error);
    };

    /// Objects whose active flags are saved and put back: what the story switches on and off
    /// for good (items, spots, lamps, the flashlight, figures, the control enabler). Never the
    /// object of a scripted scene: switched on again it would play again.
    std::vector<Engine::ObjectRef> trackedObjects;
    /// Doors and windows whose state is saved: DoorOpening, DoorOpeningInterior, Door, WindowOpening.
    std::vector<Engine::ComponentRef<Engine::Component>> doors;
    /// The player's body (position and heading), its controller and camera (the view's pitch).
    Engine::ObjectRef player;
    Engine::ComponentRef<Engine::Component> playerController;
    Engine::ObjectRef playerCamera;
    /// The flashlight's light: its switch (F) is saved.
    Engine::ComponentRef<Engine::Light> flashlight;
    /// Switched off when a saved story goes on: the opening and what covers the screen for it.
    std::vector<Engine::ObjectRef> skipOnContinue;

    /// The saved checkpoint's id, or "" when there is none. A save that cannot be read is
    /// dropped here, with a warning.
    static std::string SavedCheckpoint();
    /// Forgets the saved checkpoint (New Game, the ending).
    static void Clear();
    /// The next StorySave that starts in `world` goes on from the saved checkpoint.
    static void RequestContinue(Engine::World& world);
    static void CancelContinue(Engine::World& world);

    /// Takes a Continue asked for: a save that fits this scene keeps the opening from starting.
    void onCreated() override;
    /// Follows every checkpoint of its scene; puts a saved world back.
    void onFirstFrame() override;

    static void Describe(Engine::ClassBuilder<StorySave>& c);
    /// What `brevmoor validate` checks beyond the field types (a ComponentCheck rule).
    static void Check(const StorySave& s, Engine::ComponentCheck& check);

private:
    /// Why `s` cannot be put back into this scene, or "".
    std::string Misfit(const Snapshot& s) const;
    Checkpoint* FindCheckpoint(const std::string& id) const;
    void Reached(Checkpoint& checkpoint);
    Engine::Routine SaveNextFrame();
    Snapshot Capture() const;
    void Restore(const Snapshot& s);
    Engine::Routine StartSoundsAfterTheFirstStep();

    std::vector<std::string> reached;
    std::optional<Snapshot> restoring;
    bool saveDue = false;
    bool continued = false;
    std::vector<Engine::Subscription> subscriptions_;
};

}  // namespace Brevmoor::Gameplay
