#pragma once
// World: owns scenes, objects and components, and runs the frame (README.md, "The frame").
// One World is current at a time; handles, Time and searches read the current one.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"

namespace Engine {

class RoutineScheduler;
class AsyncScheduler;

enum class Include { ActiveOnly, Inactive };

/// Points of the frame where engine systems plug in, in frame order.
enum class FrameStage {
    Input,            // 1: platform events and scripted input become input state
    PhysicsStep,      // 2: once per fixed step, after every onPhysicsStep (step + trigger dispatch)
    PointerDispatch,  // 3: UI event system
    BeforeMainQueue,  // 5: after Routines, delayed calls and timers, before the main-thread queue
    SceneLoad,        // 6: background loads advance, requested loads are carried out
    Late,             // 7: UI layout, audio, rendering
};

class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    /// The current World (the last one constructed that is still alive, or the one made current).
    static World* Current();
    void MakeCurrent();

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
    HookId AddStageHook(FrameStage stage, std::function<void()> fn, int order = 0,
                        bool runWhilePaused = false);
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
    bool IsMainThread() const { return std::this_thread::get_id() == mainThread_; }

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

    struct ObjectSlot {
        std::unique_ptr<SceneObject> object;  // kept until frame end after Destroy
        uint32_t generation = 1;
        bool live = false;
    };
    struct ComponentSlot {
        Component* ptr = nullptr;
        uint32_t generation = 1;
    };
    struct StageHook {
        HookId id;
        FrameStage stage;
        int order;
        bool whilePaused;
        std::function<void()> fn;
    };
    struct DelayedCall {
        Handle owner;
        std::function<void()> call;
        double due;
        long long frame;
    };

    void RunStage(FrameStage stage);
    void RunFixedSteps();
    void RunFrameHooks();
    void RunDelayedCalls();
    void EndOfFrame();

    Handle RegisterComponent(Component& c);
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

    std::vector<std::unique_ptr<Scene>> sceneStore_;
    std::vector<Scene*> loadOrder_;
    Scene* active_ = nullptr;
    Scene* persistent_ = nullptr;

    std::vector<ObjectSlot> objectSlots_;
    std::vector<uint32_t> freeObjectSlots_;
    std::vector<ComponentSlot> componentSlots_;
    std::vector<uint32_t> freeComponentSlots_;
    std::vector<uint32_t> graveyard_;  // slots of destroyed objects, freed at frame end
    std::vector<Component*> componentGraveyard_;

    std::vector<Component*> activeComponents_;  // enabled and active, in the order they became so
    size_t activeHoles_ = 0;
    std::vector<Handle> pendingFirstFrame_;

    std::vector<StageHook> hooks_;
    HookId nextHookId_ = 1;
    std::vector<DelayedCall> delayed_;

    std::unique_ptr<RoutineScheduler> routines_;
    std::unique_ptr<AsyncScheduler> async_;

    double time_ = 0.0;
    double unscaledTime_ = 0.0;
    float deltaTime_ = 0.f;
    float unscaledDeltaTime_ = 0.f;
    float fixedDeltaTime_ = 0.02f;
    float timeScale_ = 1.f;
    double fixedAccumulator_ = 0.0;
    long long frameCount_ = 0;
    bool inFixedStep_ = false;
    bool paused_ = false;
    bool quitRequested_ = false;
    std::thread::id mainThread_;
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
