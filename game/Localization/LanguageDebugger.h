#pragma once
// Logs every language change with the call stack that caused it.
#include "engine/core/ClassBuilderFwd.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"

namespace Brevmoor::Localization {

class LanguageDebugger : public Engine::Component {
public:
    /// "Force Restore Language"
    void ForceRestoreLanguage();
    /// "Log Current Language": the current and the saved language.
    void LogCurrentLanguage();

    void onFirstFrame() override;
    void onDestroyed() override;

    static void Describe(Engine::ClassBuilder<LanguageDebugger>& c);

private:
    void OnLanguageChanged();

    Engine::Subscription subscription_;
};

}  // namespace Brevmoor::Localization
