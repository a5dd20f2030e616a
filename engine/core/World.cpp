#include "engine/core/World.h"

#include <algorithm>
#include <atomic>
#include <thread>

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/core/Reflect.h"
#include "engine/core/async/AsyncScheduler.h"
#include "engine/core/async/MainThreadQueue.h"
#include "engine/core/async/RoutineScheduler.h"

namespace Engine {

namespace {
std::atomic<World*> gCurrent{nullptr};
std::atomic<uint32_t> gNextWorldId{1};
// Caps what one frame adds to the clocks: a 1 s stall counts as 0.333 s, which at time scale 1 and
// a 0.02 s fixed step means about 16 physics steps instead of 50.
constexpr float kMaxFrameTime = 1.f / 3.f;
constexpr double kTimeEpsilon = 1e-6;

std::vector<std::function<void(World&)>>& SystemMakers() {
    static std::vector<std::function<void(World&)>> makers;
    return makers;
}
}  // namespace

namespace detail {
uint32_t NextContextTypeId() {
    static std::atomic<uint32_t> next{0};
    return next++;
}

SceneObject* ResolveObject(Handle h) {
    World* w = World::Current();
    return w ? w->Resolve(h) : nullptr;
}
Component* ResolveComponent(Handle h) {
    World* w = World::Current();
    return w ? w->ResolveComponent(h) : nullptr;
}
Handle HandleOf(const SceneObject* o) {
    return o->handle();
}
Handle HandleOf(const Component* c) {
    return c->handle();
}
}  // namespace detail

struct World::MainThread {
    std::thread::id id = std::this_thread::get_id();
};

World::World()
    : id_(gNextWorldId++),
      routines_(std::make_unique<RoutineScheduler>(id_)),
      async_(std::make_unique<AsyncScheduler>()),
      queue_(std::make_shared<MainThreadQueue>()),
      mainThread_(std::make_unique<const MainThread>()) {
    previous_ = gCurrent.exchange(this);
    persistent_ = &CreateScene("Persistent", -1);
    active_ = &CreateScene("Untitled", -1);
    for (auto& make : SystemMakers())
        make(*this);
}

// Order matters: hooks run first through Destroy, then Routines and async work stop, then object
// memory goes, and contexts last, so component destructors run while the systems still exist. The
// previous World is put back only if this one is still current.
World::~World() {
    World* self = this;
    if (gCurrent.load() != this) gCurrent.store(this);  // hooks during teardown read this World
    // Work posted from other threads is dropped from here on, never run.
    queue_->Close();
    // Destroy everything through the normal path so hooks see a consistent world.
    for (Scene* s : scenes())
        for (SceneObject* o : s->roots())
            Destroy(*o);
    routines_->Shutdown();
    async_->Shutdown();
    objects_.Clear();
    DestroyContexts();
    gCurrent.compare_exchange_strong(self, previous_);
}

bool World::IsMainThread() const {
    return std::this_thread::get_id() == mainThread_->id;
}

bool World::AddSystemMaker(std::function<void(World&)> make) {
    SystemMakers().push_back(std::move(make));
    return true;
}

void World::PlaceContext(uint32_t id, std::unique_ptr<ContextBase> box) {
    if (id >= contexts_.size()) contexts_.resize(id + 1);
    contexts_[id] = std::move(box);
    contextOrder_.push_back(id);
}

void World::EraseContextSlot(uint32_t id) {
    if (id >= contexts_.size() || !contexts_[id]) return;
    std::erase(contextOrder_, id);
    auto dying = std::move(contexts_[id]);  // the slot reads empty while its system goes
}

// Last placed goes first, so a system can still use those placed before it. back() is reread each
// time because a dying system may erase others.
void World::DestroyContexts() {
    while (!contextOrder_.empty())
        EraseContextSlot(contextOrder_.back());
}

World* World::Current() {
    return gCurrent.load();
}
void World::MakeCurrent() {
    gCurrent.store(this);
}

// ---------------------------------------------------------------- frame

void World::Step(float frameTime) {
    MakeCurrent();
    if (frameTime < 0.f) frameTime = 0.f;
    RunStage(FrameStage::Input);
    if (!paused_) {
        unscaledDeltaTime_ = std::min(frameTime, kMaxFrameTime);
        deltaTime_ = unscaledDeltaTime_ * timeScale_;
        unscaledTime_ += unscaledDeltaTime_;
        time_ += deltaTime_;
        ++frameCount_;
        // A component's first frame precedes its first physics step and any trigger hook.
        RunDueFirstFrames();
        RunFixedSteps();
        RunStage(FrameStage::PointerDispatch);
        RunFrameHooks();
        routines_->Update(frameCount_, time_);
        RunDelayedCalls();
        async_->Update(frameCount_, time_);
    } else {
        // While paused the unscaled clock still runs, but time_ and frameCount_ stand still. Stage
        // hooks added with runWhilePaused and the main-thread queue go on running.
        unscaledDeltaTime_ = std::min(frameTime, kMaxFrameTime);
        deltaTime_ = 0.f;
        unscaledTime_ += unscaledDeltaTime_;
    }
    RunStage(FrameStage::BeforeMainQueue);
    queue_->Drain();
    RunStage(FrameStage::SceneLoad);
    RunStage(FrameStage::Late);
    EndOfFrame();
}

void World::StepFrames(int frames, float frameTime) {
    for (int i = 0; i < frames; ++i)
        Step(frameTime);
}

// Counts game time, so the time scale changes the number of frames. At scale 1, 0.1 s in steps of
// 0.02f takes 5 frames: the float sum ends just below 0.1 and the epsilon avoids a sixth.
void World::StepSeconds(double seconds, float frameTime) {
    double end = time_ + seconds;
    while (time_ + kTimeEpsilon < end)
        Step(frameTime);
}

World::HookId World::AddStageHook(FrameStage stage, std::function<void()> fn, int order,
                                  bool runWhilePaused) {
    HookId id = nextHookId_++;
    StageHook hook{id, stage, order, runWhilePaused, false, std::move(fn)};
    if (runningStages_ > 0)
        addedWhileRunning_.push_back(std::move(hook));  // the running pass walks hooks_ by index
    else
        InsertHook(std::move(hook));
    return id;
}

void World::InsertHook(StageHook hook) {
    auto at =
        std::upper_bound(hooks_.begin(), hooks_.end(), hook, [](const StageHook& a, const StageHook& b) {
            return a.stage != b.stage ? a.stage < b.stage : a.order < b.order;
        });
    hooks_.insert(at, std::move(hook));
    IndexStages();
}

void World::IndexStages() {
    size_t i = 0;
    for (int s = 0; s <= kStages; ++s) {
        while (i < hooks_.size() && static_cast<int>(hooks_[i].stage) < s)
            ++i;
        stageBegin_[s] = i;
    }
}

void World::RemoveStageHook(HookId id) {
    std::erase_if(addedWhileRunning_, [id](const StageHook& h) { return h.id == id; });
    for (auto& h : hooks_)
        if (h.id == id) h.removed = true;
    // A running pass walks hooks_ (and may be inside this very hook): it goes after the pass.
    hooksRemoved_ = true;
    if (runningStages_ == 0) EraseRemovedHooks();
}

void World::EraseRemovedHooks() {
    hooksRemoved_ = false;
    std::erase_if(hooks_, [](const StageHook& h) { return h.removed; });
    IndexStages();
}

void World::RunStage(FrameStage stage) {
    ++runningStages_;
    const int s = static_cast<int>(stage);
    // hooks_ holds still while stages run: added hooks wait, removed ones are only marked.
    for (size_t i = stageBegin_[s], end = stageBegin_[s + 1]; i < end; ++i) {
        const StageHook& h = hooks_[i];
        if (h.removed || !h.fn || (paused_ && !h.whilePaused)) continue;
        h.fn();
    }
    if (--runningStages_ == 0) {
        if (hooksRemoved_) EraseRemovedHooks();
        if (!addedWhileRunning_.empty()) {
            auto added = std::move(addedWhileRunning_);
            addedWhileRunning_.clear();
            for (auto& h : added)
                InsertHook(std::move(h));
        }
    }
}

void World::RunFixedSteps() {
    fixedAccumulator_ += deltaTime_;
    while (fixedAccumulator_ + kTimeEpsilon >= fixedDeltaTime_) {
        fixedAccumulator_ -= fixedDeltaTime_;
        inFixedStep_ = true;
        const std::vector<Component*>& list = stepList_.items;
        for (size_t i = 0, n = list.size(); i < n; ++i)
            if (Component* c = list[i]; c && c->started_) c->onPhysicsStep();
        RunStage(FrameStage::PhysicsStep);
        inFixedStep_ = false;
    }
    if (fixedAccumulator_ < 0) fixedAccumulator_ = 0;
}

void World::HookList::Add(Component* c, int& index) {
    index = static_cast<int>(items.size());
    items.push_back(c);
}

void World::HookList::Remove(int& index) {
    if (index < 0) return;
    items[static_cast<size_t>(index)] = nullptr;
    index = -1;
    ++holes;
}

void World::HookList::Compact(int Component::*index) {
    if (holes == 0) return;
    size_t k = 0;
    for (Component* c : items)
        if (c) {
            c->*index = static_cast<int>(k);
            items[k++] = c;
        }
    items.resize(k);
    holes = 0;
}

// Takes the list away first, so components enabled by onFirstFrame queue for the next call. A
// disabled component is dropped here and queued again by EnableComponent; one queued twice is
// stopped by started_.
void World::RunDueFirstFrames() {
    auto pending = std::move(pendingFirstFrame_);
    pendingFirstFrame_.clear();
    for (Handle h : pending) {
        Component* c = ResolveComponent(h);
        if (!c || c->started_ || !c->activeAndEnabled_) continue;
        c->started_ = true;
        c->onFirstFrame();
    }
}

void World::RunFrameHooks() {
    // Components enabled since the frame began (by a physics step, a trigger, a pointer event).
    RunDueFirstFrames();
    const std::vector<Component*>& list = frameList_.items;
    for (size_t i = 0, n = list.size(); i < n; ++i)
        if (Component* c = list[i]; c && c->started_) c->onFrame();
}

// The frame number is stored too, so a 0-second call made in frame 10's onFrame waits for frame
// 11.
void World::AddDelayedCall(Component& owner, std::function<void()> call, float seconds) {
    delayed_.push_back({owner.handle_, std::move(call), time_ + seconds, frameCount_});
}

void World::CancelDelayedCalls(Component& owner) {
    for (auto& d : delayed_)
        if (d.owner == owner.handle_) d.call = nullptr;
}

void World::RunDelayedCalls() {
    if (delayed_.empty()) return;
    std::vector<DelayedCall> due;
    size_t keep = 0;
    for (size_t i = 0; i < delayed_.size(); ++i) {
        auto& d = delayed_[i];
        if (!d.call) continue;
        if (d.frame < frameCount_ && time_ + kTimeEpsilon >= d.due)
            due.push_back(std::move(d));
        else if (keep++ != i)
            delayed_[keep - 1] = std::move(d);  // never onto itself: libc++ empties a self-moved function
    }
    delayed_.resize(keep);
    for (auto& d : due)
        if (ResolveComponent(d.owner) && d.call) d.call();
}

void World::EndOfFrame() {
    // Free what was destroyed this frame.
    if (!componentGraveyard_.empty()) {
        auto dead = std::move(componentGraveyard_);
        componentGraveyard_.clear();
        for (Component* c : dead) {
            auto& list = c->object_->components_;
            auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == c; });
            std::unique_ptr<Component> owned;
            if (it != list.end()) {
                owned = std::move(*it);
                list.erase(it);
            }
            components_.Free(c->handle_.index);
        }
    }
    if (!graveyard_.empty()) {
        NoteHierarchyChange();
        auto dead = std::move(graveyard_);
        graveyard_.clear();
        // Unlink every dead object first, then free them all. Each list that held one loses all
        // of its dead in one pass (a destroyed object still linked is one of this frame's).
        std::vector<std::vector<SceneObject*>*> lists;
        for (uint32_t index : dead) {
            SceneObject* o = objects_.At(index).get();
            SceneObject* parent = o->transform_.parent_;
            std::vector<SceneObject*>* list = nullptr;
            if (!parent)
                list = &o->scene_->roots_;
            else if (!parent->destroyed_)
                list = &parent->transform_.children_;
            if (list && (lists.empty() || lists.back() != list)) lists.push_back(list);
        }
        std::sort(lists.begin(), lists.end());
        lists.erase(std::unique(lists.begin(), lists.end()), lists.end());
        for (auto* list : lists)
            std::erase_if(*list, [](const SceneObject* o) { return o->destroyed_; });
        std::vector<std::unique_ptr<SceneObject>> freed;
        for (uint32_t index : dead) {
            for (auto& c : objects_.At(index)->components_)
                components_.Free(c->handle_.index);
            freed.push_back(objects_.Free(index));
        }
        freed.clear();
    }
    frameList_.Compact(&Component::frameIndex_);
    stepList_.Compact(&Component::stepIndex_);
    // Scenes unloaded this frame, once they hold no objects.
    std::erase_if(loadOrder_, [](Scene* s) { return s->unloaded_; });
    std::erase_if(sceneStore_, [this](const std::unique_ptr<Scene>& s) {
        return s->unloaded_ && s->roots_.empty() && s.get() != active_ && s.get() != persistent_;
    });
}

