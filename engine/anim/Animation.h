#pragma once
// Animation: a player of named clips. Play(name) replaces whatever plays and starts at time 0;
// each frame (in this component's onFrame) the clip advances by game time, poses its targets and
// fires the events it passed, each once per pass. A clip that does not loop holds its last pose
// and stops playing at its end.
#include <map>
#include <string>

#include "engine/anim/AnimationClip.h"
#include "engine/core/ClassBuilderFwd.h"
#include "engine/core/Component.h"

namespace Engine {

class Animation : public Component {
public:
    std::map<std::string, AnimationClip> clips;
    bool playAutomatically = true;
    std::string clip;  // played automatically; empty: nothing plays by itself

    /// Starts the named clip from its start, replacing what plays. False (and nothing changes)
    /// when there is no such clip.
    bool Play(const std::string& name);
    /// Plays the `clip` field's clip; false when it is empty or unknown.
    bool Play();
    /// Stops where it is; the pose stays.
    void Stop();
    /// Stops and poses the named clip's end at once, its events unfired (a state put back, not
    /// played). False (and nothing changes) when there is no such clip.
    bool ShowEnd(const std::string& name);
    bool HasClip(const std::string& name) const { return clips.count(name) > 0; }
    bool isPlaying() const { return !playing_.empty(); }
    bool IsPlaying(const std::string& name) const { return playing_ == name; }
    /// The clip playing, or "".
    const std::string& current() const { return playing_; }
    float time() const { return time_; }
    void AddClip(const std::string& name, AnimationClip c) { clips[name] = std::move(c); }

    /// With playAutomatically, plays the `clip` field's clip each time the component turns active.
    void onEnabled() override;
    /// Advances the playing clip by the frame's game time.
    void onFrame() override;

    static void Describe(ClassBuilder<Animation>& c);

private:
    void Advance(float dt);
    void Pose(const AnimationClip& c, float t);
    /// Fires events in (from, to]; false when a handler replaced or stopped the clip.
    bool FireEvents(const AnimationClip& c, float from, float to);

    std::string playing_;
    float time_ = 0.f;
    float firedUpTo_ = -1.f;  // events at or before this time have fired in the current pass
    int serial_ = 0;          // bumped by Play/Stop so handlers that call them end the pass
    bool warnedMissing_ = false;
};

}  // namespace Engine
