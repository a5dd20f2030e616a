#pragma once
// RandomPlay: a restless player's other hand, from a seed. At random moments of the run clock
// (so also behind an ad) it taps anywhere, swipes the look zone, flicks the movement stick,
// presses keys (WASD, F, Space, Escape, E), moves and clicks the mouse and now and then loses the
// app's focus. Some of its taps go straight at a button on screen, so they reach the settings, the language
// lists, the consent dialog and the pause panel (Escape opens it). It keeps off the buttons that choose where
// the run goes (the action button, the pause button and the pause panel's Main menu, New Game and the final
// screen's two), which the soak taps on purpose, off Quit and the privacy link, and off the autopilot's
// fingers (ids from kFirstFinger). Main thread only; Update() runs in the Input stage.
#include <array>
#include <cstdint>
#include <random>
#include <string>

#include "engine/core/Math.h"

namespace Engine {
class World;
}

namespace Soak {

class RandomPlay {
public:
    enum class Kind { Tap, ButtonTap, Swipe, Stick, Key, Mouse, Click, FocusLost, kCount };
    static constexpr int kFirstFinger = 11;

    RandomPlay(Engine::World& world, uint64_t seed);

    /// One frame: goes on with the gestures under way and starts new ones when they are due.
    void Update();
    /// Lifts what is held (fingers, keys) at once.
    void LetGo();

    /// Gestures started, by kind.
    int count(Kind kind) const { return counts_[static_cast<size_t>(kind)]; }
    int total() const;
    static const char* Name(Kind kind);

private:
    struct Gesture {
        Kind kind = Kind::Tap;
        int finger = 0;
        int frames = 0;  // frames left before it ends
        Engine::Vec2 position{0.f};
        Engine::Vec2 step{0.f};  // per frame: finger or mouse motion
        std::string key;
    };

    void Start();
    void Advance(Gesture& g);
    void End(Gesture& g);
    float Uniform(float lo, float hi);
    int Frames(int lo, int hi);
    /// A random screen point off the buttons the soak keeps for itself; false when none was found.
    bool FreePoint(Engine::Vec2& out, float xFrom = 0.f, float xTo = 1.f);
    /// The middle of a button or dropdown on screen that a tap would take, or of an option of the
    /// open dropdown's list; false when there is none.
    bool ButtonPoint(Engine::Vec2& out);

    Engine::World& world_;
    std::mt19937_64 rng_;
    double nextAt_ = 0.0;
    static constexpr size_t kSlots = 3;
    std::array<Gesture, kSlots> gestures_{};
    std::array<bool, kSlots> busy_{};
    std::array<int, static_cast<size_t>(Kind::kCount)> counts_{};
};

}  // namespace Soak
