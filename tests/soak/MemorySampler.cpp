#include "tests/soak/MemorySampler.h"

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>

namespace Soak {

size_t MemorySampler::ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    size_t pages = 0, resident = 0;
    // Both numbers count pages, hence the multiplication below; a failed read gives 0.
    if (!(statm >> pages >> resident)) return 0;
    return resident * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

size_t MemorySampler::PeakResidentBytes() {
    // The kernel raises VmHWM lazily (when resident memory next shrinks), so memory that has only
    // grown can stand above it.
    size_t now = ResidentBytes();
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) != 0) continue;
        std::istringstream words(line.substr(6));
        size_t kb = 0;
        words >> kb;
        return std::max(kb * 1024, now);
    }
    return now;
}

size_t MemorySampler::HeapInUseBytes() {
    struct mallinfo2 info = mallinfo2();
    // uordblks leaves out the blocks malloc got through mmap, so hblkhd adds them.
    return info.uordblks + info.hblkhd;
}

void MemorySampler::Poll(double runTime) {
    if (runTime + 1e-9 < next_) return;
    samples_.push_back({runTime, ResidentBytes(), HeapInUseBytes()});
    // Stepping from next_ and not from runTime keeps the grid: with a step of 10, a sample taken
    // at 10.4 is followed by one due at 20.
    next_ += every_;
}

std::optional<MemorySampler::Spread> MemorySampler::After(double from) const {
    return SpreadAfter(from, &Sample::residentBytes);
}

std::optional<MemorySampler::Spread> MemorySampler::HeapAfter(double from) const {
    return SpreadAfter(from, &Sample::heapInUseBytes);
}

double MemorySampler::Trend::growth() const {
    auto above = [](size_t later, size_t earlier) {
        return earlier ? (static_cast<double>(later) - static_cast<double>(earlier)) /
                             static_cast<double>(earlier)
                       : 0.0;
    };
    return std::max(above(later.min, earlier.min), above(later.max, earlier.max));
}

std::optional<MemorySampler::Trend> MemorySampler::TrendAfter(double from) const {
    return TrendOf(from, &Sample::residentBytes);
}

std::optional<MemorySampler::Trend> MemorySampler::HeapTrendAfter(double from) const {
    return TrendOf(from, &Sample::heapInUseBytes);
}

std::optional<MemorySampler::Trend> MemorySampler::TrendOf(double from, size_t Sample::*field) const {
    std::vector<size_t> values;
    for (const Sample& sample : samples_)
        if (sample.runTime + 1e-9 >= from) values.push_back(sample.*field);
    return Trend::Of(values);
}

std::optional<MemorySampler::Trend> MemorySampler::Trend::Of(const std::vector<size_t>& values) {
    if (values.size() < 4) return std::nullopt;
    auto spread = [](auto first, auto last) {
        Spread s;
        s.min = *std::min_element(first, last);
        s.max = *std::max_element(first, last);
        s.count = static_cast<int>(last - first);
        return s;
    };
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    return Trend{spread(values.begin(), middle), spread(middle, values.end())};
}

std::optional<MemorySampler::Spread> MemorySampler::SpreadAfter(double from, size_t Sample::*field) const {
    Spread s;
    for (const Sample& sample : samples_) {
        if (sample.runTime + 1e-9 < from) continue;
        size_t v = sample.*field;
        // min starts at 0, so the first sample has to replace it; otherwise it would stay 0.
        s.min = s.count ? std::min(s.min, v) : v;
        s.max = std::max(s.max, v);
        ++s.count;
    }
    if (!s.count) return std::nullopt;
    return s;
}

}  // namespace Soak
