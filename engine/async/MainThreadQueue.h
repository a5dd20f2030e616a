#pragma once
// The one thread-safe piece of the engine: any thread may post work; the current World drains it
// on the main thread once per frame (step 5). Work posted while draining runs next frame.
#include <functional>
#include <mutex>
#include <vector>

namespace Engine {

class MainThreadQueue {
public:
    static void Post(std::function<void()> work);
    /// Runs what was posted before the call; returns how many ran.
    static int Drain();
    /// Drops pending work (its captured state is destroyed, nothing runs).
    static void Clear();
    static size_t Pending();
};

}  // namespace Engine
