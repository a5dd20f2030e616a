#include "tests/soak/RandomPlay.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/input/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/FadeGroup.h"
#include "tests/soak/SceneIds.h"
#include "tests/soak/ScreenRect.h"

namespace Soak {

using Engine::Input;
using Engine::PointerPhase;
using Engine::Vec2;

namespace {

// The buttons whose taps decide where the run goes: the soak taps them itself. Continue would
// start the route somewhere past the gate, and Quit would end the run.
constexpr const char* kKeptButtons[] = {"hud/actionButton", "pause/button",  "newGameButton",
                                        "continueButton",   "restartButton", "menuButton",
                                        "pause/mainMenu",   "quitButton"};
constexpr const char* kKeys[] = {"W", "A", "S", "D", "F", "Space", "Escape", "E"};
constexpr double kMeanGapSeconds = 0.8;

struct Weight {
    RandomPlay::Kind kind;
    int weight;
};
// The weights are relative and add up to 110, so a swipe comes up in 25 of 110 draws, before the
// dropdown rule in Start.
constexpr Weight kWeights[] = {
    {RandomPlay::Kind::Tap, 20},   {RandomPlay::Kind::ButtonTap, 15}, {RandomPlay::Kind::Swipe, 25},
    {RandomPlay::Kind::Stick, 15}, {RandomPlay::Kind::Key, 20},       {RandomPlay::Kind::Mouse, 8},
    {RandomPlay::Kind::Click, 5},  {RandomPlay::Kind::FocusLost, 2},
};

Vec2 ClampToScreen(Vec2 p) {
    return glm::clamp(p, Vec2{0.f},
                      Vec2{static_cast<float>(Engine::Screen::width() - 1),
                           static_cast<float>(Engine::Screen::height() - 1)});
}

}  // namespace

RandomPlay::RandomPlay(Engine::World& world, uint64_t seed) : world_(world), rng_(seed) {
    // Unscaled time, so that gestures keep coming while game time stands still. The first is due
    // half a second after construction.
    nextAt_ = world_.unscaledTime() + 0.5;
}

const char* RandomPlay::Name(Kind kind) {
    switch (kind) {
        case Kind::Tap:
            return "taps";
        case Kind::ButtonTap:
            return "button taps";
        case Kind::Swipe:
            return "swipes";
        case Kind::Stick:
            return "stick flicks";
        case Kind::Key:
            return "keys";
        case Kind::Mouse:
            return "mouse moves";
        case Kind::Click:
            return "clicks";
        case Kind::FocusLost:
            return "focus losses";
        case Kind::kCount:
            break;
    }
    return "?";
}

int RandomPlay::total() const {
    int n = 0;
    for (int c : counts_)
        n += c;
    return n;
}

float RandomPlay::Uniform(float lo, float hi) {
    return std::uniform_real_distribution<float>(lo, hi)(rng_);
}

// Both ends are included, so callers that draw an index pass the size minus one.
int RandomPlay::Frames(int lo, int hi) {
    return std::uniform_int_distribution<int>(lo, hi)(rng_);
}

// Draws a point that lies on none of the kept buttons. xFrom and xTo are fractions of the screen
// width: 0.5 to 1 on a screen 1920 wide gives x from 960 to 1919. After ten misses it returns
// false and leaves out as it was, and the caller then starts nothing.
bool RandomPlay::FreePoint(Vec2& out, float xFrom, float xTo) {
    const float w = static_cast<float>(Engine::Screen::width());
    const float h = static_cast<float>(Engine::Screen::height());
    for (int attempt = 0; attempt < 10; ++attempt) {
        Vec2 p{Uniform(xFrom * w, xTo * w - 1.f), Uniform(0.f, h - 1.f)};
        bool kept = false;
        for (const char* id : kKeptButtons)
            if (auto r = ScreenRect::OfActive(world_, id); r && r->Contains(p)) kept = true;
        if (!kept) {
            out = p;
            return true;
        }
    }
    return false;
}

bool RandomPlay::ButtonPoint(Vec2& out) {
    // An open list with options goes before all buttons. If the corners of the drawn option can't
    // be had, the choice falls through to the buttons below.
    if (Engine::Dropdown* open = Engine::Dropdown::CurrentlyOpen(); open && open->optionCount() > 0) {
        Engine::Vec3 corners[4];
        if (open->GetOptionWorldCorners(Frames(0, open->optionCount() - 1), corners)) {
            out = ScreenRect::FromWorldCorners(open->object(), corners).Center();
            return true;
        }
    }
    // Looked up afresh on each call, so no object pointer is held from one frame to the next.
    std::vector<Engine::SceneObject*> kept;
    for (const char* id : kKeptButtons)
        if (Engine::SceneObject* o = SceneIds::Find(world_, id)) kept.push_back(o);
    auto free = [&](Engine::Component& c) {
        Engine::SceneObject& o = c.object();
        return std::find(kept.begin(), kept.end(), &o) == kept.end() &&
               Engine::FadeGroup::EffectiveAlpha(o) >= 0.5f && Engine::FadeGroup::GroupsBlockInput(o);
    };
    std::vector<Engine::SceneObject*> candidates;
    for (Engine::Button* b : world_.FindAll<Engine::Button>())
        if (b->IsInteractable() && free(*b)) candidates.push_back(&b->object());
    for (Engine::Dropdown* d : world_.FindAll<Engine::Dropdown>())
        if (d->IsInteractable() && free(*d)) candidates.push_back(&d->object());
    if (candidates.empty()) return false;
    auto rect =
        ScreenRect::Of(*candidates[static_cast<size_t>(Frames(0, static_cast<int>(candidates.size()) - 1))]);
    if (!rect) return false;
    // The centre of a control can lie beyond the screen edge; the tap then lands on the nearest
    // pixel inside.
    out = ClampToScreen(rect->Center());
    return true;
}

void RandomPlay::Update() {
    // Running gestures advance before a new one starts, so a new one gets its first Advance in the
    // next Update and its press and release never fall into the same call.
    for (size_t i = 0; i < kSlots; ++i)
        if (busy_[i]) Advance(gestures_[i]);
    double now = world_.unscaledTime();
    if (now < nextAt_) return;
    Start();
    // The gap counts from now and is drawn even when Start found no slot or no point, so a failed
    // start is not tried again at once. Gaps average 0.8 s, but short and long ones both occur.
    nextAt_ = now + std::exponential_distribution<double>(1.0 / kMeanGapSeconds)(rng_);
}

void RandomPlay::Start() {
    size_t slot = kSlots;
    for (size_t i = 0; i < kSlots; ++i)
        if (!busy_[i]) {
            slot = i;
            break;
        }
    // With every slot taken, nothing starts, not even a click or a focus loss, which need no slot
    // for later frames.
    if (slot == kSlots) return;
    int sum = 0;
    for (const Weight& w : kWeights)
        sum += w.weight;
    int pick = Frames(0, sum - 1);
    Kind kind = Kind::Tap;
    // Walks the table, taking off each weight passed: a pick of 40 becomes 20 after Tap and 5
    // after ButtonTap, which is below 25 and so means Swipe.
    for (const Weight& w : kWeights) {
        if (pick < w.weight) {
            kind = w.kind;
            break;
        }
        pick -= w.weight;
    }
    // A player who opened a list mostly picks from it.
    if (kind == Kind::Tap && Engine::Dropdown::CurrentlyOpen() && std::bernoulli_distribution(0.5)(rng_))
        kind = Kind::ButtonTap;
    Gesture g;
    g.kind = kind;
    g.finger = kFirstFinger + static_cast<int>(slot);
    switch (kind) {
        case Kind::Tap:
        case Kind::ButtonTap:
            // Without a point it returns before anything is injected, so no finger stays down and
            // nothing is counted.
            if (!(kind == Kind::Tap ? FreePoint(g.position) : ButtonPoint(g.position))) return;
            Input::InjectPointer(g.finger, PointerPhase::Down, g.position);
            g.frames = Frames(1, 6);
            break;
        case Kind::Swipe:
            if (!FreePoint(g.position, 0.5f, 1.f)) return;
            Input::InjectPointer(g.finger, PointerPhase::Down, g.position);
            g.step = Vec2{Uniform(-30.f, 30.f), Uniform(-10.f, 10.f)};
            g.frames = Frames(3, 25);
            break;
        case Kind::Stick: {
            // Stick flicks start in the left half of the screen, swipes in the right half.
            if (!FreePoint(g.position, 0.f, 0.5f)) return;
            Input::InjectPointer(g.finger, PointerPhase::Down, g.position);
            float angle = Uniform(0.f, 6.2831853f);
            Vec2 to =
                ClampToScreen(g.position + Vec2{std::cos(angle), std::sin(angle)} * Uniform(25.f, 120.f));
            Input::InjectPointer(g.finger, PointerPhase::Move, to);
            // The finger rests at the moved point, and End must lift it there and not where it
            // went down.
            g.position = to;
            g.frames = Frames(3, 30);
            break;
        }
        case Kind::Key:
            g.key = kKeys[Frames(0, static_cast<int>(std::size(kKeys)) - 1)];
            Input::InjectKey(g.key, true);
            g.frames = Frames(1, 30);
            break;
        case Kind::Mouse:
            g.step = Vec2{Uniform(-40.f, 40.f), Uniform(-20.f, 20.f)};
            g.frames = Frames(1, 10);
            break;
        case Kind::Click: {
            Vec2 p;
            if (!FreePoint(p)) return;
            Input::InjectClick(p);
            break;
        }
        case Kind::FocusLost:
            // Every finger and key comes up with it, the autopilot's too.
            Input::InjectFocusLost();
            // The releases came with the lost focus, so the running gestures are dropped without
            // End, which would send them a second time.
            busy_.fill(false);
            break;
        case Kind::kCount:
            return;
    }
    // Reached only once the input has been injected; the early returns above leave the counts
    // alone.
    ++counts_[static_cast<size_t>(kind)];
    if (g.frames > 0) {
        gestures_[slot] = g;
        busy_[slot] = true;
    }
}

// Swipes and mouse moves inject one step a frame; the other kinds only hold until their frames run
// out. A swipe of 3 frames makes three moves and lifts right after the third.
void RandomPlay::Advance(Gesture& g) {
    switch (g.kind) {
        case Kind::Swipe:
            g.position = ClampToScreen(g.position + g.step);
            Input::InjectPointer(g.finger, PointerPhase::Move, g.position);
            break;
        case Kind::Mouse:
            Input::InjectMouseMotion(g.step.x, g.step.y);
            break;
        default:
            break;
    }
    if (--g.frames <= 0) End(g);
}

void RandomPlay::End(Gesture& g) {
    switch (g.kind) {
        case Kind::Tap:
        case Kind::ButtonTap:
        case Kind::Swipe:
        case Kind::Stick:
            Input::InjectPointer(g.finger, PointerPhase::Up, g.position);
            break;
        case Kind::Key:
            Input::InjectKey(g.key, false);
            break;
        // A mouse move holds nothing down, so only its slot is freed.
        default:
            break;
    }
    // Works for keys and mouse moves too, since Start gives every gesture a finger number, used or
    // not.
    busy_[static_cast<size_t>(g.finger - kFirstFinger)] = false;
}

// Ends the running gestures at once, lifting their fingers and keys, whatever frames they had
// left. nextAt_ stays as it is, so a later Update starts new ones.
void RandomPlay::LetGo() {
    for (size_t i = 0; i < kSlots; ++i)
        if (busy_[i]) End(gestures_[i]);
}

}  // namespace Soak
