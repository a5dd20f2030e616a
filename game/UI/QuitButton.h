#pragma once
// Quit, on a desktop: the button's Quit() ends the run after this frame. A phone app is never
// quit from inside, so on a phone build and in a browser page the button's object hides itself
// when it is created.
#include "engine/core/ClassBuilderFwd.h"
#include "engine/core/Component.h"

namespace Brevmoor::UI {

class QuitButton : public Engine::Component {
public:
    /// Whether this build runs on a desktop, where a game offers to quit.
    static bool IsDesktop();

    /// Hides its object on a phone.
    void onCreated() override;
    /// Asks the app to end after this frame.
    void Quit();

    static void Describe(Engine::ClassBuilder<QuitButton>& c);
};

}  // namespace Brevmoor::UI
