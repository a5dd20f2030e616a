#pragma once
// The thread that reads and parses files for the main thread (file requests, background scene
// loads). Jobs run one at a time in the order they were posted. At exit the thread finishes the
// job it is running, drops the rest and is joined, so no thread outlives the program's statics.
//
// A build without threads (engine/core/Threads.h) has no such thread: posted jobs wait until the
// main thread runs them in WaitUntilIdle, which the World that posted them calls once a frame,
// before its main-thread queue is drained (where a headless run waits for the worker), so a job
// finishes in the same frame in both builds.
#include <functional>

namespace Engine {

class BackgroundWorker {
public:
    /// Runs `job` on the worker thread; any thread may post.
    static void Post(std::function<void()> job);
    /// Blocks until every job posted so far has run (without threads: runs them, and any they
    /// post, here). The headless runner calls it once a frame, so a read or parse always
    /// completes in the frame it started in, however fast frames run.
    static void WaitUntilIdle();
};

}  // namespace Engine
