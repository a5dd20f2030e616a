#pragma once
// The thread that reads and parses files for the main thread (file requests, background scene
// loads). Jobs run one at a time in the order they were posted. At exit the thread finishes the
// job it is running, drops the rest and is joined, so no thread outlives the program's statics.
#include <functional>

namespace Engine {

class BackgroundWorker {
public:
    /// Runs `job` on the worker thread; any thread may post.
    static void Post(std::function<void()> job);
    /// Blocks until every job posted so far has run. The headless runner calls it once a frame,
    /// so a read or parse always completes in the frame it started in, however fast frames run.
    static void WaitUntilIdle();
};

}  // namespace Engine
