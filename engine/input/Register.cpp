// Input scripts' key, touch, mouse and click lines take the same path as the platform's events.
#include "engine/Register.h"
#include "engine/input/Input.h"
#include "engine/input/InputScriptPlayer.h"

namespace Engine {
namespace {

PointerPhase ToPhase(TouchPhase p) {
    switch (p) {
        case TouchPhase::Down:
            return PointerPhase::Down;
        case TouchPhase::Move:
            return PointerPhase::Move;
        case TouchPhase::Up:
            break;
    }
    return PointerPhase::Up;
}

}  // namespace

void RegisterInput() {
    Input::MakeWithEveryWorld();
    InputScriptPlayer::Connect(InputEventKind::Key,
                               [](const InputEvent& e) { Input::InjectKey(e.key, e.down); });
    InputScriptPlayer::Connect(InputEventKind::Touch, [](const InputEvent& e) {
        Input::InjectPointer(e.pointerId, ToPhase(e.phase), {e.x, e.y});
    });
    InputScriptPlayer::Connect(InputEventKind::MouseMove,
                               [](const InputEvent& e) { Input::InjectMouseMotion(e.x, e.y); });
    InputScriptPlayer::Connect(InputEventKind::Click, [](const InputEvent& e) {
        Input::InjectClick({e.x, e.y});
    });
}

}  // namespace Engine
