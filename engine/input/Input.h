#pragma once
// Input: keyboard, mouse axes, cursor lock, pointers (fingers and the mouse) and a gamepad, as one
// state read by game code. Each World has its own, in its slot, made with the World; the calls
// below read and feed the current World's. SDL events (ProcessSdlEvent) and input scripts (the
// Inject* calls) feed the same queue; the queue is applied at stage 1 of each frame, so whatever
// arrives between two frames is seen by the next one.
//
// Implements: keys held / went down / went up this frame; "Mouse X"/"Mouse Y" (0.1 per pixel);
// "Horizontal"/"Vertical" from WASD, arrows and the left stick; the right stick as mouse motion;
// gamepad A as the "Submit" key (Return too) and as "GamepadSouth" (the pad alone); both sticks
// read raw (dead zone applied) through GetGamepadStick; pointer ids (fingers 0.., the left mouse button -1,
// or 0 in touch mode); release of every held pointer on focus loss or going to the background.
// The cursor: locked (hidden, the mouse only turns the view) when asked and no screen holds it
// free; while it is locked the left button points at nothing and reads as the key "ViewClick".
// Does not: key repeat, text input, more than the left mouse button as a pointer.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Math.h"

union SDL_Event;

namespace Engine {

class World;

enum class PointerPhase { Down, Move, Up };

/// One pointer event as it reaches the UI: screen pixels, origin bottom-left, y up.
struct PointerEvent {
    int id = 0;
    PointerPhase phase = PointerPhase::Down;
    Vec2 position{0.f};
};

constexpr int kMousePointerId = -1;
/// The gamepad's south face button (A) as a key name of its own, for GetKey / GetKeyDown.
constexpr const char* kGamepadSouthKey = "GamepadSouth";
/// The left mouse button pressed while the cursor is locked: a click into the view, which has no
/// place on the screen, as a key for GetKey / GetKeyDown. A press made with the cursor free is a
/// pointer instead, through to its release.
constexpr const char* kViewClickKey = "ViewClick";
constexpr float kMouseAxisPerPixel = 0.1f;
/// A fully deflected right stick turns the view as this many pixels of mouse motion a second.
constexpr float kStickLookPixelsPerSecond = 900.f;

class Input {
public:
    // --- Reading (main thread) ---
    /// Key names as SDL names them ("Left Shift", "Return") or simple names ("LeftShift", "Enter",
    /// "Space", "Escape", "W"); case and spaces do not matter. "Submit" is Return or gamepad A.
    static bool GetKey(std::string_view name);
    static bool GetKeyDown(std::string_view name);
    static bool GetKeyUp(std::string_view name);
    /// GetKeyDown that takes the press: readers later in this frame see the key held, not gone
    /// down (Escape that closes an ad or the pause is not also read as a pause or a free cursor).
    static bool ConsumeKeyDown(std::string_view name);
    /// "Mouse X", "Mouse Y": this frame's motion, 0.1 per pixel (y up). "Horizontal", "Vertical":
    /// -1..1 from keys and the left stick. Unknown names read 0.
    static float GetAxis(std::string_view name);
    /// A gamepad stick, -1..1 per axis with y up, zero inside the dead zone (0.15) and with no pad.
    static Vec2 GetGamepadStick(bool left);
    /// Last known mouse position in screen pixels (y up).
    static Vec2 mousePosition();

    /// Asks for the cursor locked to the window and hidden (false: free and shown). It locks only
    /// while no screen holds it free; freed from a lock it stands at the middle of the window.
    static void LockCursor(bool locked);
    /// Whether the cursor is locked now: asked for, and no screen holding it free.
    static bool cursorLocked();
    /// What LockCursor last asked for.
    static bool cursorLockRequested();
    /// A screen that waits for clicks (a dialog, an ad, the pause panel) frees and shows the
    /// cursor while it is up, whatever LockCursor asked for; `holder` is any address that names
    /// it, and holding twice counts once. The lock asked for comes back the moment the last
    /// holder lets go.
    static void HoldCursorFree(const void* holder, bool hold);
    static bool cursorHeldFree();
    static void SetCursorVisible(bool visible);
    static bool cursorVisible();

    /// Touch mode (--touch): the mouse becomes finger 0, as on a phone.
    static void SetTouchMode(bool on);
    static bool touchMode();

    /// This frame's pointer events in arrival order (filled at stage 1, read by the UI at stage 3).
    static const std::vector<PointerEvent>& pointerEvents();
    /// Ids of the pointers held down after this frame's events.
    static std::vector<int> heldPointers();
    static bool IsPointerHeld(int id);
    /// Counts BeginFrame calls, so a reader can tell whether it has seen this frame's events.
    static unsigned long long frameSerial();

    // --- Feeding: input scripts and the SDL pump use the same calls ---
    static void InjectKey(std::string_view name, bool down);
    static void InjectPointer(int id, PointerPhase phase, Vec2 screenPos);
    /// Mouse motion in pixels, y up (as screen points are).
    static void InjectMouseMotion(float dx, float dy);
    /// A click: press and release of the mouse pointer (-1) at one point, whatever the cursor's
    /// lock (a test's or a script's tap at a place).
    static void InjectClick(Vec2 screenPos);
    /// The left mouse button as the mouse has it, at the cursor's place: a pointer while the
    /// cursor is free, the ViewClick key while it is locked (the window's button events go here).
    static void InjectMouseButton(bool down);
    /// Focus lost or app sent to the background: every held pointer gets its release event and
    /// every held key is let go, so no stick or look stays stuck.
    static void InjectFocusLost();
    /// Gamepad axes: stick values -1..1, y up.
    static void InjectGamepadStick(bool left, Vec2 value);
    static void ProcessSdlEvent(const SDL_Event& event);
    /// Sets the SDL hints that stop synthetic mouse-from-touch and touch-from-mouse events; call
    /// before SDL_Init.
    static void ConfigureSdlHints();

    // --- Frame ---
    /// Stage 1: this frame's key edges, mouse delta and pointer events from the queue.
    static void BeginFrame();
    /// Makes the input system with every World from now on (RegisterInput, at start).
    static void MakeWithEveryWorld();
    /// Forgets every key, pointer, axis and queued event (tests, app restart).
    static void Reset();

    /// Lower case without spaces, with aliases resolved ("Enter" -> "return").
    static std::string NormalizeKeyName(std::string_view name);
};

}  // namespace Engine
