#include "engine/input/Input.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <unordered_map>

#include "engine/core/World.h"
#include "engine/input/Screen.h"

namespace Engine {
namespace {

// Compared with the absolute value of a single axis, so each axis has its own dead zone.
constexpr float kStickDeadZone = 0.15f;

struct QueuedKey {
    // Already normalized by InjectKey, or copied from a set of such names, so BeginFrame can
    // compare it directly.
    std::string name;
    bool down;
};

struct State {
    // Queued since the last BeginFrame, in arrival order.
    std::vector<QueuedKey> keyQueue;
    std::vector<PointerEvent> pointerQueue;
    Vec2 motionQueue{0.f};

    std::set<std::string> held, downThisFrame, upThisFrame;
    Vec2 mouseDelta{0.f};
    Vec2 mousePosition{0.f};
    std::vector<PointerEvent> frameEvents;
    // Pointers held after the queued events (queue side) and after this frame's events.
    std::map<int, Vec2> queuedHeld, frameHeld;
    Vec2 leftStick{0.f}, rightStick{0.f};
    bool mouseButtonDown = false;
    // The press under way began with the cursor locked: it is the ViewClick key, not a pointer.
    bool viewClickPress = false;
    bool cursorLocked = false, cursorVisible = true, touchMode = false;
    bool lockRequested = false;
    std::set<const void*> cursorHolders;
    unsigned long long serial = 0;
    // SDL finger ids -> our small ids (lowest free first).
    std::map<long long, int> fingers;
};

// Every World reads its own input; the platform feeds the current one.
struct InputContext {
    explicit InputContext(World& world) : world(world) {
        // The last argument keeps the hook running while the World is paused, so a pause menu can
        // still read input.
        hook = world.AddStageHook(
            FrameStage::Input, [] { Input::BeginFrame(); }, StageOrder::kInput, true);
    }
    // EraseContext can end this object before its World, so the hook has to be taken out with it.
    ~InputContext() { world.RemoveStageHook(hook); }
    World& world;
    World::HookId hook;
    State state;
};

// Looks the state up on each call, so a reference from it should not be kept across a change of
// current World.
State& S() {
    if (World* w = World::Current()) return w->Context<InputContext>().state;
    static State outside;  // no World yet: nothing reads it
    return outside;
}

// Values past the dead zone are not rescaled: 0.1 gives 0, while 0.2 stays 0.2. The clamp matters
// for a full negative push, where -32768 / 32767 falls just below -1.
float ApplyDeadZone(float v) {
    if (std::abs(v) < kStickDeadZone) return 0.f;
    return std::clamp(v, -1.f, 1.f);
}

// In touch mode the mouse plays finger 0, so code that handles touches sees it as one.
int MousePointerId() {
    return S().touchMode ? 0 : kMousePointerId;
}

// Window coordinates (y down) to screen pixels (y up). The screen is the drawable, which a
// high-density display makes larger than the window.
Vec2 SdlToScreen(Uint32 windowId, float x, float y) {
    float sx = 1.f, sy = 1.f;
    // Without SDL video or a known window the scale stays 1, and only the y flip is applied.
    if (SDL_Window* w = SDL_WasInit(SDL_INIT_VIDEO) ? SDL_GetWindowFromID(windowId) : nullptr) {
        int ww = 0, wh = 0;
        SDL_GetWindowSize(w, &ww, &wh);
        if (ww > 0 && wh > 0) {
            sx = static_cast<float>(Screen::width()) / static_cast<float>(ww);
            sy = static_cast<float>(Screen::height()) / static_cast<float>(wh);
        }
    }
    // With an 800x600 window on a 1600x1200 drawable, (100, 50) becomes (200, 1200 - 100) = (200,
    // 1100).
    return {x * sx, static_cast<float>(Screen::height()) - y * sy};
}

// The lock as asked for and as the screens holding the cursor free allow, applied on a change.
void ApplyCursor() {
    auto& s = S();
    const bool locked = s.lockRequested && s.cursorHolders.empty();
    if (locked == s.cursorLocked) return;
    s.cursorLocked = locked;
    s.cursorVisible = !locked;
    // Freed, the cursor stands where the crosshair is, not where the hidden pointer wandered.
    if (!locked)
        s.mousePosition = {static_cast<float>(Screen::width()) * 0.5f,
                           static_cast<float>(Screen::height()) * 0.5f};
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
    SDL_SetRelativeMouseMode(locked ? SDL_TRUE : SDL_FALSE);
    if (locked) return;
    SDL_ShowCursor(SDL_ENABLE);
    SDL_Window* window = SDL_GetMouseFocus();
    if (!window) window = SDL_GetKeyboardFocus();
    if (!window) return;
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window, &ww, &wh);
    SDL_WarpMouseInWindow(window, ww / 2, wh / 2);
}

// Returns -1000 for an unknown finger when `create` is false; callers must drop the event then.
int FingerIdFor(long long sdlFinger, bool create) {
    auto& f = S().fingers;
    if (auto it = f.find(sdlFinger); it != f.end()) return it->second;
    if (!create) return -1000;
    int id = 0;
    std::set<int> used;
    for (auto& [k, v] : f)
        used.insert(v);
    // In touch mode the mouse is finger 0; real fingers then start above it.
    if (S().touchMode) used.insert(0);
    // With ids 0 and 2 taken, a new finger gets 1.
    while (used.count(id))
        ++id;
    f[sdlFinger] = id;
    return id;
}

}  // namespace