// ---------------------------------------------------------------- scenes

Scene& World::CreateScene(std::string name, int buildIndex, bool live) {
    sceneStore_.push_back(std::make_unique<Scene>(std::move(name), buildIndex));
    Scene& s = *sceneStore_.back();
    s.live_ = live;
    loadOrder_.push_back(&s);
    return s;
}

void World::SetActiveScene(Scene& scene) {
    if (active_ != &scene) NoteHierarchyChange();
    active_ = &scene;
}

namespace {
std::vector<std::function<void(Scene&)>>& SceneActivationListeners() {
    static std::vector<std::function<void(Scene&)>> listeners;
    return listeners;
}
}  // namespace

void World::AddSceneActivationListener(std::function<void(Scene&)> listener) {
    SceneActivationListeners().push_back(std::move(listener));
}

void World::ActivateScene(Scene& scene) {
    if (scene.live_) return;
    scene.live_ = true;
    NoteHierarchyChange();
    for (auto& listener : SceneActivationListeners())
        listener(scene);
    auto roots = scene.roots_;
    for (SceneObject* r : roots)
        if (!r->destroyed_ && r->activeInHierarchy()) ActivateSubtree(*r);
}

void World::UnloadScene(Scene& scene) {
    if (&scene == persistent_) return;
    NoteHierarchyChange();
    for (SceneObject* o : scene.roots())
        Destroy(*o);
    scene.unloaded_ = true;
    scene.live_ = false;
}

