#pragma once
// Frontend: the side of a run the player sees and that paces its frames, handed to a Runner. The
// window (App) is the one there is; a headless run has none and steps at a fixed frame time.
// Implements nothing itself. Main thread only.
#include <string>

namespace Engine {

class World;

/// What one frame of the frontend asks of the Runner.
struct FrameStart {
    bool closed = false;    // the player closed the window: the run ends before this frame
    bool step = true;       // false: the app is in the background, the World is not stepped
    float frameTime = 0.f;  // the real time since the last frame, in seconds
};

class Frontend {
public:
    virtual ~Frontend() = default;
    /// Opens for `world` once it exists and before the first scene loads, so that scene's
    /// cameras and UI see the real screen from their first hook. False with `error` on failure.
    virtual bool Open(World& world, std::string& error) = 0;
    /// Takes the platform's events (they reach Input before the World steps) and measures the frame.
    virtual FrameStart BeginFrame() = 0;
    /// After the World has stepped: shows the frame.
    virtual void EndFrame() = 0;
    /// True for a frontend that steps a fixed frame time whatever a frame takes (a test's window):
    /// its run then waits for file work as a headless one does, so it takes the same frames on a
    /// loaded machine as on a quiet one.
    virtual bool reproducible() const { return false; }
};

}  // namespace Engine
