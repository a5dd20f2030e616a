#pragma once
// Replays an input script into a World. Each frame, in the Input stage, every event whose time has
// been reached is dispatched in file order. Times count the run clock, the World's unscaled time:
// it keeps going while the World is paused (an ad on screen), so a script can tap an overlay's
// close button or quit behind a pause; without a pause (and at time scale 1) it is game time.
// - call: the first component of the type (active objects first, then inactive ones) gets the
//   registered method by name (a method that returns a value logs "[Call] <Type>.<Method> <json>");
//   "dump": logs "[Dump] <id or /path> <json>"; "quit": asks the World
//   to end after this frame. These work on their own.
// - key, touch, mouse, click, screenshot: handed to the handler connected for their kind (the
//   input and render modules connect theirs); with none connected they are logged once and dropped.
#include <functional>
#include <map>
#include <string>

#include "engine/input/InputScript.h"

namespace Engine {

class World;
class SceneObject;

class InputScriptPlayer {
public:
    using Handler = std::function<void(const InputEvent&)>;

    InputScriptPlayer(World& world, InputScript script);
    ~InputScriptPlayer();
    InputScriptPlayer(const InputScriptPlayer&) = delete;
    InputScriptPlayer& operator=(const InputScriptPlayer&) = delete;

    /// A handler every player uses for this kind unless it has its own (set at start-up).
    static void Connect(InputEventKind kind, Handler handler);
    void SetHandler(InputEventKind kind, Handler handler) { handlers_[kind] = std::move(handler); }

    bool finished() const { return next_ >= script_.events.size(); }
    /// Dispatches what is due now (the Input stage calls this each frame, paused or not).
    void Update();

private:
    void Dispatch(const InputEvent& e);
    World& world_;
    InputScript script_;
    size_t next_ = 0;
    int hook_ = 0;
    std::map<InputEventKind, Handler> handlers_;
    std::map<InputEventKind, bool> warned_;
};

/// The `dump` text of an object: active flags, world position and Euler rotation, and each
/// component's type, enabled flag, configured fields and registered state.
std::string DumpObject(const SceneObject& object);

}  // namespace Engine
