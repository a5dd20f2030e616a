#pragma once
// A window opened and closed with the E key while the player stands in its zone, by the clips
// "WindowOpen" and "WindowClose" of the animation player on its object. For desktop testing:
// no touch path reaches it.
#include "engine/core/ClassBuilderFwd.h"
#include "engine/core/Component.h"

class WindowOpening : public Engine::Component {
public:
    bool InZone = false;
    bool InOpened = false;

    /// Open or closed at once, without the swing or its sounds (a saved story put back).
    void SetOpenAtOnce(bool opened);
    /// Reads the E key.
    void onFrame() override;
    void onZoneEnter(Engine::Collider& other) override;
    void onZoneExit(Engine::Collider& other) override;

    static void Describe(Engine::ClassBuilder<WindowOpening>& c);
};