std::vector<Scene*> World::scenes() const {
    std::vector<Scene*> out;
    for (Scene* s : loadOrder_)
        if (!s->unloaded_) out.push_back(s);
    return out;
}

Scene* World::FindScene(std::string_view name) const {
    for (Scene* s : loadOrder_)
        if (!s->unloaded_ && s->name_ == name) return s;
    return nullptr;
}

// ---------------------------------------------------------------- objects

SceneObject& World::CreateObject(std::string name, Transform* parent) {
    Scene& scene = parent ? parent->object().scene() : *active_;
    SceneObject& o = CreateObjectIn(scene, std::move(name));
    if (parent) {
        NoteHierarchyChange();
        scene.roots_.pop_back();  // CreateObjectIn put it last among the roots
        o.transform_.parent_ = &parent->object();
        parent->children_.push_back(&o);
    }
    return o;
}

SceneObject& World::CreateObjectIn(Scene& scene, std::string name) {
    std::unique_ptr<SceneObject> object(new SceneObject(*this, scene, std::move(name)));
    SceneObject& o = *object;
    o.handle_ = MakeHandle(objects_.Insert(std::move(object)));
    NoteHierarchyChange();
    scene.roots_.push_back(&o);
    return o;
}

SceneObject* World::Resolve(Handle h) const {
    if (h.world != id_) return nullptr;
    auto* slot = objects_.Find(SlotOf(h));
    return slot ? slot->get() : nullptr;
}

