#pragma once
// Component: the unit of game behaviour. Owned by its SceneObject; reach others through
// ComponentRef. Hooks run on the main thread; see README.md for when each fires.
#include <functional>
#include <string>
#include <string_view>

#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Time.h"
#include "engine/core/async/Routine.h"

namespace Engine {

class SceneObject;
class Transform;
class Collider;
class World;
struct ClassInfo;
class RoutineScheduler;
class Registry;

class Component {
public:
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;
    virtual ~Component();

    SceneObject& object() const { return *object_; }
    Transform& transform() const;
    World& world() const;

    bool enabled() const { return enabled_; }
    /// Runs onEnabled / onDisabled before it returns when "enabled and active" changes.
    void SetEnabled(bool enabled);
    /// Enabled and its object active in the hierarchy (and not destroyed).
    bool isActiveAndEnabled() const { return activeAndEnabled_; }
    bool destroyed() const { return destroyed_; }

    /// The class's registered name ("MonologueUI"), or "Component" for unregistered classes.
    std::string_view ClassName() const;
    const ClassInfo* classInfo() const;

    // Routines: the first step runs inside StartRoutine. All stop when this component is
    // disabled or destroyed. Starting one on a disabled component or an inactive object logs a
    // warning and does nothing; onCreated of an enabled component may start them.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(const RoutineHandle& handle);
    void StopAllRoutines();

    /// Calls `method` after `seconds` of game time unless this component is destroyed first.
    template <class T>
    void Invoke(void (T::*method)(), float seconds) {
        T* self = static_cast<T*>(this);
        InvokeAfter([self, method] { (self->*method)(); }, seconds);
    }
    /// The same by registered method name; an unknown name logs an error when it is due.
    void Invoke(const std::string& method, float seconds);
    void InvokeAfter(std::function<void()> call, float seconds);
    void CancelInvoke();

    ComponentRef<Component> ref() const { return ComponentRef<Component>(this); }
    Handle handle() const { return handle_; }

    // --- Hooks ---
    /// Once, the first time the object is active in the hierarchy; even when this is disabled.
    virtual void onCreated() {}
    /// Whenever "enabled and active in hierarchy" turns true, inside the call that caused it.
    virtual void onEnabled() {}
    /// Once, at the start of the first frame in which this is enabled and active, before onFrame.
    virtual void onFirstFrame() {}
    /// Every frame while enabled and active.
    virtual void onFrame() {}
    /// Every fixed step (0.02 s) while enabled and active, before the physics world advances.
    /// May move bodies; must not load scenes.
    virtual void onPhysicsStep() {}
    /// Whenever "enabled and active in hierarchy" turns false, including inside Destroy.
    virtual void onDisabled() {}
    /// When destroyed, if onCreated ran.
    virtual void onDestroyed() {}
    /// Trigger pairs, dispatched on the main thread after the physics step to enabled components
    /// on active objects; `other` is the other side's collider. A handler may destroy either side.
    virtual void onZoneEnter(Collider& /*other*/) {}
    virtual void onZoneStay(Collider& /*other*/) {}
    virtual void onZoneExit(Collider& /*other*/) {}

private:
    friend class World;
    friend class SceneObject;
    friend class RoutineScheduler;
    friend class Registry;
    SceneObject* object_ = nullptr;
    const ClassInfo* class_ = nullptr;
    Handle handle_;
    int frameIndex_ = -1;  // slots in the World's lists of enabled components with the hook
    int stepIndex_ = -1;
    int routineCount_ = 0;
    bool enabled_ = true;
    bool activeAndEnabled_ = false;
    bool created_ = false;
    bool started_ = false;
    bool destroyed_ = false;
};

}  // namespace Engine