// Injected names and queried names both pass through here, so "Left Shift", "left_shift" and
// "shift" all meet as "leftshift".
std::string Input::NormalizeKeyName(std::string_view name) {
    std::string out;
    // The cast to unsigned char is needed because std::tolower is undefined for negative values,
    // which a plain char can hold.
    for (char c : name)
        if (c != ' ' && c != '_') out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    static const std::unordered_map<std::string, std::string> aliases = {
        {"enter", "return"},
        {"esc", "escape"},
        {"shift", "leftshift"},
        {"lshift", "leftshift"},
        {"rshift", "rightshift"},
        {"ctrl", "leftctrl"},
        {"control", "leftctrl"},
        {"leftcontrol", "leftctrl"},
        {"rightcontrol", "rightctrl"},
        {"alt", "leftalt"},
        {"uparrow", "up"},
        {"downarrow", "down"},
        {"leftarrow", "left"},
        {"rightarrow", "right"},
        {"spacebar", "space"},
        {"keypadenter", "keypadenter"},
    };
    if (auto it = aliases.find(out); it != aliases.end()) return it->second;
    return out;
}

bool Input::GetKey(std::string_view name) {
    return S().held.count(NormalizeKeyName(name)) != 0;
}
bool Input::GetKeyDown(std::string_view name) {
    return S().downThisFrame.count(NormalizeKeyName(name)) != 0;
}
bool Input::GetKeyUp(std::string_view name) {
    return S().upThisFrame.count(NormalizeKeyName(name)) != 0;
}
bool Input::ConsumeKeyDown(std::string_view name) {
    return S().downThisFrame.erase(NormalizeKeyName(name)) != 0;
}

// Names match exactly, case included, and an unknown one gives 0. The mouse axes are not clamped.
float Input::GetAxis(std::string_view name) {
    auto& s = S();
    if (name == "Mouse X") return s.mouseDelta.x * kMouseAxisPerPixel;
    if (name == "Mouse Y") return s.mouseDelta.y * kMouseAxisPerPixel;
    // Looks in `held` directly, so the names passed in must already be in normalized form.
    // Opposite keys cancel, and "d" with "right" sums to 2 before the clamp brings it to 1.
    auto key = [&](const char* k) { return s.held.count(k) ? 1.f : 0.f; };
    if (name == "Horizontal")
        return std::clamp(key("d") + key("right") - key("a") - key("left") + ApplyDeadZone(s.leftStick.x),
                          -1.f, 1.f);
    if (name == "Vertical")
        return std::clamp(key("w") + key("up") - key("s") - key("down") + ApplyDeadZone(s.leftStick.y), -1.f,
                          1.f);
    return 0.f;
}