Component* World::ResolveComponent(Handle h) const {
    if (h.world != id_) return nullptr;
    auto* slot = components_.Find(SlotOf(h));
    return slot ? *slot : nullptr;
}

Handle World::RegisterComponent(Component& c) {
    return MakeHandle(components_.Insert(&c));
}

void World::AttachComponent(SceneObject& o, Component& c) {
    NoteHierarchyChange();
    c.object_ = &o;
    c.handle_ = RegisterComponent(c);
    if (!c.class_) c.class_ = Registry::FindByType(typeid(c));
    if (o.activeInHierarchy()) {
        c.created_ = true;
        c.onCreated();
        if (c.enabled_ && !c.destroyed_ && o.activeInHierarchy()) EnableComponent(c);
    }
}

bool World::SceneIsLive(const SceneObject& o) const {
    return o.scene_->live_;
}

void World::EnableComponent(Component& c) {
    if (c.activeAndEnabled_ || c.destroyed_) return;
    NoteHierarchyChange();
    c.activeAndEnabled_ = true;
    // A class without a hook of its own is not called for it (unregistered classes always are).
    if (!c.class_ || c.class_->runsOnFrame) frameList_.Add(&c, c.frameIndex_);
    if (!c.class_ || c.class_->runsOnPhysicsStep) stepList_.Add(&c, c.stepIndex_);
    if (!c.started_) pendingFirstFrame_.push_back(c.handle_);
    c.onEnabled();
}

