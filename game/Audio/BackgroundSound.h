#pragma once
// What the two controllers of the run's background sound share (the weather loops and the
// incidental layers): one live controller for the whole run, on a persistent object, a second one
// made by a later scene removing its own object; and flat (2D) sources added to the controller's
// object for those the scene does not give.
#include "engine/core/Component.h"
#include "engine/core/LiveInstance.h"
#include "engine/core/Ref.h"

namespace Engine {
class AudioSource;
}

namespace Brevmoor::Audio {

template <class Self>
class BackgroundSound : public Engine::Component {
public:
    /// The live controller, or nullptr once its object is destroyed.
    static Self* Instance() { return instance_.get(); }

    /// Becomes the instance (or destroys its own object), goes persistent and sets up the sources.
    void onCreated() override {
        if (instance_.Claim(static_cast<Self&>(*this))) SetupAudioSources();
    }

protected:
    virtual void SetupAudioSources() = 0;

private:
    static inline Engine::LiveInstance<Self> instance_;
};

/// The source `source` names, or one added to `owner`'s object (not playing on awake) when it
/// names none; set to play flat, looping or not, at `volume`.
Engine::AudioSource& PrepareFlatSource(Engine::Component& owner,
                                       Engine::ComponentRef<Engine::AudioSource>& source, bool loop,
                                       float volume);

}  // namespace Brevmoor::Audio
