#pragma once
// Game time of the current World. Read anywhere on the main thread; the log reads time() from any
// thread (a torn read there only affects a log stamp).

namespace Engine {

class Time {
public:
    /// Game time in seconds (scaled), sampled once per frame.
    static double time();
    /// Scaled frame time; inside onPhysicsStep it is the fixed step.
    static float deltaTime();
    static float unscaledDeltaTime();
    static double unscaledTime();
    static float fixedDeltaTime();
    static float timeScale();
    static void SetTimeScale(float scale);
    static long long frameCount();
};

}  // namespace Engine
