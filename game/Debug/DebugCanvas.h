#pragma once
// The developer's overlay canvas: made persistent when created, so it stays across scene loads
// and survives the game reset's sweep. Does nothing else.
#include "engine/core/Component.h"

namespace Engine {
template <class T>
class ClassBuilder;
}

class DebugCanvas : public Engine::Component {
public:
    void onCreated() override;

    static void Describe(Engine::ClassBuilder<DebugCanvas>& c);
};
