#include "game/UI/QuitButton.h"

#include "engine/app/BrowserPage.h"
#include "engine/core/Log.h"
#include "engine/core/Reflect.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

namespace Brevmoor::UI {

void QuitButton::Describe(Engine::ClassBuilder<QuitButton>& c) {
    c.Method("Quit", &QuitButton::Quit);
}

bool QuitButton::IsDesktop() {
#if defined(__ANDROID__)
    return false;
#else
    return !Engine::BrowserPage::active();  // a page is left like a phone app, never quit
#endif
}

void QuitButton::onCreated() {
    if (!IsDesktop()) object().SetActive(false);
}

void QuitButton::Quit() {
    Engine::Log::Info("[QuitButton] Quit");
    world().RequestQuit();
}

}  // namespace Brevmoor::UI
