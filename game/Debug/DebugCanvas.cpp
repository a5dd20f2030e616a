#include "game/Debug/DebugCanvas.h"

#include "engine/core/Reflect.h"
#include "engine/core/World.h"

void DebugCanvas::Describe(Engine::ClassBuilder<DebugCanvas>&) {}

void DebugCanvas::onCreated() {
    Engine::MakePersistent(object());
}
