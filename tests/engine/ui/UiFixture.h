#pragma once
// A World with an overlay canvas on a 1280x720 screen (scale 2/3 of 1920x1080), and helpers to
// build rects and record pointer hooks.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/input/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/FadeGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerHandler.h"
#include "engine/ui/UiRect.h"

namespace UiTest {

using namespace Engine;

inline std::vector<std::string>& Journal() {
    static std::vector<std::string> j;
    return j;
}

/// Records every pointer hook as "label.kind(id)".
class PointerRecorder : public Component, public PointerHandler {
public:
    std::string label;
    void onPointerPress(const PointerEventData& e) override { Note("press", e); }
    void onPointerDrag(const PointerEventData& e) override { Note("drag", e); }
    void onPointerRelease(const PointerEventData& e) override { Note("release", e); }
    Vec2 last{0.f};

private:
    void Note(const char* kind, const PointerEventData& e) {
        last = e.position;
        Journal().push_back(label + "." + kind + "(" + std::to_string(e.pointerId) + ")");
    }
};

/// Stands in for the render module's Camera (default view: 60 degrees, full screen).
class FakeCamera : public Component {};

class UiFixture : public ::testing::Test {
protected:
    void SetUp() override {
        Input::Reset();
        Journal().clear();
        Screen::SetSize(1280, 720);
        canvasObject = &world.CreateObject("Canvas");
        canvas = canvasObject->AddComponent<Canvas>();
    }
    void TearDown() override { Input::Reset(); }

    /// A rect under `parent` (the canvas when null) with its anchors, pivot, position and size.
    UiRect* MakeRect(const std::string& name, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot, Vec2 pos, Vec2 size,
                     SceneObject* parent = nullptr) {
        SceneObject& o = world.CreateObject(name, &(parent ? parent : canvasObject)->transform());
        auto* r = o.AddComponent<UiRect>();
        r->SetAnchorMin(anchorMin);
        r->SetAnchorMax(anchorMax);
        r->SetPivot(pivot);
        r->SetAnchoredPosition(pos);
        r->SetSizeDelta(size);
        return r;
    }
    /// A centred-anchor element with an Image and a recorder.
    PointerRecorder* MakeTarget(const std::string& name, Vec2 canvasPos, Vec2 size,
                                SceneObject* parent = nullptr) {
        UiRect* r = MakeRect(name, {0, 0}, {0, 0}, {0.5f, 0.5f}, canvasPos, size, parent);
        r->object().AddComponent<Image>();
        auto* rec = r->object().AddComponent<PointerRecorder>();
        rec->label = name;
        return rec;
    }
    void Frame() { world.Step(1.f / 60.f); }

    World world;
    SceneObject* canvasObject = nullptr;
    Canvas* canvas = nullptr;
};

}  // namespace UiTest
