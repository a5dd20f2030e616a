#pragma once
// Scene files for the scripted sequences, built from a few pieces: the player (a kinematic body
// with the simple controller and the main camera as its child), a canvas with the swipe look, the
// joystick and a black overlay on top, and whatever a test adds. Loaded into a World stepped at
// 60 frames per second with the real input, UI event system, physics and silent audio.
#include <cmath>
#include <functional>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <utility>

#include "engine/audio/Audio.h"
#include "engine/core/Math.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/input/Screen.h"
#include "engine/scene/SceneFile.h"
#include "engine/ui/FadeGroup.h"
#include "engine/ui/TextLabel.h"
#include "game/Localization/LocalizationManager.h"
#include "tests/game/StoryTestSupport.h"

namespace SequenceTest {

using StoryTest::kFrame;

/// The player at (0, 1, 0) facing +z, its camera 0.6 above, pitched 20 degrees down.
inline const std::string kPlayer = R"(
  {"name": "Player", "id": "player", "tag": "Player", "position": [0, 1, 0], "components": [
    {"type": "Rigidbody", "isKinematic": true, "freezeRotation": true},
    {"type": "CapsuleCollider", "radius": 0.3, "height": 1.8},
    {"type": "SimpleFPSController", "playerCamera": {"ref": "camera"}}],
   "children": [
    {"name": "Main Camera", "id": "camera", "tag": "MainCamera", "position": [0, 0.6, 0],
     "rotation": [20, 0, 0], "components": [{"type": "Camera"}]}]})";

/// Look zone on the right half, joystick on the left half.
inline const std::string kControls = R"(
  {"name": "Look", "id": "look", "components": [
    {"type": "UiRect", "anchorMin": [0.5, 0], "anchorMax": [1, 1]},
    {"type": "Image", "color": [0, 0, 0, 0]}, {"type": "SwipeLookController"}]},
  {"name": "Stick", "id": "stick", "components": [
    {"type": "UiRect", "anchorMin": [0, 0], "anchorMax": [0.5, 1]},
    {"type": "Image", "color": [0, 0, 0, 0]},
    {"type": "VirtualJoystick", "inputZone": {"ref": "stick"}, "background": {"ref": "stickBase"},
     "handle": {"ref": "stickHandle"}, "backgroundGroup": {"ref": "stickBase"},
     "backgroundSpace": {"ref": "stick"}}],
   "children": [
    {"name": "Base", "id": "stickBase", "components": [
      {"type": "UiRect", "sizeDelta": [300, 300]}, {"type": "Image"}, {"type": "FadeGroup"}],
     "children": [{"name": "Handle", "id": "stickHandle", "components": [
       {"type": "UiRect", "sizeDelta": [120, 120]}, {"type": "Image"}]}]}]})";

/// The full-screen black overlay, drawn above everything before it in the canvas: opaque and
/// taking every tap, or clear and letting them through.
inline std::string OverlayObject(bool dark) {
    return std::string(R"(
  {"name": "Overlay", "id": "overlay", "components": [
    {"type": "UiRect", "anchorMin": [0, 0], "anchorMax": [1, 1]},
    {"type": "Image", "color": [0, 0, 0, 1]}, )") +
           (dark ? R"({"type": "FadeGroup"})"
                 : R"({"type": "FadeGroup", "alpha": 0, "blocksInput": false, "interactable": false})") +
           "]}";
}
inline const std::string kOverlay = OverlayObject(true);
inline const std::string kClearOverlay = OverlayObject(false);

/// A button in the middle of the screen that switches `target` on when tapped (drawn below the
/// overlay, so it takes taps only while the overlay lets them through).
inline std::string StartButton(const std::string& target) {
    return R"(
  {"name": "Start", "id": "start", "components": [
    {"type": "UiRect", "sizeDelta": [400, 200]}, {"type": "Image"},
    {"type": "AdvancedObjectActivator", "objectsToActivate": [{"ref": ")" +
           target + R"("}]},
    {"type": "Button", "onClick": [{"ref": "start", "type": "AdvancedObjectActivator", "call": "ForceActivate"}]}]})";
}

inline std::string Join(std::initializer_list<std::string> parts) {
    std::string out;
    for (const auto& p : parts)
        if (!p.empty()) out += (out.empty() ? "" : ",") + p;
    return out;
}
inline std::string Canvas(std::initializer_list<std::string> children) {
    return R"({"name": "Canvas", "id": "canvas", "components": [{"type": "Canvas", "renderMode": "overlay"}],
              "children": [)" +
           Join(children) + "]}";
}
inline std::string Scene(std::initializer_list<std::string> objects) {
    return R"({"objects": [)" + Join(objects) + "]}";
}
/// A text label on the canvas.
inline std::string Label(const std::string& id, const std::string& text = "A line.") {
    return R"({"name": ")" + id + R"(", "id": ")" + id + R"(", "components": [
      {"type": "UiRect", "sizeDelta": [1600, 120]},
      {"type": "TextLabel", "text": ")" +
           text + R"(", "alignment": "center"}]})";
}

