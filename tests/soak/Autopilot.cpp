#include "tests/soak/Autopilot.h"
#include "tests/soak/SceneIds.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/input/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/FadeGroup.h"
#include "engine/ui/UiRect.h"
#include "game/Environment/SimpleFPSController.h"
#include "game/Gameplay/PlayerSettings.h"
#include "game/UI/ActionButton.h"
#include "game/UI/SwipeLookController.h"
#include "game/UI/VirtualJoystick.h"
#include "tests/soak/ScreenRect.h"

namespace Soak {

using Engine::Input;
using Engine::PointerPhase;
using Engine::Vec2;

namespace {

constexpr float kArrive = 0.08f;        // metres from a spot that count as there
constexpr float kDriftBack = 0.25f;     // pushed this far off a spot, walk back first
constexpr float kSlowDown = 0.6f;       // the stick eases off inside this distance
constexpr float kTurnInPlace = 50.f;    // degrees off the way: turn before walking on
constexpr float kTurnPerFrame = 20.f;   // degrees a frame of swiping turns at most
constexpr float kSwipePerFrame = 60.f;  // pixels a frame the look finger moves at most
constexpr float kFacing = 0.5f;         // degrees off a heading that count as facing it
constexpr double kNoProgress = 1.5;     // seconds without getting closer: lift the stick
constexpr int kAttempts = 8;            // tries of one action before giving up
constexpr double kButtonWait = 12.0;    // seconds facing a spot for the action button to show
constexpr double kTapEffect = 4.0;      // seconds for a tap to take effect before tapping again
constexpr double kTapStepRepeat = 2.5;  // seconds between taps on a UI button
constexpr int kTapHoldFrames = 2;

// What the player sees of the action button: shown and tappable.
bool Shown(ActionButton& b) {
    if (!b.object().activeInHierarchy()) return false;
    if (auto* group = b.fadeGroup.get()) return group->alpha > 0.5f && group->interactable;
    auto* button = b.button.get();
    return button && button->IsInteractable();
}

float Wrap180(float a) {
    a = std::fmod(a + 180.f, 360.f);
    if (a < 0.f) a += 360.f;
    return a - 180.f;
}

}  // namespace

double Autopilot::Now() const {
    // Unscaled: the pause panel stops game time, and the autopilot taps its buttons meanwhile.
    return world_.unscaledTime();
}

float Autopilot::DeltaAngle(float from, float to) {
    return Wrap180(to - from);
}

Autopilot::Autopilot(Engine::World& world) : world_(world) {}

void Autopilot::Run(std::vector<RouteStep> route) {
    ReleaseAll();
    player_.Reset();
    controller_.Reset();
    route_ = std::move(route);
    index_ = 0;
    status_ = route_.empty() ? Status::Done : Status::Running;
    stuckReason_.clear();
    BeginStep();
}

void Autopilot::BeginStep() {
    stepStart_ = phaseStart_ = Now();
    phase_ = Phase::Approach;
    attempts_ = 0;
    progressAt_ = Now();
    bestDistance_ = 1e9f;
    restFrames_ = 0;
}

void Autopilot::Stop() {
    ReleaseAll();
    route_.clear();
    index_ = 0;
    status_ = Status::Idle;
}

SimpleFPSController* Autopilot::Controller() {
    if (!player_) {
        player_ = SceneIds::Find(world_, "player");
        controller_.Reset();
    }
    if (!controller_ && player_) controller_ = player_->GetComponent<SimpleFPSController>();
    return controller_.get();
}

Vec2 Autopilot::PlayerXZ() {
    Engine::Vec3 p = player_ ? player_->transform().position() : Engine::Vec3{0.f};
    return {p.x, p.z};
}

bool Autopilot::ControlsOn() {
    SimpleFPSController* c = Controller();
    return c && c->isActiveAndEnabled();
}

void Autopilot::NextStep() {
    ReleaseAll();
    ++index_;
    BeginStep();
    if (index_ >= route_.size()) status_ = Status::Done;
}

void Autopilot::GiveUp(const std::string& why) {
    ReleaseAll();
    Vec2 p = PlayerXZ();
    float yaw = player_ ? player_->transform().eulerAngles().y : 0.f;
    char where[96];
    std::snprintf(where, sizeof where, " (player at %.2f, %.2f, yaw %.1f)", p.x, p.y, yaw);
    const RouteStep* s = step();
    stuckReason_ = (s ? s->label : std::string("?")) + ": " + why + where;
    status_ = Status::Stuck;
}

void Autopilot::Retry(Phase from) {
    ReleaseAll();
    ++attempts_;
    ++retries_;
    phase_ = from;
    phaseStart_ = Now();
    progressAt_ = Now();
    bestDistance_ = 1e9f;
}

void Autopilot::Update() {
    ReconcileFingers();
    if (tapFrames_ > 0 && --tapFrames_ == 0) {
        Input::InjectPointer(kTapFinger, PointerPhase::Up, tapPos_);
        tapFrames_ = -1;
    }
    if (status_ != Status::Running) return;
    UpdateStep();
}

void Autopilot::UpdateStep() {
    const RouteStep& s = route_[index_];
    if (s.until && s.until(world_)) {
        NextStep();
        return;
    }
    if (Now() - stepStart_ > s.timeout) {
        GiveUp("not done after " + std::to_string(static_cast<int>(s.timeout)) + " s");
        return;
    }
    switch (s.kind) {
        case RouteStep::Kind::Wait:
            ReleaseAll();
            return;
        case RouteStep::Kind::Tap:
            UpdateTapStep(s);
            return;
        case RouteStep::Kind::Walk:
        case RouteStep::Kind::Act:
            break;
    }
    // A scripted scene has the controls: hands off until it gives them back.
    if (!ControlsOn()) {
        ReleaseAll();
        progressAt_ = Now();
        return;
    }
    if (s.kind == RouteStep::Kind::Walk) {
        if (Walk(s.at)) NextStep();
        return;
    }
    UpdateAct(s);
}

void Autopilot::UpdateAct(const RouteStep& s) {
    if (phase_ != Phase::Approach && glm::distance(PlayerXZ(), s.at) > kDriftBack) {
        Retry(Phase::Approach);
        if (attempts_ > kAttempts) GiveUp("pushed off the spot again and again");
        return;
    }
    switch (phase_) {
        case Phase::Approach:
            if (Walk(s.at)) {
                phase_ = Phase::Align;
                phaseStart_ = Now();
            }
            return;
        case Phase::Align:
            if (Face(s.yaw, s.pitch)) {
                phase_ = Phase::AwaitButton;
                phaseStart_ = Now();
            }
            return;
        case Phase::AwaitButton: {
            if (!Face(s.yaw, s.pitch)) return;  // turned meanwhile: face it again first
            auto* button = world_.FindFirst<ActionButton>();
            if (button && Shown(*button)) {
                if (auto rect = ScreenRect::Of(button->object()); rect && TapAt(rect->Center())) {
                    phase_ = Phase::Tapped;
                    phaseStart_ = Now();
                }
                return;
            }
            if (Now() - phaseStart_ > kButtonWait) {
                Retry(Phase::Approach);
                if (attempts_ > kAttempts) GiveUp("the action button never showed");
            }
            return;
        }
        case Phase::Tapped:
            ReleaseAll();
            if (Now() - phaseStart_ > kTapEffect) {
                Retry(Phase::Align);
                if (attempts_ > kAttempts) GiveUp("the action did nothing");
            }
            return;
    }
}

void Autopilot::UpdateTapStep(const RouteStep& s) {
    ReleaseStick();
    ReleaseLook();
    if (Now() - lastTap_ < kTapStepRepeat && lastTap_ >= stepStart_) return;
    std::optional<ScreenRect> rect;
    for (const std::string& id : s.buttons)
        if ((rect = ScreenRect::OfTappable(world_, id.c_str()))) break;
    if (!rect) return;  // not on screen (yet)
    if (TapAt(rect->Center())) {
        lastTap_ = Now();
        if (attempts_++ > 0) ++retries_;
    }
}

bool Autopilot::Walk(Vec2 target) {
    if (!Controller() || !player_) return false;
    Vec2 to = target - PlayerXZ();
    float distance = glm::length(to);
    double now = Now();
    if (distance < bestDistance_ - 0.02f) {
        bestDistance_ = distance;
        progressAt_ = now;
    }
    if (distance < kArrive) {
        ReleaseStick();
        ReleaseLook();
        auto* stick = controller_->moveJoystick.get();
        bool resting = !stick || glm::length(stick->Direction()) == 0.f;
        restFrames_ = resting ? restFrames_ + 1 : 0;
        return restFrames_ >= 3;
    }
    restFrames_ = 0;
    if (now - progressAt_ > kNoProgress) {
        // Something holds the player (a door swinging shut, another finger on the stick): lift
        // the fingers and come again.
        ReleaseAll();
        progressAt_ = now;
        bestDistance_ = distance;
        return false;
    }
    float yaw = player_->transform().eulerAngles().y;
    float off = DeltaAngle(yaw, glm::degrees(std::atan2(to.x, to.y)));
    bool far = distance > 0.5f;
    if (far && std::fabs(off) > 2.f)
        Turn(std::clamp(off, -kTurnPerFrame, kTurnPerFrame), 0.f);
    else
        ReleaseLook();
    if (far && std::fabs(off) > kTurnInPlace) {
        ReleaseStick();
        return false;
    }
    // Deflection in the player's frame (x right, y forward): straight at the spot, easing off
    // near it so the stick's smoothing does not carry the player past.
    float magnitude = std::clamp(distance / kSlowDown, 0.3f, 1.f);
    float rad = glm::radians(off);
    Stick(Vec2{std::sin(rad), std::cos(rad)} * magnitude);
    return false;
}

bool Autopilot::Face(float yaw, float pitch) {
    SimpleFPSController* c = Controller();
    if (!c || !player_) return false;
    ReleaseStick();
    float dyaw = DeltaAngle(player_->transform().eulerAngles().y, yaw);
    float dpitch = pitch - c->RotationX();
    if (std::fabs(dyaw) < kFacing && std::fabs(dpitch) < kFacing) {
        ReleaseLook();
        return true;
    }
    Turn(std::clamp(dyaw, -kTurnPerFrame, kTurnPerFrame), std::clamp(dpitch, -kTurnPerFrame, kTurnPerFrame));
    return false;
}

// --- Fingers ---

void Autopilot::ReconcileFingers() {
    // A lost focus lifts every finger; the game saw the releases, so these fingers start again.
    long long frame = world_.frameCount();
    if (stickDown_ && frame > stickPressed_ && !Input::IsPointerHeld(kStickFinger)) stickDown_ = false;
    if (lookDown_ && frame > lookPressed_ && !Input::IsPointerHeld(kLookFinger)) lookDown_ = false;
}

void Autopilot::Stick(Vec2 deflection) {
    SimpleFPSController* c = Controller();
    Brevmoor::UI::VirtualJoystick* stick = c ? c->moveJoystick.get() : nullptr;
    Engine::UiRect* zone = stick ? stick->inputZone.get() : nullptr;
    Engine::UiRect* background = stick ? stick->background.get() : nullptr;
    if (!zone || !background) return;
    auto zoneRect = ScreenRect::Of(zone->object());
    auto baseRect = ScreenRect::Of(background->object());
    if (!zoneRect || !baseRect) return;
    float travel = (baseRect->max.x - baseRect->min.x) * 0.5f * std::max(stick->handleRange, 1e-3f);
    // A stick that has not taken this finger (switched off and on while it was down, or another
    // finger got there first) reads nothing however far the finger goes: lift it and start again.
    if (stickDown_ && stickPrimed_ && glm::length(deflection) > 0.5f &&
        glm::length(stick->Direction()) < 0.05f) {
        if (++stickDeadFrames_ > 20) {
            ReleaseStick();
            return;
        }
    } else {
        stickDeadFrames_ = 0;
    }
    if (!stickDown_) {
        stickBase_ = zoneRect->min + (zoneRect->max - zoneRect->min) * Vec2{0.25f, 0.3f};
        Input::InjectPointer(kStickFinger, PointerPhase::Down, stickBase_);
        stickDown_ = true;
        stickPrimed_ = false;
        stickPressed_ = world_.frameCount();
    }
    Vec2 offset = deflection * travel;
    float threshold = stick->startDragThresholdPx + 2.f;
    if (!stickPrimed_ && glm::length(offset) < threshold && glm::length(deflection) > 0.f)
        Input::InjectPointer(kStickFinger, PointerPhase::Move,
                             stickBase_ + glm::normalize(deflection) * threshold);
    stickPrimed_ = true;
    Input::InjectPointer(kStickFinger, PointerPhase::Move, stickBase_ + offset);
}

void Autopilot::ReleaseStick() {
    if (!stickDown_) return;
    Input::InjectPointer(kStickFinger, PointerPhase::Up, stickBase_);
    stickDown_ = false;
    stickDeadFrames_ = 0;
}

void Autopilot::Turn(float yawDegrees, float pitchDegrees) {
    SimpleFPSController* c = Controller();
    Brevmoor::UI::SwipeLookController* look = c ? c->lookController.get() : nullptr;
    if (!look || look->sensitivity <= 0.f) return;
    if (!lookDown_) {
        auto zone = ScreenRect::Of(look->object());
        if (!zone) return;
        lookBase_ = zone->min + (zone->max - zone->min) * Vec2{0.4f, 0.55f};
        lookPos_ = lookBase_;
        Input::InjectPointer(kLookFinger, PointerPhase::Down, lookPos_);
        lookDown_ = true;
        lookPressed_ = world_.frameCount();
    }
    // The look turns sensitivity degrees a screen height of swipe, times the player's setting; a
    // positive pitch looks down, which is a swipe downwards unless the player inverted the look
    // (random taps in the settings change both).
    using Brevmoor::Gameplay::PlayerSettings;
    float pixelsPerDegree = static_cast<float>(Engine::Screen::height()) /
                            (look->sensitivity * PlayerSettings::LookSensitivity());
    float down = PlayerSettings::InvertLook() ? 1.f : -1.f;
    Vec2 swipe = Vec2{yawDegrees, down * pitchDegrees} * pixelsPerDegree;
    // A slow look asks for long swipes: a finger that jumps across the zone in a frame turns less
    // than asked (or leaves the zone), so it goes a bit a frame and the turn takes longer.
    if (float length = glm::length(swipe); length > kSwipePerFrame) swipe *= kSwipePerFrame / length;
    lookPos_ += swipe;
    Input::InjectPointer(kLookFinger, PointerPhase::Move, lookPos_);
    // Start again before the finger wanders off the zone.
    if (glm::distance(lookPos_, lookBase_) > 200.f) ReleaseLook();
}

void Autopilot::ReleaseLook() {
    if (!lookDown_) return;
    Input::InjectPointer(kLookFinger, PointerPhase::Up, lookPos_);
    lookDown_ = false;
}

bool Autopilot::TapAt(Vec2 screen) {
    if (tapFrames_ > 0) return false;
    tapPos_ = screen;
    Input::InjectPointer(kTapFinger, PointerPhase::Down, screen);
    tapFrames_ = kTapHoldFrames;
    return true;
}

void Autopilot::ReleaseAll() {
    ReleaseStick();
    ReleaseLook();
}

}  // namespace Soak
