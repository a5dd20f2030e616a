// The preferences file: any bytes give a store of strings, or a damaged file moved aside with a
// warning and an empty store; reading never throws or crashes.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/core/Log.h"
#include "engine/files/Preferences.h"
#include "tests/fuzz/FuzzFolder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = (Engine::Log::SetEchoToStderr(false), true);
    (void)quiet;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    Engine::Preferences::SetFile(FuzzFolder::Write("preferences.json", text));
    // The game's one key, then a key the file may or may not hold.
    (void)Engine::Preferences::GetString("SelectedLanguage", "en");
    (void)Engine::Preferences::HasKey("");
    return 0;
}
