#include "game/Gameplay/StorySave.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <nlohmann/json.hpp>

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/core/Reflect.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/files/Preferences.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Light.h"
#include "engine/scene/ComponentCheck.h"
#include "game/Audio/AmbientSoundController.h"
#include "game/Audio/LayeredSoundController.h"
#include "game/Environment/EnvironmentDoor.h"
#include "game/Environment/WindowOpening.h"
#include "game/Gameplay/Checkpoint.h"
#include "game/Gameplay/ControlSet.h"
#include "game/Interaction/Door.h"

// The save, one JSON object under StorySave::kSaveKey:
//   {"version": 1, "scene": "Game", "digest": "<16 hex digits>", "checkpoint": "checkpoint3",
//    "reached": ["checkpoint1", "checkpoint2", "checkpoint3"],
//    "player": {"position": [x, y, z], "yaw": degrees, "pitch": degrees},
//    "objects": {"<object id>": active, ...}, "doors": {"<object id>": open, ...},
//    "flashlightOn": true}

namespace Brevmoor::Gameplay {

namespace {

using Json = nlohmann::json;

constexpr size_t kMaxEntries = 256;     // a story has a handful of checkpoints and a few dozen objects
constexpr double kMaxCoordinate = 1e4;  // metres: far beyond the grounds, short of float trouble

struct ContinueRequest {
    bool pending = false;
};

bool TakeContinueRequest(Engine::World& world) {
    auto* request = world.FindContext<ContinueRequest>();
    const bool pending = request && request->pending;
    if (request) request->pending = false;
    return pending;
}

// The doors' states, whichever kind of door it is; nothing for another component.
std::optional<bool> IsOpen(const Engine::Component& c) {
    if (auto* d = dynamic_cast<const Environment::EnvironmentDoor*>(&c)) return d->IsOpened();
    if (auto* d = dynamic_cast<const Interaction::Door*>(&c)) return d->IsOpen();
    if (auto* d = dynamic_cast<const WindowOpening*>(&c)) return d->InOpened;
    return std::nullopt;
}

void SetOpenAtOnce(Engine::Component& c, bool open) {
    if (auto* d = dynamic_cast<Environment::EnvironmentDoor*>(&c)) return d->SetOpenAtOnce(open);
    if (auto* d = dynamic_cast<Interaction::Door*>(&c)) return d->SetOpenAtOnce(open);
    if (auto* d = dynamic_cast<WindowOpening*>(&c)) return d->SetOpenAtOnce(open);
}

bool FiniteNumber(const Json& j) {
    return j.is_number() && std::isfinite(j.get<double>());
}

bool Coordinate(const Json& j) {
    return FiniteNumber(j) && std::abs(j.get<double>()) <= kMaxCoordinate;
}

// An object of id -> bool; false (and `error`) for anything else.
bool ReadFlags(const Json& root, const char* name, std::vector<std::pair<std::string, bool>>& out,
               std::string& error) {
    auto it = root.find(name);
    if (it == root.end() || !it->is_object() || it->size() > kMaxEntries) {
        error = std::string("\"") + name + "\" is not an object of flags";
        return false;
    }
    for (auto& [id, flag] : it->items()) {
        if (id.empty() || !flag.is_boolean()) {
            error = std::string("\"") + name + "\" holds something other than flags";
            return false;
        }
        out.emplace_back(id, flag.get<bool>());
    }
    return true;
}

}  // namespace

// ---------------------------------------------------------------- the saved text

std::string StorySave::Snapshot::ToText() const {
    Json objectFlags = Json::object(), doorFlags = Json::object();
    for (const auto& [id, active] : objects)
        objectFlags[id] = active;
    for (const auto& [id, open] : doors)
        doorFlags[id] = open;
    Json j = {
        {"version", kVersion},
        {"scene", scene},
        {"digest", digest},
        {"checkpoint", checkpoint},
        {"reached", reached},
        {"player", {{"position", {position.x, position.y, position.z}}, {"yaw", yaw}, {"pitch", pitch}}},
        {"objects", objectFlags},
        {"doors", doorFlags},
        {"flashlightOn", flashlightOn}};
    return j.dump();
}

std::optional<StorySave::Snapshot> StorySave::Snapshot::FromText(std::string_view text, std::string& error) {
    Json j = Json::parse(text.begin(), text.end(), nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        error = "not a JSON object";
        return std::nullopt;
    }
    auto textOf = [&](const char* name) -> const std::string* {
        auto it = j.find(name);
        return it != j.end() && it->is_string() && !it->get_ref<const std::string&>().empty()
                   ? &it->get_ref<const std::string&>()
                   : nullptr;
    };
    auto version = j.find("version");
    if (version == j.end() || !version->is_number_integer() || version->get<int64_t>() != kVersion) {
        error = "not a save of this game's version";
        return std::nullopt;
    }
    Snapshot s;
    for (auto [name, out] : {std::pair{"scene", &s.scene}, std::pair{"digest", &s.digest},
                             std::pair{"checkpoint", &s.checkpoint}}) {
        const std::string* value = textOf(name);
        if (!value) {
            error = std::string("no \"") + name + "\"";
            return std::nullopt;
        }
        *out = *value;
    }
    auto reachedList = j.find("reached");
    if (reachedList == j.end() || !reachedList->is_array() || reachedList->empty() ||
        reachedList->size() > kMaxEntries ||
        !std::all_of(
            reachedList->begin(), reachedList->end(),
            [](const Json& id) { return id.is_string() && !id.get_ref<const std::string&>().empty(); }) ||
        reachedList->back() != s.checkpoint) {
        error = "\"reached\" is not a list of checkpoints ending with the saved one";
        return std::nullopt;
    }
    s.reached = reachedList->get<std::vector<std::string>>();
    auto playerData = j.find("player");
    if (playerData == j.end() || !playerData->is_object()) {
        error = "no \"player\"";
        return std::nullopt;
    }
    auto position = playerData->find("position");
    auto yaw = playerData->find("yaw");
    auto pitch = playerData->find("pitch");
    if (position == playerData->end() || !position->is_array() || position->size() != 3 ||
        !std::all_of(position->begin(), position->end(), Coordinate) || yaw == playerData->end() ||
        !FiniteNumber(*yaw) || pitch == playerData->end() || !FiniteNumber(*pitch) ||
        std::abs(pitch->get<double>()) > 90.0) {
        error = "the player's place or view is not numbers in range";
        return std::nullopt;
    }
    s.position = {(*position)[0].get<float>(), (*position)[1].get<float>(), (*position)[2].get<float>()};
    s.yaw = yaw->get<float>();
    s.pitch = pitch->get<float>();
    if (!ReadFlags(j, "objects", s.objects, error) || !ReadFlags(j, "doors", s.doors, error))
        return std::nullopt;
    auto light = j.find("flashlightOn");
    if (light == j.end() || !light->is_boolean()) {
        error = "no \"flashlightOn\"";
        return std::nullopt;
    }
    s.flashlightOn = light->get<bool>();
    return s;
}

// ---------------------------------------------------------------- the saved checkpoint

std::string StorySave::SavedCheckpoint() {
    if (!Engine::Preferences::HasKey(kSaveKey)) return "";
    std::string error;
    auto s = Snapshot::FromText(Engine::Preferences::GetString(kSaveKey), error);
    if (s) return s->checkpoint;
    Engine::Log::Warning(
        fmt::format("[StorySave] The saved checkpoint in {} cannot be read ({}): it is dropped",
                    Engine::Preferences::File(), error));
    Clear();
    return "";
}

void StorySave::Clear() {
    if (!Engine::Preferences::HasKey(kSaveKey)) return;
    Engine::Preferences::DeleteKey(kSaveKey);
    Engine::Preferences::Save();
}

void StorySave::RequestContinue(Engine::World& world) {
    world.Context<ContinueRequest>().pending = true;
}

void StorySave::CancelContinue(Engine::World& world) {
    TakeContinueRequest(world);
}

// ---------------------------------------------------------------- the component

void StorySave::Describe(Engine::ClassBuilder<StorySave>& c) {
    c.Field("trackedObjects", &StorySave::trackedObjects);
    c.Field("doors", &StorySave::doors);
    c.Field("player", &StorySave::player);
    c.Field("playerController", &StorySave::playerController);
    c.Field("playerCamera", &StorySave::playerCamera);
    c.Field("flashlight", &StorySave::flashlight);
    c.Field("skipOnContinue", &StorySave::skipOnContinue);
    c.State("reached", &StorySave::reached);
    c.State("continued", &StorySave::continued);
}

void StorySave::onCreated() {
    if (!TakeContinueRequest(world())) return;
    if (!Engine::Preferences::HasKey(kSaveKey)) {
        Engine::Log::Warning(
            "[StorySave] Continue, but no checkpoint is saved: the story starts from the beginning");
        return;
    }
    std::string problem;
    auto s = Snapshot::FromText(Engine::Preferences::GetString(kSaveKey), problem);
    if (s) problem = Misfit(*s);
    if (!problem.empty()) {
        Engine::Log::Warning(fmt::format(
            "[StorySave] The saved checkpoint in {} cannot be used ({}): the story starts from the beginning",
            Engine::Preferences::File(), problem));
        Clear();
        return;
    }
    // Before any first frame: the opening never starts.
    for (const auto& o : skipOnContinue)
        if (auto* skipped = o.get()) skipped->SetActive(false);
    restoring = std::move(s);
}

std::string StorySave::Misfit(const Snapshot& s) const {
    const Engine::Scene& scene = object().scene();
    if (s.scene != scene.name()) return "it was saved in the scene " + s.scene;
    if (s.digest != scene.sourceDigest()) return "the scene has changed since it was saved";
    for (const std::string& id : s.reached)
        if (!FindCheckpoint(id)) return "the scene has no checkpoint " + id;
    auto tracked = [&](const std::string& id) {
        return std::any_of(trackedObjects.begin(), trackedObjects.end(),
                           [&](const Engine::ObjectRef& o) { return o && o->id() == id; });
    };
    for (const auto& [id, active] : s.objects)
        if (!tracked(id)) return "the object " + id + " is not kept in saves";
    for (const auto& door : s.doors) {
        const std::string& id = door.first;  // clang 14 (the web build's) captures no structured binding
        if (std::none_of(doors.begin(), doors.end(),
                         [&](const auto& d) { return d && d->object().id() == id; }))
            return "the door " + id + " is not kept in saves";
    }
    return "";
}

Checkpoint* StorySave::FindCheckpoint(const std::string& id) const {
    for (Checkpoint* c : world().FindAll<Checkpoint>(Engine::Include::Inactive))
        if (&c->object().scene() == &object().scene() && c->checkpointId == id) return c;
    return nullptr;
}

void StorySave::onFirstFrame() {
    for (Checkpoint* c : world().FindAll<Checkpoint>(Engine::Include::Inactive))
        if (&c->object().scene() == &object().scene())
            subscriptions_.push_back(
                c->OnReached.Subscribe([this](Checkpoint& reachedOne) { Reached(reachedOne); }));
    if (!restoring) return;
    Snapshot s = std::move(*restoring);
    restoring.reset();
    Restore(s);
}

void StorySave::Reached(Checkpoint& checkpoint) {
    std::erase(reached, checkpoint.checkpointId);
    reached.push_back(checkpoint.checkpointId);
    // A frame later: what the checkpoint and its neighbours switch in the same moment is done.
    if (saveDue) return;
    saveDue = true;
    StartRoutine(SaveNextFrame());
}

Engine::Routine StorySave::SaveNextFrame() {
    co_await Engine::NextFrame{};
    saveDue = false;
    Snapshot s = Capture();
    Engine::Preferences::SetString(kSaveKey, s.ToText());
    if (Engine::Preferences::Save()) Engine::Log::Info(fmt::format("[StorySave] Saved at {}", s.checkpoint));
}

StorySave::Snapshot StorySave::Capture() const {
    Snapshot s;
    s.scene = object().scene().name();
    s.digest = object().scene().sourceDigest();
    s.reached = reached;
    s.checkpoint = reached.empty() ? "" : reached.back();
    if (auto* body = player.get()) {
        s.position = body->transform().position();
        s.yaw = Engine::Math::WrapAngle(body->transform().eulerAngles().y);
    }
    if (auto* camera = playerCamera.get())
        s.pitch = std::clamp(Engine::Math::WrapAngle(camera->transform().localEulerAngles().x), -90.f, 90.f);
    for (const auto& o : trackedObjects)
        if (o && !o->id().empty()) s.objects.emplace_back(o->id(), o->activeSelf());
    for (const auto& d : doors)
        if (d && !d->object().id().empty())
            if (auto open = IsOpen(*d)) s.doors.emplace_back(d->object().id(), *open);
    if (auto* light = flashlight.get()) s.flashlightOn = light->enabled();
    return s;
}

void StorySave::Restore(const Snapshot& s) {
    Engine::Log::Info(fmt::format("[StorySave] Going on from {}", s.checkpoint));
    continued = true;
    for (const auto& [id, active] : s.objects)
        for (const auto& o : trackedObjects)
            if (o && o->id() == id) o->SetActive(active);
    for (const auto& [id, open] : s.doors)
        for (const auto& d : doors)
            if (d && d->object().id() == id) SetOpenAtOnce(*d, open);
    if (auto* body = player.get()) {
        body->transform().SetPositionAndRotation(s.position, Engine::Math::Euler(0.f, s.yaw, 0.f));
        if (auto* rb = body->GetComponent<Engine::Rigidbody>()) rb->SetVelocity(Engine::Vec3(0.f));
    }
    if (auto* camera = playerCamera.get())
        camera->transform().SetLocalRotation(Engine::Math::Euler(s.pitch, 0.f, 0.f));
    if (auto* controller = playerController.get()) ControlSet::AdoptPitch(*controller, s.pitch);
    if (auto* light = flashlight.get()) light->SetEnabled(s.flashlightOn);
    reached = s.reached;
    for (size_t i = 0; i + 1 < s.reached.size(); ++i)
        if (auto* passed = FindCheckpoint(s.reached[i])) passed->RestorePassed();
    if (auto* current = FindCheckpoint(s.checkpoint)) current->RestoreReached();
    StartRoutine(StartSoundsAfterTheFirstStep());
}

Engine::Routine StorySave::StartSoundsAfterTheFirstStep() {
    // What the opening would have started, once the first physics step has told the weather
    // whether the player stands indoors.
    co_await Engine::NextFrame{};
    if (auto* ambient = Audio::AmbientSoundController::Instance()) ambient->StartAmbientSounds();
    if (auto* layered = Audio::LayeredSoundController::Instance()) layered->StartLayeredSounds();
}

void StorySave::Check(const StorySave& save, Engine::ComponentCheck& check) {
    for (size_t i = 0; i < save.doors.size(); ++i)
        if (save.doors[i] && !IsOpen(*save.doors[i]))
            check.Fail(fmt::format("doors[{}]", i),
                       "a DoorOpening, DoorOpeningInterior, Door or WindowOpening, not " +
                           std::string(save.doors[i]->ClassName()));
}

}  // namespace Brevmoor::Gameplay
