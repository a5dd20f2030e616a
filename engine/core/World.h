#pragma once
// World: owns scenes, objects and components, the engine systems' per-World state (one typed
// slot per system), and runs the frame (README.md, "The frame"). One World is current at a time;
// handles, Time and searches read the current one.
#include <concepts>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/FrameStage.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/SlotMap.h"

namespace Engine {

class RoutineScheduler;
class AsyncScheduler;
class MainThreadQueue;

enum class Include { ActiveOnly, Inactive };

namespace detail {
uint32_t NextContextTypeId();
template <class T>
uint32_t ContextTypeId() {
    static const uint32_t id = NextContextTypeId();
    return id;
}
}  // namespace detail

class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    /// The current World (the last one constructed that is still alive, or the one made current).
    static World* Current();
    void MakeCurrent();
    /// This World's identity, carried by every handle it gives out; never reused.
    uint32_t id() const { return id_; }

    // --- Systems: one slot per type, made on first use (from `T(World&)` or `T()`), destroyed
    // with the World after its objects, in the reverse order of their making.
    template <class T>
    T& Context() {
        if (T* t = FindContext<T>()) return *t;
        return EmplaceContext<T>();
    }
    template <class T>
    T* FindContext() const {
        uint32_t id = detail::ContextTypeId<T>();
        return id < contexts_.size() && contexts_[id] ? static_cast<T*>(contexts_[id]->get()) : nullptr;
    }
    template <class T, class... Args>
    T& EmplaceContext(Args&&... args) {
        uint32_t id = detail::ContextTypeId<T>();
        EraseContextSlot(id);
        std::unique_ptr<ContextBox<T>> box;
        if constexpr (sizeof...(Args) == 0 && std::is_constructible_v<T, World&>)
            box = std::make_unique<ContextBox<T>>(*this);
        else
            box = std::make_unique<ContextBox<T>>(std::forward<Args>(args)...);
        T& out = box->value;
        PlaceContext(id, std::move(box));
        return out;
    }
    template <class T>
    void EraseContext() {
        EraseContextSlot(detail::ContextTypeId<T>());
    }
    /// Makes a system with every World from now on (a folder's Register function, at start).
    static bool AddSystemMaker(std::function<void(World&)> make);
    /// The queue other threads post to; drained on this World's main thread (step 6).
    const std::shared_ptr<MainThreadQueue>& mainThreadQueue() const { return queue_; }

