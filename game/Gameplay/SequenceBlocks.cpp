/*
 * Builds the fades and the camera turn on one timing loop, Interpolate, handing it one callback
 * for the values on the way and one for the exact end. The callbacks hold references and look the
 * target up at each call, so a target lost midway does not stop the timing. The screen fades also
 * switch input blocking, on before a fade to black and off after a fade to clear. PlayTextLines
 * chains text fades and waits into a reel.
 */
#include "game/Gameplay/SequenceBlocks.h"

#include <algorithm>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/ui/FadeGroup.h"
#include "engine/ui/TextLabel.h"
#include "game/Gameplay/ControlSet.h"

namespace Brevmoor::Gameplay::SequenceBlocks {

using Engine::ComponentRef;
using Engine::FadeGroup;
using Engine::ObjectRef;
using Engine::TextLabel;

// The callbacks are taken by value, so they live as long as the Routine and survive its waits. A
// wait also follows the last apply: with 0.5 s frames and a duration of 1, apply gets 0.5 and then
// 1, and finish runs on the third frame.
Engine::Routine Interpolate(float duration, std::function<void(float)> apply, std::function<void()> finish) {
    // Summed in double: 90 frames of 1/60 s make 1.5 s, not a hair less that costs a frame.
    double elapsed = 0.0;
    while (elapsed < duration) {
        elapsed += Engine::Time::deltaTime();
        // The last step usually overshoots: 1.51 s of a 1.5 s duration gives about 1.007, which is
        // clamped to 1. The loop is entered only with a duration above zero, so the division
        // holds.
        apply(static_cast<float>(std::clamp(elapsed / duration, 0.0, 1.0)));
        co_await Engine::NextFrame{};
    }
    finish();
}

Engine::Routine FadeScreen(ComponentRef<FadeGroup> screen, float startAlpha, float endAlpha, float duration,
                           bool releaseAtZero) {
    co_await Interpolate(
        duration,
        [=](float t) {
            if (auto* s = screen.get()) s->SetAlpha(startAlpha + (endAlpha - startAlpha) * t);
        },
        [=] {
            auto* s = screen.get();
            if (!s) return;
            s->SetAlpha(endAlpha);
            // The exact comparison works because endAlpha is the caller's own value, not the
            // result of the fade's arithmetic.
            if (releaseAtZero && endAlpha == 0.f) {
                s->SetBlocksInput(false);
                s->SetInteractable(false);
            }
        });
}

Engine::Routine FadeText(ComponentRef<TextLabel> text, float startAlpha, float endAlpha, float duration) {
    co_await Interpolate(
        duration,
        [=](float t) {
            if (auto* l = text.get()) l->SetAlpha(startAlpha + (endAlpha - startAlpha) * t);
        },
        [=] {
            if (auto* l = text.get()) l->SetAlpha(endAlpha);
        });
}

Engine::Routine FadeToBlack(ComponentRef<FadeGroup> overlay, float duration) {
    auto* o = overlay.get();
    if (!o) co_return;
    // Input is caught before the first fade step, so nothing behind the overlay can be pressed
    // while it is still nearly clear.
    o->SetBlocksInput(true);
    o->SetInteractable(true);
    co_await FadeScreen(overlay, 0.f, 1.f, duration, false);
}

Engine::Routine FadeToNormal(ComponentRef<FadeGroup> overlay, float duration) {
    if (!overlay) co_return;
    co_await FadeScreen(overlay, 1.f, 0.f, duration, true);
}

void ClearOverlay(FadeGroup* overlay) {
    if (!overlay) return;
    overlay->SetAlpha(0.f);
    overlay->SetBlocksInput(false);
    overlay->SetInteractable(false);
}

void DarkenOverlay(FadeGroup* overlay) {
    if (!overlay) return;
    overlay->SetAlpha(1.f);
    overlay->SetBlocksInput(true);
    overlay->SetInteractable(true);
}

namespace {

// The controllers write the camera's local rotation from their own pitch and the body's yaw when
// they run again; hand them the turned view so nothing snaps back.
void HandHeadingToBody(Engine::Transform& camera, Engine::Component* playerController) {
    if (!playerController) return;
    Engine::Transform& body = playerController->transform();
    if (&body == &camera || !camera.IsChildOf(body)) return;
    const Engine::Vec3 euler = camera.eulerAngles();
    const float pitch = Engine::Math::WrapAngle(euler.x);
    // The body turns first because it carries the camera with it; the camera's rotation is then
    // written again to undo that extra turn. With the body at yaw 30 and the camera at 90, both
    // end at 90 and the camera keeps no yaw relative to the body.
    body.SetRotation(Engine::Math::Euler(0.f, euler.y, 0.f));
    camera.SetRotation(Engine::Math::Euler(pitch, euler.y, 0.f));
    ControlSet::AdoptPitch(*playerController, pitch);
}

}  // namespace

Engine::Routine RotateCameraToTarget(ObjectRef camera, ObjectRef target, float duration,
                                     ComponentRef<Engine::Component> playerController) {
    auto* cam = camera.get();
    auto* tgt = target.get();
    if (!cam || !tgt) co_return;
    const Engine::Vec3 from = cam->transform().position();
    const Engine::Vec3 to = tgt->transform().position();
    // From (0, 2, 0) to (3, 0, 4) the direction is (3, 0, 4): the drop of 2 is left out.
    const Engine::Quat targetRotation = Engine::Math::LookRotation({to.x - from.x, 0.f, to.z - from.z});
    const Engine::Quat startRotation = cam->transform().rotation();
    co_await Interpolate(
        duration,
        [=](float t) {
            if (auto* c = camera.get())
                c->transform().SetRotation(Engine::Math::Slerp(startRotation, targetRotation, t));
        },
        [=] {
            auto* c = camera.get();
            if (!c) return;
            c->transform().SetRotation(targetRotation);
            HandHeadingToBody(c->transform(), playerController.get());
        });
}

void PlacePlayer(ObjectRef playerTransform, ObjectRef targetPosition) {
    auto* player = playerTransform.get();
    auto* target = targetPosition.get();
    if (!player || !target) return;
    player->transform().SetPosition(target->transform().position());
}

// currentLine belongs to the caller and is written after waits, so it must outlive the Routine; it
// ends at the number of lines. Two present lines with the default timings take 5 + 1 + 5 = 11 s;
// if the second label is missing, 5 + 1 = 6 s.
Engine::Routine PlayTextLines(std::vector<ComponentRef<TextLabel>> lines, LineTimings timings,
                              int& currentLine) {
    const int n = static_cast<int>(lines.size());
    for (currentLine = 0; currentLine < n; ++currentLine) {
        ComponentRef<TextLabel> label = lines[currentLine];
        if (label) {
            co_await FadeText(label, 0.f, 1.f, timings.fadeIn);
            co_await Engine::WaitSeconds{timings.hold};
            co_await FadeText(label, 1.f, 0.f, timings.fadeOut);
        }
        if (currentLine < n - 1) co_await Engine::WaitSeconds{timings.delayBetweenLines};
    }
}

void HideTextLines(const std::vector<ComponentRef<TextLabel>>& lines) {
    for (const auto& line : lines)
        if (auto* label = line.get()) label->SetAlpha(0.f);
}

}  // namespace Brevmoor::Gameplay::SequenceBlocks
