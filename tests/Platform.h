#pragma once
// What a test needs of the platform it runs on. The web build runs the engine's tests under Node:
// one process (no fork, no death tests, no FIFOs, no signals), no window or GL context, and in
// the thread-free build no threads of the engine's own. A test that needs one of these skips
// there, saying why; everything else runs as natively.
#include <gtest/gtest.h>

#include "engine/core/Threads.h"

namespace Tests {
#if defined(__EMSCRIPTEN__)
inline constexpr bool kUnderNode = true;
#else
inline constexpr bool kUnderNode = false;
#endif
}  // namespace Tests

#define BREVMOOR_NEEDS_PROCESSES() \
    if (::Tests::kUnderNode) GTEST_SKIP() << "no processes, FIFOs or signals under Node (the web build)"
#define BREVMOOR_NEEDS_WINDOW()                                                                   \
    if (::Tests::kUnderNode)                                                                      \
    GTEST_SKIP() << "no window or GL context under Node (the web build draws in Chromium, where " \
                    "tests/web plays it)"
#define BREVMOOR_NEEDS_THREADS() \
    if (!::Engine::kHasThreads) GTEST_SKIP() << "this build has no threads of its own (the web build)"