    // --- Frame ---
    /// One frame with this frame time in seconds (clamped to 1/3 s, then scaled).
    void Step(float frameTime);
    void StepFrames(int frames, float frameTime = 1.f / 60.f);
    /// Steps until `seconds` of game time have passed.
    void StepSeconds(double seconds, float frameTime = 1.f / 60.f);
    /// While paused, only stage hooks registered with runWhilePaused run; time stands still.
    void SetPaused(bool paused) { paused_ = paused; }
    bool paused() const { return paused_; }
    /// Set by any code that wants the app to end after this frame (e.g. an input script's quit).
    void RequestQuit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }

    using HookId = int;
    /// A hook of `stage` at `order` (StageOrder's constants; ties run in the order added). A hook
    /// added while a stage runs joins once that stage's pass is over: it runs from the next pass
    /// of its stage, and never makes another hook run twice or be skipped.
    HookId AddStageHook(FrameStage stage, std::function<void()> fn, int order, bool runWhilePaused = false);
    /// Takes effect at once: a removed hook does not run, even later in the current pass.
    void RemoveStageHook(HookId id);

    // --- Time ---
    double time() const { return time_; }
    double unscaledTime() const { return unscaledTime_; }
    float deltaTime() const { return inFixedStep_ ? fixedDeltaTime_ : deltaTime_; }
    float unscaledDeltaTime() const { return unscaledDeltaTime_; }
    float fixedDeltaTime() const { return fixedDeltaTime_; }
    float timeScale() const { return timeScale_; }
    void SetTimeScale(float s) { timeScale_ = s < 0.f ? 0.f : s; }
    long long frameCount() const { return frameCount_; }
    /// Whether the calling thread is the one that made this World.
    bool IsMainThread() const;

    // --- Scenes ---
    Scene& activeScene() const { return *active_; }
    Scene& persistentScene() const { return *persistent_; }
    /// A new empty scene; it is live (its objects get hooks at once) unless `live` is false.
    Scene& CreateScene(std::string name, int buildIndex, bool live = true);
    void SetActiveScene(Scene& scene);
    /// Makes a scene built while not live take part: onCreated and onEnabled of its active
    /// objects in hierarchy order (object by object, each component's onCreated then onEnabled).
    /// Scene activation listeners run first, once the scene is live and before any of its hooks.
    void ActivateScene(Scene& scene);
    /// Process-wide: a game rule that must see a scene before its components do (a full reset
    /// placed anywhere in a scene acts before that scene's singletons meet the old ones).
    static void AddSceneActivationListener(std::function<void(Scene&)> listener);
    /// Destroys every object of the scene and forgets the scene at the end of the frame.
    void UnloadScene(Scene& scene);
    /// Loaded scenes in load order (the persistent scene included, unloaded ones excluded).
    std::vector<Scene*> scenes() const;
    Scene* FindScene(std::string_view name) const;

    // --- Objects ---
    /// A new root object in the active scene, or a child of `parent` in the parent's scene.
    SceneObject& CreateObject(std::string name, Transform* parent = nullptr);
    SceneObject& CreateObjectIn(Scene& scene, std::string name);
    /// Takes effect at once for every presence test; hooks run now, memory goes at frame end.
    void Destroy(SceneObject& object);
    void Destroy(Component& component);
    /// Moves the object's root to the persistent scene.
    void MakePersistent(SceneObject& object);

    // --- Search: the active scene, other loaded scenes in load order, then the persistent scene;
    // inside a scene depth-first in hierarchy order.
    template <class T>
    T* FindFirst(Include include = Include::ActiveOnly) const {
        T* found = nullptr;
        VisitObjects(include, [&](SceneObject& o) {
            found = o.GetComponent<T>();
            return found == nullptr;
        });
        return found;
    }
    template <class T>
    std::vector<T*> FindAll(Include include = Include::ActiveOnly) const {
        std::vector<T*> out;
        VisitObjects(include, [&](SceneObject& o) {
            for (T* t : o.GetComponents<T>())
                out.push_back(t);
            return true;
        });
        return out;
    }
    Component* FindFirstByName(std::string_view className, Include include = Include::ActiveOnly) const;
    std::vector<Component*> FindAllByName(std::string_view className,
                                          Include include = Include::ActiveOnly) const;
    /// The first object with this name (active only unless asked).
    SceneObject* FindObject(std::string_view name, Include include = Include::ActiveOnly) const;
    /// An object by scene-file id or by "/Root/Child" path.
    SceneObject* FindByIdOrPath(std::string_view idOrPath) const;
    /// Visits live objects in search order until `fn` returns false.
    void VisitObjects(Include include, const std::function<bool(SceneObject&)>& fn) const;

    // --- Change counters: a system that keeps what it worked out from the objects compares these
    // with the values it saw then, and at rest does nothing.
    /// Counts changes to the hierarchy: objects made, destroyed, re-parented, shown or hidden,
    /// moved between scenes; components added, destroyed, enabled or disabled; scenes activated.
    uint64_t hierarchyVersion() const { return hierarchyVersion_; }
    /// Counts changes to the local pose of watched transforms (Transform::SetWatched) and calls
    /// of NoteWatchedChange (a system's own settings that its watchers read).
    uint64_t watchedVersion() const { return watchedVersion_; }
    void NoteWatchedChange() { ++watchedVersion_; }

    RoutineScheduler& routines() { return *routines_; }
    AsyncScheduler& async() { return *async_; }

    /// Runs due delayed calls (Component::Invoke); part of the frame, exposed for the scheduler.
    void AddDelayedCall(Component& owner, std::function<void()> call, float seconds);
    void CancelDelayedCalls(Component& owner);

    // Handle resolution (used by ObjectRef / ComponentRef).
    SceneObject* Resolve(Handle h) const;
    Component* ResolveComponent(Handle h) const;

