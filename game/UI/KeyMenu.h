#pragma once
// A short column of buttons that the keys work as well as the mouse: Up and Down (W and S, Tab)
// move the highlight, wrapping round, and Return (a gamepad's A) clicks the highlighted button as
// a tap would. The first button is highlighted each time the menu shows; the highlight is one
// mark per button (an accent), shown on the highlighted button only.
#include <vector>

#include "engine/core/ClassBuilderFwd.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace Engine {
class Button;
}

namespace Brevmoor::UI {

class KeyMenu : public Engine::Component {
public:
    /// Top to bottom.
    std::vector<Engine::ComponentRef<Engine::Button>> buttons;
    /// Entry i is shown while button i is highlighted; missing entries show nothing.
    std::vector<Engine::ObjectRef> highlights;

    int Highlighted() const { return highlighted; }
    /// Highlights button `index`, kept within the list.
    void Highlight(int index);

    /// The first button is highlighted.
    void onEnabled() override;
    /// The keys: move the highlight, click the highlighted button.
    void onFrame() override;

    static void Describe(Engine::ClassBuilder<KeyMenu>& c);

private:
    int highlighted = 0;
};

}  // namespace Brevmoor::UI