class SequenceWorld : public StoryTest::StoryWorld {
protected:
    void SetUp() override {
        StoryWorld::SetUp();
        Engine::Audio::UseSilentBackend();
        Engine::Input::Reset();
        Engine::Screen::SetSize(1280, 720);
    }
    void TearDown() override {
        Engine::Input::Reset();
        Engine::Audio::Shutdown();
        StoryWorld::TearDown();
    }

    /// A silent mono 16-bit WAV of `seconds` in the test's asset folder.
    void WriteSilentWav(const std::string& relative, double seconds) {
        const uint32_t rate = 8000, bytes = static_cast<uint32_t>(seconds * rate) * 2;
        auto u32 = [](uint32_t v) {
            return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
        };
        auto u16 = [](uint16_t v) { return std::string{char(v), char(v >> 8)}; };
        std::string fmt = u16(1) + u16(1) + u32(rate) + u32(rate * 2) + u16(2) + u16(16);
        std::string body =
            "WAVEfmt " + u32(uint32_t(fmt.size())) + fmt + "data" + u32(bytes) + std::string(bytes, '\0');
        WriteAsset(relative, "RIFF" + u32(uint32_t(body.size())) + body);
    }
    /// A localization manager with these language files, loaded before anything else starts.
    Brevmoor::Localization::LocalizationManager* CreateLocalization(
        std::initializer_list<std::pair<std::string, std::string>> files) {
        auto& o = world.CreateObject("Localization");
        o.SetActive(false);
        auto* lm = o.AddComponent<Brevmoor::Localization::LocalizationManager>();
        lm->supportedLanguages.clear();
        for (const auto& [code, text] : files) {
            WriteAsset("Localization/" + code + ".json", text);
            lm->supportedLanguages.push_back(code);
        }
        o.SetActive(true);
        EXPECT_TRUE(StepUntil([&] {
            for (const auto& [code, text] : files)
                if (!lm->HasLanguageData(code)) return false;
            return true;
        }));
        return lm;
    }

    /// Builds the scene text and makes it the active, running scene.
    void Load(const std::string& text, const std::string& name = "Sequences") {
        auto result = Engine::BuildSceneFromText(world, text, name + ".json", name, 0);
        ASSERT_TRUE(result.ok()) << (result.errors.empty() ? "" : result.errors[0].ToString());
        world.SetActiveScene(*result.scene);
        world.ActivateScene(*result.scene);
    }
    Engine::SceneObject& Obj(const std::string& id) {
        auto* o = world.FindByIdOrPath(id);
        if (!o) throw std::runtime_error("no object " + id);
        return *o;
    }
    template <class T>
    T* Get(const std::string& id) {
        return Obj(id).GetComponent<T>();
    }
    Engine::FadeGroup& Overlay() { return *Get<Engine::FadeGroup>("overlay"); }
    float Alpha(const std::string& labelId) { return Get<Engine::TextLabel>(labelId)->alpha(); }

    /// Steps 1/60 s frames until `pred` holds; the game time of that frame, or -1 after `maxSeconds`.
    double TimeWhen(const std::function<bool()>& pred, double maxSeconds = 40.0) {
        const double end = world.time() + maxSeconds;
        while (!pred()) {
            if (world.time() > end) return -1.0;
            world.Step(kFrame);
        }
        return world.time();
    }
    /// Every block (fade, turn, wait) ends at the first frame on or after its nominal end, and a
    /// fade or turn one frame after its last step: a run may trail its nominal time by up to one
    /// frame per block, and never lead it.
    static void ExpectAt(double actual, double nominal, int blocks, const char* what) {
        EXPECT_GE(actual, nominal - 1e-3) << what;
        EXPECT_LE(actual, nominal + blocks * kFrame + 1e-3) << what;
    }
    /// A tap through the input queue and the UI event system, at a point in 1280x720 pixels.
    void Tap(Engine::Vec2 screen) {
        Engine::Input::InjectPointer(0, Engine::PointerPhase::Down, screen);
        world.Step(kFrame);
        Engine::Input::InjectPointer(0, Engine::PointerPhase::Up, screen);
        world.Step(kFrame);
    }
    /// Heading (yaw in -180..180) and pitch of an object's world forward.
    static Engine::Vec2 YawPitch(const Engine::SceneObject& o) {
        Engine::Vec3 f = o.transform().forward();
        float yaw = std::atan2(f.x, f.z) * Engine::Math::kRad2Deg;
        float pitch = -std::asin(std::clamp(f.y, -1.f, 1.f)) * Engine::Math::kRad2Deg;
        return {yaw, pitch};
    }
};

}  // namespace SequenceTest