private:
    friend class SceneObject;
    friend class Component;
    friend class Transform;

    struct ContextBase {
        virtual ~ContextBase() = default;
        virtual void* get() = 0;
    };
    template <class T>
    struct ContextBox final : ContextBase {
        template <class... Args>
        explicit ContextBox(Args&&... args) : value(std::forward<Args>(args)...) {}
        void* get() override { return &value; }
        T value;
    };
    void PlaceContext(uint32_t id, std::unique_ptr<ContextBase> box);
    void EraseContextSlot(uint32_t id);
    void DestroyContexts();

    struct StageHook {
        HookId id;
        FrameStage stage;
        int order;
        bool whilePaused;
        bool removed = false;  // removed while a stage ran: goes once no stage runs
        std::function<void()> fn;
    };
    // Enabled and active components whose class has the hook, in the order they became so; a
    // component leaving leaves a hole, closed at the end of the frame.
    struct HookList {
        std::vector<Component*> items;
        size_t holes = 0;
        void Add(Component* c, int& index);
        void Remove(int& index);
        void Compact(int Component::*index);
    };
    struct DelayedCall {
        Handle owner;
        std::function<void()> call;
        double due;
        long long frame;
    };

    void InsertHook(StageHook hook);
    void EraseRemovedHooks();
    void IndexStages();
    void RunStage(FrameStage stage);
    void RunFixedSteps();
    void RunDueFirstFrames();
    void RunFrameHooks();
    void RunDelayedCalls();
    void EndOfFrame();

    Handle RegisterComponent(Component& c);
    Handle MakeHandle(SlotId id) const { return {id.index, id.generation, id_}; }
    static SlotId SlotOf(Handle h) { return {h.index, h.generation}; }
    void MoveToScene(SceneObject& o, Scene& scene);
    /// Runs the hooks for a subtree whose activity may have changed (SetActive, SetParent).
    void HierarchyActivityChanged(SceneObject& root, bool wasActive);
    void AttachComponent(SceneObject& o, Component& c);
    void ActivateSubtree(SceneObject& root);
    void DeactivateSubtree(SceneObject& root);
    void EnableComponent(Component& c);
    void DisableComponent(Component& c);
    void CreateAndEnable(SceneObject& o);
    void DestroyComponentNow(Component& c);
    bool SceneIsLive(const SceneObject& o) const;
    void NoteHierarchyChange() { ++hierarchyVersion_; }

    std::vector<std::unique_ptr<Scene>> sceneStore_;
    std::vector<Scene*> loadOrder_;
    Scene* active_ = nullptr;
    Scene* persistent_ = nullptr;

    uint32_t id_;
    SlotMap<std::unique_ptr<SceneObject>> objects_;  // a destroyed object stays until frame end
    SlotMap<Component*> components_;
    std::vector<uint32_t> graveyard_;  // slots of destroyed objects, freed at frame end
    std::vector<Component*> componentGraveyard_;

    HookList frameList_;  // onFrame
    HookList stepList_;   // onPhysicsStep
    std::vector<Handle> pendingFirstFrame_;

    std::vector<StageHook> hooks_;  // by stage, then order, then the order added
    static constexpr int kStages = static_cast<int>(FrameStage::Late) + 1;
    size_t stageBegin_[kStages + 1] = {};  // hooks_[stageBegin_[s], stageBegin_[s + 1]) are stage s's
    bool hooksRemoved_ = false;
    std::vector<StageHook> addedWhileRunning_;
    int runningStages_ = 0;
    HookId nextHookId_ = 1;
    std::vector<DelayedCall> delayed_;

    std::unique_ptr<RoutineScheduler> routines_;
    std::unique_ptr<AsyncScheduler> async_;
    std::shared_ptr<MainThreadQueue> queue_;
    std::vector<std::unique_ptr<ContextBase>> contexts_;  // by context type id
    std::vector<uint32_t> contextOrder_;                  // type ids in the order they were made

    double time_ = 0.0;
    double unscaledTime_ = 0.0;
    float deltaTime_ = 0.f;
    float unscaledDeltaTime_ = 0.f;
    float fixedDeltaTime_ = 0.02f;
    float timeScale_ = 1.f;
    double fixedAccumulator_ = 0.0;
    long long frameCount_ = 0;
    uint64_t hierarchyVersion_ = 0;
    uint64_t watchedVersion_ = 0;
    bool inFixedStep_ = false;
    bool paused_ = false;
    bool quitRequested_ = false;
    struct MainThread;  // its id (World.cpp: <thread> stays out of this header)
    std::unique_ptr<const MainThread> mainThread_;
    World* previous_ = nullptr;
};

// Free-function shorthands on the current World.
template <class T>
T* FindFirst(Include include = Include::ActiveOnly) {
    return World::Current()->FindFirst<T>(include);
}
template <class T>
std::vector<T*> FindAll(Include include = Include::ActiveOnly) {
    return World::Current()->FindAll<T>(include);
}
inline void Destroy(SceneObject& o) {
    o.world().Destroy(o);
}
inline void Destroy(Component& c) {
    c.world().Destroy(c);
}
inline void MakePersistent(SceneObject& o) {
    o.world().MakePersistent(o);
}

}  // namespace Engine
