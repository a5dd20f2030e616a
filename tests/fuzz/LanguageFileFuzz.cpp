// Language files: any bytes give a language record and its key table, or a failure with a
// message, both through the game's own mapper and through the engine's generic record mapper
// (FromJson) given a record of the same shape.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/files/JsonRecord.h"
#include "game/Localization/LocalizationData.h"

namespace {
struct CheckpointRecord {
    std::string monologue, task;
    static void Describe(Engine::RecordBuilder<CheckpointRecord>& r) {
        r.Field("monologue", &CheckpointRecord::monologue);
        r.Field("task", &CheckpointRecord::task);
    }
};
struct LanguageRecord {
    std::map<std::string, std::string> ui, intro, final;
    std::map<std::string, CheckpointRecord> checkpoints;
    std::vector<std::string> lines;
    static void Describe(Engine::RecordBuilder<LanguageRecord>& r) {
        r.Field("ui", &LanguageRecord::ui);
        r.Field("intro", &LanguageRecord::intro);
        r.Field("final", &LanguageRecord::final);
        r.Field("checkpoints", &LanguageRecord::checkpoints);
        r.Field("lines", &LanguageRecord::lines);
    }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto parsed = Brevmoor::Localization::ParseLocalizationData(text);
    if (parsed.data) (void)parsed.data->ToDictionary();
    auto record = Engine::FromJson<LanguageRecord>(text);
    (void)record.ok();
    return 0;
}
