#pragma once
// Autopilot: plays a route through the game's own touch controls, as a player's fingers would:
// finger 1 on the movement stick, finger 2 swiping the look zone, finger 3 tapping buttons. It
// reads where the player stands and looks after each frame and corrects, so whatever else moves
// the player or turns the view meanwhile (random play, a scripted scene, an ad, a slow frame in a
// window) only delays it. Main thread only; Update() runs in the Input stage, before the input
// module reads the frame's events.
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "tests/soak/RouteStep.h"

class SimpleFPSController;

namespace Soak {

class Autopilot {
public:
    enum class Status { Idle, Running, Done, Stuck };
    static constexpr int kStickFinger = 1;
    static constexpr int kLookFinger = 2;
    static constexpr int kTapFinger = 3;

    explicit Autopilot(Engine::World& world);

    /// Starts a route from its first step (lifting any finger still down).
    void Run(std::vector<RouteStep> route);
    /// Lifts every finger and forgets the route.
    void Stop();
    /// One frame of fingers. Call while the World is stepped, not while it is paused.
    void Update();

    Status status() const { return status_; }
    size_t stepIndex() const { return index_; }
    const RouteStep* step() const { return index_ < route_.size() ? &route_[index_] : nullptr; }
    /// Why the route stopped, when it is stuck: the step, what did not happen, where the player was.
    const std::string& stuckReason() const { return stuckReason_; }
    /// Actions and taps done over again since construction (an approach pushed off, a tap that
    /// fell on nothing).
    int retries() const { return retries_; }

    /// Degrees from `from` to `to`, in -180..180.
    static float DeltaAngle(float from, float to);

private:
    enum class Phase { Approach, Align, AwaitButton, Tapped };

    /// The current step starts afresh: its phase, its attempts and its progress watch.
    void BeginStep();
    void NextStep();
    void GiveUp(const std::string& why);
    void Retry(Phase from);
    void UpdateStep();
    void UpdateAct(const RouteStep& s);
    void UpdateTapStep(const RouteStep& s);
    /// Walks towards `target`; true once the player stands there and the stick has come to rest.
    bool Walk(Engine::Vec2 target);
    /// Turns the view to yaw/pitch; true once it points there.
    bool Face(float yaw, float pitch);

    // Fingers.
    void Stick(Engine::Vec2 deflection);
    void ReleaseStick();
    void Turn(float yawDegrees, float pitchDegrees);
    void ReleaseLook();
    bool TapAt(Engine::Vec2 screen);
    void ReleaseAll();
    void ReconcileFingers();

    double Now() const;
    SimpleFPSController* Controller();
    Engine::Vec2 PlayerXZ();
    bool ControlsOn();

    Engine::World& world_;
    std::vector<RouteStep> route_;
    size_t index_ = 0;
    Status status_ = Status::Idle;
    Phase phase_ = Phase::Approach;
    double stepStart_ = 0.0;
    double phaseStart_ = 0.0;
    int attempts_ = 0;
    int retries_ = 0;
    std::string stuckReason_;

    Engine::ObjectRef player_;
    Engine::ComponentRef<SimpleFPSController> controller_;

    // Walking: the last time the player got closer, and how close.
    double progressAt_ = 0.0;
    float bestDistance_ = 0.f;
    int restFrames_ = 0;

    bool stickDown_ = false;
    bool stickPrimed_ = false;
    long long stickPressed_ = 0;
    int stickDeadFrames_ = 0;
    Engine::Vec2 stickBase_{0.f};

    bool lookDown_ = false;
    long long lookPressed_ = 0;
    Engine::Vec2 lookPos_{0.f};
    Engine::Vec2 lookBase_{0.f};

    int tapFrames_ = -1;  // frames until the tapping finger lifts; -1: none down
    Engine::Vec2 tapPos_{0.f};
    double lastTap_ = -1e9;
};

}  // namespace Soak
