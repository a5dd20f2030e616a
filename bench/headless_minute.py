#!/usr/bin/env python3
"""A headless minute of the boot scene with the sandbox ad SDK against the same minute with
--ads off: `brevmoor --headless --seconds 60`, timed as a whole process (start-up and exit
included), several runs each way, the two kinds alternating; prints both medians and their ratio.

usage: bench/headless_minute.py [path/to/brevmoor] [runs]   (defaults: build/release/bin/brevmoor, 9)

Every run is pinned to one core, as the other benchmarks are, writes its preferences to a
throw-away file and discards its log.
"""
import os
import statistics
import subprocess
import sys
import tempfile
import time

TARGET = 1.3  # sandbox over off, at most


def pin_to_one_core():
    os.sched_setaffinity(0, {min(os.sched_getaffinity(0))})


def timed_run(brevmoor, ads, prefs):
    start = time.perf_counter()
    done = subprocess.run(
        [brevmoor, "--headless", "--seconds", "60", "--ads", ads, "--prefs", prefs],
        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, preexec_fn=pin_to_one_core)
    elapsed = time.perf_counter() - start
    if done.returncode != 0:
        sys.exit(f"{brevmoor} --ads {ads} ended with {done.returncode}")
    return elapsed


def main():
    brevmoor = sys.argv[1] if len(sys.argv) > 1 else "build/release/bin/brevmoor"
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 9
    times = {"sandbox": [], "off": []}
    with tempfile.TemporaryDirectory(prefix="brevmoor-bench-") as tmp:
        prefs = os.path.join(tmp, "preferences.json")
        timed_run(brevmoor, "off", prefs)  # warm the file cache
        for _ in range(runs):
            for ads in times:
                times[ads].append(timed_run(brevmoor, ads, prefs))
    sandbox, off = (statistics.median(times[k]) for k in ("sandbox", "off"))
    ratio = sandbox / off
    print(f"headless minute (--seconds 60), median of {runs} runs: "
          f"--ads sandbox {sandbox * 1000:.1f} ms, --ads off {off * 1000:.1f} ms")
    print(f"ratio sandbox / off: {ratio:.2f} (target <= {TARGET})")


if __name__ == "__main__":
    main()
