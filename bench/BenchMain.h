#pragma once
// Google Benchmark's own main, for programs that register what they use first (engine/Register.h,
// game/Register.h).
#include <benchmark/benchmark.h>

namespace Bench {

inline int Run(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace Bench
