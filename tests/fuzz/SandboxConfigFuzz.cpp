// The sandbox ad network's settings: any bytes give settings (defaults where a key is bad) and a
// list of problems, never a crash; what it gives stays inside the documented ranges.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/ads/SandboxConfig.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    auto result = Engine::Ads::ParseSandboxConfig(text, "ads/sandbox.json");
    const auto& c = result.config;
    bool inRange = c.fillRate >= 0 && c.fillRate <= 1 && c.precacheShare >= 0 && c.precacheShare <= 1 &&
                   c.showFailureRate >= 0 && c.showFailureRate <= 1 && c.initDelaySeconds >= 0 &&
                   c.loadLatencyMinSeconds >= 0 && c.loadLatencyMinSeconds <= c.loadLatencyMaxSeconds &&
                   c.closeButtonDelaySeconds >= 0 && (!c.autoCloseSeconds || *c.autoCloseSeconds >= 0);
    if (!inRange) std::abort();
    return 0;
}