void World::DisableComponent(Component& c) {
    if (!c.activeAndEnabled_) {
        c.StopAllRoutines();  // Routines started in onCreated, before onEnabled
        return;
    }
    NoteHierarchyChange();
    c.activeAndEnabled_ = false;
    frameList_.Remove(c.frameIndex_);
    stepList_.Remove(c.stepIndex_);
    c.StopAllRoutines();
    c.onDisabled();
}

// Each component gets onCreated and onEnabled before the next one gets onCreated. created_
// survives deactivation, so later activations run onEnabled alone; a component with enabled_ false
// still gets onCreated.
void World::CreateAndEnable(SceneObject& o) {
    // Index-based: a hook may add components to this object.
    for (size_t i = 0; i < o.components_.size(); ++i) {
        Component& c = *o.components_[i];
        if (c.destroyed_ || !o.activeInHierarchy()) continue;
        if (!c.created_) {
            c.created_ = true;
            c.onCreated();
        }
        if (c.enabled_ && !c.destroyed_ && o.activeInHierarchy()) EnableComponent(c);
    }
}

void World::ActivateSubtree(SceneObject& root) {
    if (root.destroyed_ || !root.activeInHierarchy()) return;
    CreateAndEnable(root);
    // A copy, since hooks may re-parent children; the parent test skips those that moved away.
    auto children = root.transform_.children_;
    for (SceneObject* child : children)
        if (!child->destroyed_ && child->transform_.parent_ == &root) ActivateSubtree(*child);
}

void World::DeactivateSubtree(SceneObject& root) {
    for (size_t i = 0; i < root.components_.size(); ++i)
        DisableComponent(*root.components_[i]);
    auto children = root.transform_.children_;
    for (SceneObject* child : children)
        if (!child->destroyed_ && child->activeSelf_ && child->transform_.parent_ == &root)
            DeactivateSubtree(*child);
}

// wasActive must be taken before the change. Equal values mean no effective change, as when a
// child is switched on under an inactive parent.
void World::HierarchyActivityChanged(SceneObject& root, bool wasActive) {
    bool now = root.activeInHierarchy();
    if (now == wasActive) return;
    if (now)
        ActivateSubtree(root);
    else
        DeactivateSubtree(root);
}

void World::MoveToScene(SceneObject& o, Scene& scene) {
    NoteHierarchyChange();
    o.scene_ = &scene;
    for (SceneObject* c : o.transform_.children_)
        MoveToScene(*c, scene);
}

void World::MakePersistent(SceneObject& object) {
    SceneObject* root = &object;
    while (root->transform_.parent_)
        root = root->transform_.parent_;
    if (root->scene_ == persistent_ || root->destroyed_) return;
    if (root != &object)
        Log::Warning(
            fmt::format("[World] MakePersistent: '{}' is not a root object; its root '{}' and everything "
                        "under it become persistent",
                        Log::Excerpt(object.name()), Log::Excerpt(root->name())));
    bool was = root->activeInHierarchy();
    std::erase(root->scene_->roots_, root);
    MoveToScene(*root, *persistent_);
    persistent_->roots_.push_back(root);
    HierarchyActivityChanged(*root, was);
}

