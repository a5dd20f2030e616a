#pragma once
// An on-device self-test: logs the manager's state and sample texts, then switches languages,
// ending with English current and saved.
#include "engine/core/ClassBuilderFwd.h"
#include "engine/core/Component.h"

namespace Brevmoor::Localization {

class AndroidLocalizationTest : public Engine::Component {
public:
    bool autoTestOnStart = true;
    float testDelay = 2.f;

    /// "Test Localization"
    void TestLocalization();
    /// "Force Restore Language"
    void ForceRestoreLanguage();

    void onFirstFrame() override;

    static void Describe(Engine::ClassBuilder<AndroidLocalizationTest>& c);
};

}  // namespace Brevmoor::Localization
