// The fast JSON event reader against the JSON library's: whatever it reads to the end, the
// library reads too, into the same events. (What it refuses goes to the library in the game.)
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/files/JsonEvents.h"
#include "tests/engine/files/JsonEventLog.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    IoTest::JsonEventLog fast, exact;
    if (Engine::ReadJsonEvents(text, fast) != Engine::JsonRead::Done) return 0;
    if (Engine::ReadJsonEventsExactly(text, exact) != Engine::JsonRead::Done) std::abort();
    if (fast.events != exact.events) std::abort();
    return 0;
}
