#pragma once
// MemorySampler: the process's resident memory (/proc/self/statm) sampled at fixed steps of the
// run clock, and its peak (VmHWM in /proc/self/status). The samples after a warm-up show whether
// memory stays flat: a leak of a few bytes a frame grows steadily over an hour, and lifts the
// later samples above the earlier ones.
#include <cstddef>
#include <optional>
#include <vector>

namespace Soak {

class MemorySampler {
public:
    struct Sample {
        double runTime = 0.0;
        size_t residentBytes = 0;
        /// Bytes malloc has handed out and not had back (mallinfo2): what a leak grows, while
        /// resident memory also keeps the allocator's high-water mark and fragments.
        size_t heapInUseBytes = 0;
    };

    /// A sample every `every` seconds of run time, from 0 on.
    explicit MemorySampler(double every) : every_(every) {}

    /// Takes the samples due by `runTime` (one for each step passed, at most one a call).
    void Poll(double runTime);
    const std::vector<Sample>& samples() const { return samples_; }

    struct Spread {
        size_t min = 0, max = 0;
        int count = 0;
        /// (max - min) / min.
        double growth() const {
            return min ? static_cast<double>(max - min) / static_cast<double>(min) : 0.0;
        }
    };
    /// Min and max of the samples taken at or after `from` seconds; none without such samples.
    std::optional<Spread> After(double from) const;
    std::optional<Spread> HeapAfter(double from) const;

    /// How memory moved after `from`: the samples split into an earlier and a later half, each
    /// with its low and its high. A leak raises both in the later half; the swing of every
    /// round between a loaded scene and the menu (and memory handed back after a scene change)
    /// shows in both halves alike.
    struct Trend {
        Spread earlier, later;
        /// How far the later half's low or high (the larger) stands above the earlier half's.
        double growth() const;
        /// Of values in the order taken; none with fewer than four.
        static std::optional<Trend> Of(const std::vector<size_t>& values);
    };
    /// None with fewer than four samples at or after `from`.
    std::optional<Trend> TrendAfter(double from) const;
    std::optional<Trend> HeapTrendAfter(double from) const;

    static size_t ResidentBytes();
    static size_t HeapInUseBytes();
    /// The peak resident memory so far: VmHWM, or what is resident now when that is more.
    static size_t PeakResidentBytes();

private:
    std::optional<Spread> SpreadAfter(double from, size_t Sample::*field) const;
    std::optional<Trend> TrendOf(double from, size_t Sample::*field) const;

    double every_;
    double next_ = 0.0;
    std::vector<Sample> samples_;
};

}  // namespace Soak
