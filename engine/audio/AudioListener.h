#pragma once
// AudioListener: the ears. The first enabled listener on an active object (scene search order)
// places 3D sound; with none, the listener stands at the world origin looking along +z. Enabled
// listeners are known to their World, so finding the one in use searches no scene (unless two or
// more are enabled at once).
#include "engine/core/ClassBuilderFwd.h"
#include "engine/core/Component.h"

namespace Engine {

class World;

class AudioListener : public Component {
public:
    /// The listener in use in the World, or nullptr.
    static AudioListener* Find(const World& world);
    /// The listener in use in the current World, or nullptr.
    static AudioListener* Current();
    static void Describe(ClassBuilder<AudioListener>&) {}

    void onEnabled() override;
    void onDisabled() override;
};

}  // namespace Engine