Vec2 Input::GetGamepadStick(bool left) {
    Vec2 v = left ? S().leftStick : S().rightStick;
    return {ApplyDeadZone(v.x), ApplyDeadZone(v.y)};
}

Vec2 Input::mousePosition() {
    return S().mousePosition;
}

void Input::LockCursor(bool locked) {
    // A locked cursor is a hidden one: the mouse only turns the view then.
    S().lockRequested = locked;
    ApplyCursor();
}
bool Input::cursorLocked() {
    return S().cursorLocked;
}
bool Input::cursorLockRequested() {
    return S().lockRequested;
}
void Input::HoldCursorFree(const void* holder, bool hold) {
    if (hold)
        S().cursorHolders.insert(holder);
    else
        S().cursorHolders.erase(holder);
    ApplyCursor();
}
bool Input::cursorHeldFree() {
    return !S().cursorHolders.empty();
}
void Input::SetCursorVisible(bool visible) {
    S().cursorVisible = visible;
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}
bool Input::cursorVisible() {
    return S().cursorVisible;
}

void Input::SetTouchMode(bool on) {
    S().touchMode = on;
}
bool Input::touchMode() {
    return S().touchMode;
}

// The reference is to the frame's own list, whose contents the next BeginFrame replaces.
const std::vector<PointerEvent>& Input::pointerEvents() {
    return S().frameEvents;
}
// Ids come out in ascending order, as the map keeps them.
std::vector<int> Input::heldPointers() {
    std::vector<int> ids;
    for (auto& [id, pos] : S().frameHeld)
        ids.push_back(id);
    return ids;
}
unsigned long long Input::frameSerial() {
    return S().serial;
}

bool Input::IsPointerHeld(int id) {
    return S().frameHeld.count(id) != 0;
}

void Input::InjectKey(std::string_view name, bool down) {
    S().keyQueue.push_back({NormalizeKeyName(name), down});
}

// Checks against queuedHeld, the state after everything queued so far, not against what the frame
// shows. A press and release that arrive before the same BeginFrame are therefore both accepted.
void Input::InjectPointer(int id, PointerPhase phase, Vec2 pos) {
    auto& s = S();
    bool held = s.queuedHeld.count(id) != 0;
    // Keep every pointer's story well formed: a move or release needs a press, a second press
    // releases the first.
    if (phase == PointerPhase::Down && held)
        s.pointerQueue.push_back({id, PointerPhase::Up, s.queuedHeld[id]});
    if (phase != PointerPhase::Down && !held) return;
    s.pointerQueue.push_back({id, phase, pos});
    if (phase == PointerPhase::Up)
        s.queuedHeld.erase(id);
    else
        s.queuedHeld[id] = pos;
    if (id == MousePointerId() && !s.touchMode) s.mousePosition = pos;
}

// Takes dy with up positive, unlike SDL's own motion events.
void Input::InjectMouseMotion(float dx, float dy) {
    auto& s = S();
    s.motionQueue += Vec2{dx, dy};
    if (!s.cursorLocked) {
        Vec2 pos = s.mousePosition + Vec2{dx, dy};
        s.mousePosition = pos;
        // Goes through InjectPointer, which drops the move if the pointer has no queued press.
        if (s.mouseButtonDown) InjectPointer(MousePointerId(), PointerPhase::Move, pos);
    }
}

// Both events land in the same frame, so pointerEvents shows the click while IsPointerHeld is
// already false for it.
void Input::InjectClick(Vec2 pos) {
    InjectPointer(kMousePointerId, PointerPhase::Down, pos);
    InjectPointer(kMousePointerId, PointerPhase::Up, pos);
}

