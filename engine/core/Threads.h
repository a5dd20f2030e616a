#pragma once
// Whether this build runs work on threads of its own. The default web build has none (a page
// without cross-origin isolation, and an Android WebView, have no shared memory for them): there
// the file worker's jobs and the ad sandbox's rounds run on the main thread, at the points of the
// frame where the threaded build waits for them, so both builds step the same frames and write the
// same log. Set by the BREVMOOR_THREADS build option (on by default).
namespace Engine {

#if defined(BREVMOOR_NO_THREADS)
inline constexpr bool kHasThreads = false;
#else
inline constexpr bool kHasThreads = true;
#endif

}  // namespace Engine