void World::Destroy(SceneObject& object) {
    if (object.destroyed_) return;
    NoteHierarchyChange();
    // Presence tests fail from now on: every object and component below reads as gone.
    std::vector<SceneObject*> subtree;
    auto collect = [&subtree](auto& self, SceneObject& o) -> void {  // depth first, parents first
        if (o.destroyed_) return;
        subtree.push_back(&o);
        for (SceneObject* c : o.transform_.children_)
            self(self, *c);
    };
    collect(collect, object);
    for (SceneObject* o : subtree) {
        o->destroyed_ = true;
        objects_.Retire(o->handle_.index);
        graveyard_.push_back(o->handle_.index);
        for (auto& c : o->components_) {
            if (c->destroyed_) continue;
            c->destroyed_ = true;
            components_.Retire(c->handle_.index);
        }
    }
    for (SceneObject* o : subtree)
        for (size_t i = 0; i < o->components_.size(); ++i)
            DisableComponent(*o->components_[i]);
    for (SceneObject* o : subtree)
        for (size_t i = 0; i < o->components_.size(); ++i) {
            Component& c = *o->components_[i];
            c.StopAllRoutines();
            CancelDelayedCalls(c);
            if (c.created_) {
                c.created_ = false;
                c.onDestroyed();
            }
        }
}

void World::Destroy(Component& c) {
    if (c.destroyed_) return;
    NoteHierarchyChange();
    c.destroyed_ = true;
    components_.Retire(c.handle_.index);
    componentGraveyard_.push_back(&c);
    DisableComponent(c);
    c.StopAllRoutines();
    CancelDelayedCalls(c);
    if (c.created_) {
        c.created_ = false;
        c.onDestroyed();
    }
}

// ---------------------------------------------------------------- search

void World::VisitObjects(Include include, const std::function<bool(SceneObject&)>& fn) const {
    // Visits the active scene first, then the others in load order and the persistent one last, so
    // a find-first search prefers the active scene. False from fn ends the search across scenes.
    bool inactive = include == Include::Inactive;
    auto visitScene = [&](Scene* s) {
        if (!s || s->unloaded_ || !s->live_) return true;
        for (size_t i = 0; i < s->roots_.size(); ++i)
            if (!s->roots_[i]->VisitSubtree(inactive, fn)) return false;
        return true;
    };
    if (!visitScene(active_)) return;
    for (Scene* s : loadOrder_)
        if (s != active_ && s != persistent_ && !visitScene(s)) return;
    if (active_ != persistent_) visitScene(persistent_);
}

Component* World::FindFirstByName(std::string_view className, Include include) const {
    Component* found = nullptr;
    VisitObjects(include, [&](SceneObject& o) {
        found = o.GetComponentByName(className);
        return found == nullptr;
    });
    return found;
}

std::vector<Component*> World::FindAllByName(std::string_view className, Include include) const {
    std::vector<Component*> out;
    VisitObjects(include, [&](SceneObject& o) {
        for (auto& c : o.components_)
            if (!c->destroyed_ && c->ClassName() == className) out.push_back(c.get());
        return true;
    });
    return out;
}

SceneObject* World::FindObject(std::string_view name, Include include) const {
    SceneObject* found = nullptr;
    VisitObjects(include, [&](SceneObject& o) {
        if (o.name() == name) found = &o;
        return found == nullptr;
    });
    return found;
}

SceneObject* World::FindByIdOrPath(std::string_view key) const {
    SceneObject* found = nullptr;
    VisitObjects(Include::Inactive, [&](SceneObject& o) {
        // Ids and paths are tested in one walk, so the first object matching either wins. Paths
        // are built just for keys starting with '/'.
        if ((!o.id().empty() && o.id() == key) || (key.starts_with('/') && o.path() == key)) found = &o;
        return found == nullptr;
    });
    return found;
}

}  // namespace Engine