void Input::InjectMouseButton(bool down) {
    auto& s = S();
    if (down == s.mouseButtonDown) return;
    s.mouseButtonDown = down;
    // A press keeps the kind it began with through to its release, whatever the lock does between.
    if (down) s.viewClickPress = s.cursorLocked && !s.touchMode;
    if (s.viewClickPress)
        InjectKey(kViewClickKey, down);
    else
        InjectPointer(MousePointerId(), down ? PointerPhase::Down : PointerPhase::Up, s.mousePosition);
    if (!down) s.viewClickPress = false;
}

void Input::InjectFocusLost() {
    auto& s = S();
    auto held = s.queuedHeld;
    for (auto& [id, pos] : held)
        InjectPointer(id, PointerPhase::Up, pos);
    s.fingers.clear();
    s.mouseButtonDown = false;
    s.viewClickPress = false;
    std::set<std::string> keys = s.held;
    for (auto& q : s.keyQueue)
        if (q.down)
            keys.insert(q.name);
        else
            keys.erase(q.name);
    for (auto& k : keys)
        s.keyQueue.push_back({k, false});
    s.leftStick = s.rightStick = Vec2{0.f};
}

void Input::InjectGamepadStick(bool left, Vec2 value) {
    (left ? S().leftStick : S().rightStick) = value;
}

// Stops SDL from mirroring touches as mouse events and the reverse, which would report one press
// as two pointers.
void Input::ConfigureSdlHints() {
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
}

void Input::ProcessSdlEvent(const SDL_Event& ev) {
    auto& s = S();
    switch (ev.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            if (ev.key.repeat) break;
            const char* name = SDL_GetKeyName(ev.key.keysym.sym);
            if (!name || !*name) break;
            bool down = ev.type == SDL_KEYDOWN;
            InjectKey(name, down);
            if (ev.key.keysym.sym == SDLK_RETURN || ev.key.keysym.sym == SDLK_KP_ENTER)
                InjectKey("submit", down);
            break;
        }
        case SDL_MOUSEMOTION:
            if (ev.motion.which == SDL_TOUCH_MOUSEID) break;  // synthetic, from a finger
            s.motionQueue += Vec2{static_cast<float>(ev.motion.xrel), static_cast<float>(-ev.motion.yrel)};
            if (!s.cursorLocked) {
                s.mousePosition = SdlToScreen(ev.motion.windowID, static_cast<float>(ev.motion.x),
                                              static_cast<float>(ev.motion.y));
                if (s.mouseButtonDown) InjectPointer(MousePointerId(), PointerPhase::Move, s.mousePosition);
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (ev.button.which == SDL_TOUCH_MOUSEID || ev.button.button != SDL_BUTTON_LEFT) break;
            // A locked cursor's place is the hidden pointer's, which nobody sees: not the click's.
            if (!s.cursorLocked)
                s.mousePosition = SdlToScreen(ev.button.windowID, static_cast<float>(ev.button.x),
                                              static_cast<float>(ev.button.y));
            InjectMouseButton(ev.type == SDL_MOUSEBUTTONDOWN);
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            if (ev.tfinger.touchId == SDL_MOUSE_TOUCHID) break;  // synthetic, from the mouse
            Vec2 pos{ev.tfinger.x * static_cast<float>(Screen::width()),
                     (1.f - ev.tfinger.y) * static_cast<float>(Screen::height())};
            long long key = static_cast<long long>(ev.tfinger.fingerId);
            if (ev.type == SDL_FINGERDOWN) {
                InjectPointer(FingerIdFor(key, true), PointerPhase::Down, pos);
            } else {
                int id = FingerIdFor(key, false);
                if (id == -1000) break;
                InjectPointer(id, ev.type == SDL_FINGERUP ? PointerPhase::Up : PointerPhase::Move, pos);
                if (ev.type == SDL_FINGERUP) s.fingers.erase(key);
            }
            break;
        }
        case SDL_CONTROLLERDEVICEADDED:
            SDL_GameControllerOpen(ev.cdevice.which);
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            // An unplugged pad leaves nothing pushed.
            s.leftStick = s.rightStick = Vec2{0.f};
            InjectKey("submit", false);
            InjectKey(kGamepadSouthKey, false);
            break;
        case SDL_CONTROLLERAXISMOTION: {
            float v = static_cast<float>(ev.caxis.value) / 32767.f;
            switch (ev.caxis.axis) {
                case SDL_CONTROLLER_AXIS_LEFTX:
                    s.leftStick.x = v;
                    break;
                case SDL_CONTROLLER_AXIS_LEFTY:
                    s.leftStick.y = -v;
                    break;
                case SDL_CONTROLLER_AXIS_RIGHTX:
                    s.rightStick.x = v;
                    break;
                case SDL_CONTROLLER_AXIS_RIGHTY:
                    s.rightStick.y = -v;
                    break;
                default:
                    break;
            }
            break;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            if (ev.cbutton.button == SDL_CONTROLLER_BUTTON_A) {
                InjectKey("submit", ev.type == SDL_CONTROLLERBUTTONDOWN);
                InjectKey(kGamepadSouthKey, ev.type == SDL_CONTROLLERBUTTONDOWN);
            }
            break;
        case SDL_WINDOWEVENT:
            if (ev.window.event == SDL_WINDOWEVENT_FOCUS_LOST || ev.window.event == SDL_WINDOWEVENT_MINIMIZED)
                InjectFocusLost();
            break;
        case SDL_APP_WILLENTERBACKGROUND:
        case SDL_APP_DIDENTERBACKGROUND:
            InjectFocusLost();
            break;
        default:
            break;
    }
}

