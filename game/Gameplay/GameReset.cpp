#include "game/Gameplay/GameReset.h"

#include <vector>

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/core/Reflect.h"
#include "engine/core/World.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Canvas.h"
#include "game/Audio/AmbientSoundController.h"
#include "game/Audio/LayeredSoundController.h"
#include "game/Localization/LocalizationManager.h"
#include "game/UI/TaskSystem.h"

namespace Brevmoor::Gameplay {

using Brevmoor::Audio::AmbientSoundController;
using Brevmoor::Audio::LayeredSoundController;
using Brevmoor::Localization::LocalizationManager;
using Brevmoor::UI::TaskSystem;

namespace {
// Nothing of its own and nothing live below it.
bool IsEmptyHolder(const Engine::SceneObject& o) {
    for (const auto& c : o.components())
        if (!c->destroyed()) return false;
    bool alone = true;
    o.VisitSubtree(true, [&](Engine::SceneObject& below) {
        alone = &below == &o;
        return alone;
    });
    return alone;
}
}  // namespace

void GameReset::Describe(Engine::ClassBuilder<GameReset>& c) {
    c.Field("mainMenuSceneName", &GameReset::mainMenuSceneName);
    c.State("resetWithScene", &GameReset::resetWithScene);
    c.Method("LoadMainMenu", &GameReset::LoadMainMenu);
}

void GameReset::ResetBeforeSceneStarts(Engine::Scene& scene) {
    std::vector<GameReset*> found;
    for (Engine::SceneObject* root : scene.roots())
        root->VisitSubtree(false, [&](Engine::SceneObject& o) {
            for (GameReset* r : o.GetComponents<GameReset>())
                found.push_back(r);
            return true;
        });
    for (GameReset* r : found) {
        if (r->destroyed() || r->resetWithScene) continue;
        r->resetWithScene = true;
        r->ResetSingletons();
        r->DestroyPersistentObjects();
    }
}

void GameReset::onCreated() {
    // Already done as its scene went live: again now would remove the scene's new singletons.
    if (resetWithScene) return;
    ResetSingletons();
    DestroyPersistentObjects();
}

void GameReset::LoadMainMenu() {
    ResetSingletons();
    DestroyPersistentObjects();
    StartRoutine(LoadMainMenuRoutine());
}

Engine::Routine GameReset::LoadMainMenuRoutine() {
    co_await Engine::NextFrame{};
    Engine::SceneManager::LoadScene(mainMenuSceneName);
}

void GameReset::ResetSingletons() {
    if (auto* tasks = TaskSystem::Instance()) tasks->CompleteTask();
    if (auto* ambient = AmbientSoundController::Instance()) ambient->StopAmbientSounds();
    if (auto* layered = LayeredSoundController::Instance()) layered->StopLayeredSounds();
}

void GameReset::DestroyPersistentObjects() {
    Engine::Log::Info("[GameReset] Уничтожаю все постоянные объекты...");
    // The singletons may sit under a holder of their own (the scene part that places them all),
    // which went persistent with them: it goes with the last of them.
    std::vector<Engine::ObjectRef> holders;
    auto destroySingleton = [&](Engine::Component* instance, const char* line) {
        if (!instance) return;
        Engine::Log::Info(fmt::format("{}{}", line, instance->object().name()));
        if (Engine::Transform* parent = instance->transform().parent()) {
            while (parent->parent())
                parent = parent->parent();
            holders.push_back(parent->object().ref());
        }
        Engine::Destroy(instance->object());
    };
    destroySingleton(TaskSystem::Instance(), "[GameReset] Уничтожаю TaskSystem: ");
    destroySingleton(LocalizationManager::Instance(), "[GameReset] Уничтожаю LocalizationManager: ");
    destroySingleton(AmbientSoundController::Instance(), "[GameReset] Уничтожаю AmbientSoundController: ");
    destroySingleton(LayeredSoundController::Instance(), "[GameReset] Уничтожаю LayeredSoundController: ");
    for (const Engine::ObjectRef& ref : holders)
        if (Engine::SceneObject* holder = ref.get(); holder && IsEmptyHolder(*holder))
            Engine::Destroy(*holder);

    // Leftovers of no listed scene and no name. The engine keeps persistent objects in its named
    // "Persistent" scene, so the ad service, the boot object and the debug canvas are never swept.
    std::vector<Engine::ObjectRef> leftovers;
    world().VisitObjects(Engine::Include::Inactive, [&](Engine::SceneObject& o) {
        const Engine::Scene& scene = o.scene();
        if (scene.buildIndex() != -1 || !scene.name().empty()) return true;
        if (&o == &object() || o.transform().IsChildOf(transform())) return true;
        // A canvas is spared with the UI below it: a canvas stripped of its elements is no use.
        if (o.GetComponentInParent<Engine::Canvas>()) return true;
        leftovers.push_back(o.ref());
        return true;
    });
    for (const Engine::ObjectRef& ref : leftovers) {
        Engine::SceneObject* o = ref.get();
        if (!o) continue;  // gone with a parent swept before it
        Engine::Log::Info(fmt::format("[GameReset] Уничтожаю постоянный объект: {}", o->name()));
        Engine::Destroy(*o);
    }
    Engine::Log::Info("[GameReset] Все постоянные объекты уничтожены");
}

}  // namespace Brevmoor::Gameplay
