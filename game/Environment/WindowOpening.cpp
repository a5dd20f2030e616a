#include "game/Environment/WindowOpening.h"

#include "engine/anim/Animation.h"
#include "engine/core/Reflect.h"
#include "engine/input/Input.h"
#include "game/Gameplay/PlayerTag.h"

void WindowOpening::Describe(Engine::ClassBuilder<WindowOpening>& c) {
    c.Field("InZone", &WindowOpening::InZone);
    c.Field("InOpened", &WindowOpening::InOpened);
}

void WindowOpening::onFrame() {
    if (!Engine::Input::GetKeyDown("E") || !InZone) return;
    const bool wasOpened = InOpened;
    InOpened = !InOpened;
    // wasOpened keeps the state before the flip: a closed window (false) plays WindowOpen, an open
    // one WindowClose. Without an Animation the flag still flips.
    if (auto* animation = object().GetComponent<Engine::Animation>())
        animation->Play(wasOpened ? "WindowClose" : "WindowOpen");
}

void WindowOpening::SetOpenAtOnce(bool opened) {
    InOpened = opened;
    if (auto* animation = object().GetComponent<Engine::Animation>())
        animation->ShowEnd(opened ? "WindowOpen" : "WindowClose");
}

void WindowOpening::onZoneEnter(Engine::Collider& other) {
    if (Brevmoor::Gameplay::ColliderHasTag(other, "Player")) InZone = true;
}

void WindowOpening::onZoneExit(Engine::Collider& other) {
    if (Brevmoor::Gameplay::ColliderHasTag(other, "Player")) InZone = false;
}
