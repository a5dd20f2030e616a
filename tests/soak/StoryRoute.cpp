#include "tests/soak/StoryRoute.h"
#include "tests/soak/SceneIds.h"

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "game/Environment/DoorOpening.h"
#include "game/Environment/DoorOpeningInterior.h"
#include "game/Environment/SimpleFPSController.h"
#include "game/Interaction/Door.h"

namespace Soak {

using Engine::Vec2;
using Engine::World;

Condition StoryRoute::SceneActive(std::string name) {
    return [name = std::move(name)](World& w) { return w.activeScene().name() == name; };
}

namespace {
SimpleFPSController* PlayerController(World& w) {
    Engine::SceneObject* player = SceneIds::Find(w, "player");
    return player ? player->GetComponent<SimpleFPSController>() : nullptr;
}
}  // namespace

Condition StoryRoute::ControlsOn() {
    return [](World& w) {
        SimpleFPSController* c = PlayerController(w);
        return c && c->isActiveAndEnabled();
    };
}

Condition StoryRoute::ControlsOff() {
    return [](World& w) {
        SimpleFPSController* c = PlayerController(w);
        return c && !c->isActiveAndEnabled();
    };
}

Condition StoryRoute::DoorOpen(std::string id) {
    return [id = std::move(id)](World& w) {
        Engine::SceneObject* o = SceneIds::Find(w, id);
        if (!o) return false;
        if (auto* d = o->GetComponent<Brevmoor::Environment::DoorOpening>()) return d->IsOpened();
        if (auto* d = o->GetComponent<Brevmoor::Environment::DoorOpeningInterior>()) return d->IsOpened();
        if (auto* d = o->GetComponent<Brevmoor::Interaction::Door>()) return d->IsOpen();
        return false;
    };
}

Condition StoryRoute::Gone(std::string id) {
    return [id = std::move(id)](World& w) {
        Engine::SceneObject* o = SceneIds::Find(w, id);
        return !o || !o->activeInHierarchy();
    };
}

Condition StoryRoute::Shown(std::string id) {
    return [id = std::move(id)](World& w) {
        Engine::SceneObject* o = SceneIds::Find(w, id);
        return o && o->activeInHierarchy();
    };
}

std::vector<RouteStep> StoryRoute::NewGame() {
    // The loading screen's interstitial comes between the tap and the scene.
    // Random taps may have left the consent dialog or the settings open over the title's buttons.
    return {RouteStep::Tap("New Game", {"consentAgree", "menuSettings/back", "newGameButton"},
                           SceneActive("Game"), 90.f)};
}

std::vector<RouteStep> StoryRoute::Leave(const std::string& label, Exit exit, Engine::ObjectRef scene) {
    // The pause panel (random play presses Escape) covers the final screen's buttons; the pause
    // button opens it, and its settings hide its own buttons while open.
    std::vector<std::string> buttons;
    switch (exit) {
        case Exit::PauseButton:
            buttons = {"pause/settings/back", "pause/mainMenu", "pause/button"};
            break;
        case Exit::Restart:
            buttons = {"pause/settings/back", "pause/resume", "restartButton"};
            break;
        case Exit::MainMenu:
            buttons = {"pause/settings/back", "pause/resume", "menuButton"};
            break;
    }
    return {RouteStep::Tap(label, std::move(buttons), [scene](World&) { return !scene; })};
}

std::vector<RouteStep> StoryRoute::Story() {
    using S = RouteStep;
    // A scripted scene takes the controls when it starts and gives them back at its end.
    auto scene = [](std::vector<S>& r, const std::string& name) {
        r.push_back(S::Wait(name + " starts", ControlsOff(), 20.f));
        r.push_back(S::Wait(name + " ends", ControlsOn(), 90.f));
    };
    std::vector<S> r;
    r.push_back(S::Wait("the intro", ControlsOn(), 90.f));
    // Checkpoint 1: up the path to the front door.
    r.push_back(S::Act("front door", Vec2{0.f, -1.293f}, 0.f, DoorOpen("house/frontDoor")));
    // The hall (checkpoint 2 on walking in), the flashlight on the console table.
    r.push_back(S::Walk("into the hall", Vec2{0.f, 5.714f}));
    r.push_back(S::Act("flashlight", Vec2{-1.007f, 5.714f}, 270.f, Gone("flashlightItem")));
    // Checkpoint 3: through the swinging kitchen door to the fuse.
    r.push_back(S::Walk("towards the kitchen", Vec2{-1.007f, 3.507f}));
    r.push_back(S::Act("kitchen door", Vec2{-1.665f, 3.507f}, 270.f, DoorOpen("house/kitchenDoor")));
    r.push_back(S::Act("fuse", Vec2{-6.872f, 3.507f}, 270.f, Gone("fuseItem")));
    // Back through the hall to the cellar door and down the stairs to the fuse box.
    r.push_back(S::Walk("out of the kitchen", Vec2{-0.015f, 3.507f}));
    r.push_back(S::Walk("across the hall", Vec2{-0.015f, 0.849f}));
    r.push_back(S::Act("cellar door", Vec2{2.092f, 0.849f}, 90.f, DoorOpen("house/cellarDoor")));
    r.push_back(S::Walk("to the cellar stairs", Vec2{5.499f, 0.849f}));
    r.push_back(S::Walk("down the cellar stairs", Vec2{5.499f, 8.0f}));
    r.push_back(S::Act("fuse box", Vec2{6.756f, 8.0f}, 90.f, Gone("fuseBoxSpot")));
    scene(r, "the meeting");
    // Checkpoint 4: up the stairs, along the corridor, into the bedroom and onto the bed.
    r.push_back(S::Walk("up the cellar stairs", Vec2{6.757f, 0.935f}));
    r.push_back(S::Walk("back to the hall", Vec2{0.f, 0.934f}));
    r.push_back(S::Walk("along the corridor", Vec2{0.f, 9.591f}));
    r.push_back(S::Act("bedroom door", Vec2{0.757f, 9.591f}, 90.f, DoorOpen("house/bedroomDoor")));
    r.push_back(S::Act("bed", Vec2{4.763f, 9.591f}, 90.f, Gone("bedSpot")));
    scene(r, "the dream");
    // Checkpoint 5: across the corridor to the study's monitors.
    r.push_back(S::Walk("out of the bedroom", Vec2{-0.044f, 9.591f}));
    r.push_back(S::Walk("up the corridor", Vec2{-0.044f, 12.098f}));
    r.push_back(S::Act("study door", Vec2{-0.851f, 12.098f}, 270.f, DoorOpen("house/studyDoor")));
    r.push_back(S::Act("monitors", Vec2{-5.808f, 12.097f}, 270.f, Gone("monitorsSpot")));
    scene(r, "the security cameras");
    // Checkpoint 6: back to the bedroom and into the wardrobe; the hide runs into the ending.
    r.push_back(S::Walk("out of the study", Vec2{0.f, 12.098f}));
    r.push_back(S::Walk("down the corridor", Vec2{0.f, 9.591f}));
    r.push_back(S::Walk("into the bedroom", Vec2{3.706f, 9.591f}));
    r.push_back(S::Act("wardrobe", Vec2{3.705f, 13.298f}, 0.f, Gone("wardrobeSpot")));
    r.push_back(S::Wait("the hide and the ending", Shown("finalScreen"), 120.f));
    return r;
}

}  // namespace Soak