void Input::MakeWithEveryWorld() {
    World::AddSystemMaker([](World& world) { world.Context<InputContext>(); });
}

// Must run once per frame before game code reads input: a second call would wipe the edges and
// events of the first.
void Input::BeginFrame() {
    auto& s = S();
    s.downThisFrame.clear();
    s.upThisFrame.clear();
    for (auto& k : s.keyQueue) {
        if (k.down) {
            // Only a real change makes an edge: a press of a held key and a release of a key not
            // held leave no trace.
            if (s.held.insert(k.name).second) s.downThisFrame.insert(k.name);
        } else if (s.held.erase(k.name)) {
            s.upThisFrame.insert(k.name);
        }
    }
    s.keyQueue.clear();
    s.mouseDelta = s.motionQueue;
    s.motionQueue = Vec2{0.f};
    Vec2 look = Vec2{ApplyDeadZone(s.rightStick.x), ApplyDeadZone(s.rightStick.y)};
    if (look != Vec2{0.f}) {
        // Stage 1 runs before the World sets this frame's time: the last frame's time stands in.
        World* w = World::Current();
        float dt = w && w->unscaledDeltaTime() > 0.f ? w->unscaledDeltaTime() : 1.f / 60.f;
        // Scaling by unscaled time makes the turn speed independent of frame rate and time scale.
        // The result joins the mouse delta, so "Mouse X" and "Mouse Y" cover the stick too.
        s.mouseDelta += look * kStickLookPixelsPerSecond * dt;
    }
    // The swap hands over the events without copying; the clear then drops last frame's events,
    // which the swap moved into the queue.
    s.frameEvents.swap(s.pointerQueue);
    s.pointerQueue.clear();
    // Every queued event is now in frameEvents, so the queue side's held pointers are also the
    // frame's.
    s.frameHeld = s.queuedHeld;
    ++s.serial;
}

// Held keys and pointers vanish without up events, unlike with InjectFocusLost.
void Input::Reset() {
    unsigned long long serial = S().serial;  // readers compare serials: never go back
    S() = State{};
    S().serial = serial;
}

}  // namespace Engine
