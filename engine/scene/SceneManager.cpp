#include "engine/scene/SceneManager.h"

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>
#include <utility>

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/core/Threads.h"
#include "engine/core/World.h"
#include "engine/files/AssetFolder.h"
#include "engine/files/BackgroundWorker.h"
#include "engine/files/FileLimits.h"
#include "engine/files/JsonText.h"
#include "engine/scene/SceneFile.h"

namespace Engine {

namespace {
// The World's slot: the scene manager made last for that World (tests nest a second one).
struct SceneManagerSlot {
    SceneManager* manager = nullptr;
};
constexpr float kParsedProgress = 0.1f;
constexpr float kReadyProgress = 0.9f;
const std::string kNoError;
}  // namespace

struct AsyncLoad::State {
    std::string name, path;
    int buildIndex = -1;
    enum class Phase { Reading, Building, Waiting, Done } phase = Phase::Reading;
    bool allow = true;
    bool failed = false;
    std::string error;
    float progress = 0.f;
    // Written by the worker, read on the main thread.
    std::mutex mutex;
    std::condition_variable parsedSignal;
    bool parsed = false;
    std::shared_ptr<SceneDocument> doc;
    std::string readError;
    // Main thread only.
    Scene* scene = nullptr;
    std::unique_ptr<SceneBuilder> builder;
};

float AsyncLoad::progress() const {
    return state_ ? state_->progress : 0.f;
}
bool AsyncLoad::isDone() const {
    return state_ && state_->phase == State::Phase::Done;
}
bool AsyncLoad::failed() const {
    return state_ && state_->failed;
}
const std::string& AsyncLoad::error() const {
    return state_ ? state_->error : kNoError;
}
bool AsyncLoad::allowActivation() const {
    return state_ && state_->allow;
}
void AsyncLoad::SetAllowActivation(bool allow) {
    if (state_) state_->allow = allow;
}
void AsyncLoad::WaitUntilParsed() const {
    if (!state_) return;
    if constexpr (!kHasThreads) BackgroundWorker::WaitUntilIdle();  // the parse runs here
    std::unique_lock lock(state_->mutex);
    if (state_->phase != State::Phase::Reading) return;
    state_->parsedSignal.wait(lock, [this] { return state_->parsed; });
}
const std::string& AsyncLoad::sceneName() const {
    return state_ ? state_->name : kNoError;
}

SceneManager::SceneManager(World& world) : world_(world) {
    hook_ = world_.AddStageHook(
        FrameStage::SceneLoad, [this] { OnSceneLoadStage(); }, StageOrder::kSceneLoad);
    SceneManagerSlot& slot = world_.Context<SceneManagerSlot>();
    previous_ = slot.manager;
    slot.manager = this;
}

SceneManager::~SceneManager() {
    world_.RemoveStageHook(hook_);
    if (auto* slot = world_.FindContext<SceneManagerSlot>(); slot && slot->manager == this)
        slot->manager = previous_;
}

SceneManager* SceneManager::For(const World& world) {
    auto* slot = world.FindContext<SceneManagerSlot>();
    return slot ? slot->manager : nullptr;
}

SceneManager* SceneManager::Current() {
    World* world = World::Current();
    return world ? For(*world) : nullptr;
}

bool SceneManager::LoadSceneList(const std::string& listPath) {
    std::string why;
    auto text = AssetFolder::ReadText(listPath, FileLimits::kSceneList, &why);
    if (!text) {
        Log::Error(fmt::format("[SceneManager] Cannot read the scene list: {}", why));
        return false;
    }
    nlohmann::json doc;
    if (!ParseJsonText(*text, doc, why)) {
        Log::Error(fmt::format("[SceneManager] {}: {}", listPath, why));
        return false;
    }
    if (!doc.is_array()) {
        Log::Error(fmt::format("[SceneManager] {}: expected an array of scene paths", listPath));
        return false;
    }
    std::vector<std::string> paths;
    bool ok = true;
    for (size_t i = 0; i < doc.size(); ++i) {
        if (!doc[i].is_string()) {
            Log::Error(fmt::format("[SceneManager] {}: [{}]: expected a scene path", listPath, i));
            ok = false;
            continue;
        }
        std::string p = doc[i].get<std::string>();
        if (!AssetFolder::Resolve(p, &why)) {
            Log::Error(fmt::format("[SceneManager] {}: [{}]: {}", listPath, i, why));
            ok = false;
            continue;
        }
        paths.push_back(std::move(p));
    }
    if (!ok) return false;
    list_ = std::move(paths);
    return true;
}

void SceneManager::SetSceneList(std::vector<std::string> paths) {
    list_ = std::move(paths);
}

int SceneManager::BuildIndexOf(std::string_view name) const {
    for (size_t i = 0; i < list_.size(); ++i)
        if (SceneNameFromPath(list_[i]) == name) return static_cast<int>(i);
    return -1;
}

// ------------------------------------------------------------------ static interface

namespace {
SceneManager* Need() {
    SceneManager* m = SceneManager::Current();
    if (!m) Log::Error("[SceneManager] No scene manager exists: scenes cannot be loaded");
    return m;
}
}  // namespace

bool SceneManager::LoadScene(std::string_view name) {
    auto* m = Need();
    return m && m->RequestLoad(name);
}
bool SceneManager::LoadScene(int buildIndex) {
    auto* m = Need();
    return m && m->RequestLoad(buildIndex);
}
AsyncLoad SceneManager::LoadSceneAsync(std::string_view name) {
    auto* m = Need();
    return m ? m->RequestLoadAsync(name) : FailedLoad(std::string(name), "No scene manager exists");
}
AsyncLoad SceneManager::LoadSceneAsync(int buildIndex) {
    auto* m = Need();
    return m ? m->RequestLoadAsync(buildIndex) : FailedLoad("", "No scene manager exists");
}
Scene& SceneManager::GetActiveScene() {
    return World::Current()->activeScene();
}
int SceneManager::ActiveSceneBuildIndex() {
    return GetActiveScene().buildIndex();
}
int SceneManager::sceneCount() {
    SceneManager* m = Current();
    return m ? static_cast<int>(m->list_.size()) : 0;
}
std::string SceneManager::GetScenePathByBuildIndex(int buildIndex) {
    SceneManager* m = Current();
    if (!m || buildIndex < 0 || buildIndex >= static_cast<int>(m->list_.size())) return "";
    return m->list_[buildIndex];
}
int SceneManager::GetBuildIndexByName(std::string_view name) {
    SceneManager* m = Current();
    return m ? m->BuildIndexOf(name) : -1;
}

// ------------------------------------------------------------------ requests

bool SceneManager::RequestLoad(std::string_view name) {
    int index = BuildIndexOf(name);
    if (index < 0) {
        Log::Error(fmt::format("[SceneManager] Scene '{}' is not in the scene list", name));
        return false;
    }
    requested_ = index;
    return true;
}

bool SceneManager::RequestLoad(int buildIndex) {
    if (buildIndex < 0 || buildIndex >= static_cast<int>(list_.size())) {
        Log::Error(fmt::format("[SceneManager] No scene at index {} of the scene list ({} entries)",
                               buildIndex, list_.size()));
        return false;
    }
    requested_ = buildIndex;
    return true;
}

AsyncLoad SceneManager::FailedLoad(std::string name, std::string error) {
    AsyncLoad load;
    load.state_ = std::make_shared<AsyncLoad::State>();
    load.state_->name = std::move(name);
    load.state_->failed = true;
    load.state_->error = std::move(error);
    load.state_->phase = AsyncLoad::State::Phase::Done;
    return load;
}

AsyncLoad SceneManager::RequestLoadAsync(std::string_view name) {
    int index = BuildIndexOf(name);
    if (index < 0) {
        std::string why = fmt::format("Scene '{}' is not in the scene list", name);
        Log::Error(fmt::format("[SceneManager] {}", why));
        return FailedLoad(std::string(name), why);
    }
    return RequestLoadAsync(index);
}

AsyncLoad SceneManager::RequestLoadAsync(int buildIndex) {
    if (buildIndex < 0 || buildIndex >= static_cast<int>(list_.size())) {
        std::string why = fmt::format("No scene at index {} of the scene list", buildIndex);
        Log::Error(fmt::format("[SceneManager] {}", why));
        return FailedLoad("", why);
    }
    auto state = std::make_shared<AsyncLoad::State>();
    state->buildIndex = buildIndex;
    state->path = list_[buildIndex];
    state->name = SceneNameFromPath(state->path);
    BackgroundWorker::Post([state] {
        std::string why;
        auto text = AssetFolder::ReadText(state->path, FileLimits::kScene, &why);
        std::shared_ptr<SceneDocument> doc;
        if (text) doc = ParseSceneText(*text, state->path);
        if (doc && doc->parsed() && doc->errors().empty()) PreloadSceneAssets(*doc);
        {
            std::lock_guard lock(state->mutex);
            state->doc = std::move(doc);
            state->readError = text ? "" : why;
            state->parsed = true;
        }
        state->parsedSignal.notify_all();
    });
    async_.push_back(state);
    AsyncLoad load;
    load.state_ = state;
    return load;
}

// ------------------------------------------------------------------ carrying out

namespace {
// A scene change frees megabytes (the old scene, the driver's buffers for it) in chunks that
// the allocator keeps for later: resident memory grew by some 20 MB over a quarter of an hour
// of play in a window while the memory in use stayed flat. Handing the free pages back keeps
// the game's footprint what it uses. A few milliseconds, behind the loading screen.
void ReturnFreedMemory() {
#ifdef __GLIBC__
    ::malloc_trim(0);
#endif
}
}  // namespace

bool SceneManager::LoadNow(std::string_view name) {
    int index = BuildIndexOf(name);
    if (index < 0) {
        Log::Error(fmt::format("[SceneManager] Scene '{}' is not in the scene list", name));
        return false;
    }
    return CarryOut(index);
}

bool SceneManager::LoadNow(int buildIndex) {
    if (buildIndex < 0 || buildIndex >= static_cast<int>(list_.size())) {
        Log::Error(fmt::format("[SceneManager] No scene at index {} of the scene list", buildIndex));
        return false;
    }
    return CarryOut(buildIndex);
}

bool SceneManager::CarryOut(int buildIndex) {
    const std::string& path = list_[buildIndex];
    std::string name = SceneNameFromPath(path);
    std::string why;
    auto text = AssetFolder::ReadText(path, FileLimits::kScene, &why);
    if (!text) {
        Log::Error(fmt::format("[SceneManager] Cannot load scene '{}': {}", name, why));
        return false;
    }
    auto result = BuildSceneFromText(world_, *text, path, name, buildIndex);
    if (!result.ok()) {
        for (auto& e : result.errors)
            Log::Error(e.ToString());
        Log::Error(fmt::format("[SceneManager] Scene '{}' not loaded: {} error(s) in {}", name,
                               result.errors.size(), path));
        return false;
    }
    Activate(*result.scene);
    return true;
}

void SceneManager::Activate(Scene& scene) {
    // Scenes still being built by background loads are not the old scenes.
    std::vector<Scene*> building;
    for (auto& s : async_)
        if (s->scene && s->scene != &scene) building.push_back(s->scene);
    for (Scene* s : world_.scenes())
        if (s != &scene && s != &world_.persistentScene() &&
            std::find(building.begin(), building.end(), s) == building.end())
            world_.UnloadScene(*s);
    world_.SetActiveScene(scene);
    world_.ActivateScene(scene);
    Log::Info(fmt::format("[SceneManager] Scene activated: {}", scene.name()));
    returnMemoryDue_ = true;
}

void SceneManager::AdvanceAsync() {
    using Phase = AsyncLoad::State::Phase;
    bool builtThisFrame = false;
    for (size_t i = 0; i < async_.size(); ++i) {
        auto& s = *async_[i];
        if (s.phase == Phase::Reading) {
            if (reproducible_ && !kHasThreads) BackgroundWorker::WaitUntilIdle();
            std::unique_lock lock(s.mutex);
            if (reproducible_) s.parsedSignal.wait(lock, [&s] { return s.parsed; });
            if (!s.parsed) continue;
            if (!s.doc) {
                s.failed = true;
                s.error = fmt::format("Cannot load scene '{}': {}", s.name, s.readError);
                Log::Error(fmt::format("[SceneManager] {}", s.error));
                s.phase = Phase::Done;
                continue;
            }
            s.scene = &world_.CreateScene(s.name, s.buildIndex, false);
            s.scene->SetPath(s.path);
            s.builder = std::make_unique<SceneBuilder>(world_, *s.scene, s.doc);
            s.phase = Phase::Building;
            s.progress = kParsedProgress;
        }
        // One load builds at a time, in request order; the slice budget is per frame.
        if (s.phase == Phase::Building && !builtThisFrame) {
            builtThisFrame = true;
            if (s.builder->Step(reproducible_ ? 1e30 : sliceBudget_, sliceClock_)) {
                if (!s.builder->errors().empty()) {
                    for (auto& e : s.builder->errors())
                        Log::Error(e.ToString());
                    s.error = fmt::format("Scene '{}' not loaded: {} error(s) in {}", s.name,
                                          s.builder->errors().size(), s.path);
                    Log::Error(fmt::format("[SceneManager] {}", s.error));
                    world_.UnloadScene(*s.scene);
                    s.scene = nullptr;
                    s.failed = true;
                    s.builder.reset();
                    s.phase = Phase::Done;
                    continue;
                }
                s.builder.reset();
                s.phase = Phase::Waiting;
                s.progress = kReadyProgress;
            } else {
                s.progress = kParsedProgress + (kReadyProgress - kParsedProgress) * s.builder->progress();
                if (s.progress > kReadyProgress) s.progress = kReadyProgress;
            }
        } else if (s.phase == Phase::Building) {
            continue;
        }
        // Activation gets a frame of its own: it runs every onCreated and onEnabled of the scene.
        if (s.phase == Phase::Waiting && builtThisFrame && !reproducible_) continue;
        if (s.phase == Phase::Waiting) {
            // Activation keeps request order: a closed gate holds the loads behind it.
            bool earlierPending = false;
            for (size_t k = 0; k < i; ++k)
                if (async_[k]->phase != Phase::Done) earlierPending = true;
            if (!s.allow || earlierPending) continue;
            Scene* scene = s.scene;
            s.scene = nullptr;
            s.phase = Phase::Done;
            s.progress = 1.f;
            Activate(*scene);
        }
    }
    std::erase_if(async_, [](const std::shared_ptr<AsyncLoad::State>& s) { return s->phase == Phase::Done; });
}

void SceneManager::OnSceneLoadStage() {
    if (std::exchange(returnMemoryDue_, false)) ReturnFreedMemory();
    // A request made while this stage runs (from an activation's hooks) waits for the next frame.
    int index = requested_;
    requested_ = -1;
    AdvanceAsync();
    if (index >= 0) CarryOut(index);
}

}  // namespace Engine
