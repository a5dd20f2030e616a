#pragma once
// RenderScale: the share of the window's width and height the 3D view is drawn at; the picture is
// stretched to the window with linear filtering and the UI is drawn over it at full size. The
// usual lever when filling pixels is what a frame costs (a software rasteriser, a phone's GPU).
// One value for the process, safe to read and set from any thread; the window's renderer takes it
// at the start of every frame, so a change shows from the next frame drawn.
// At start the window applies --render-scale, or else the stored preference (kPreferenceKey), or
// else kDefault. A settings panel changes it with SetAndSave.
#include <optional>
#include <string_view>

namespace Engine {

class RenderScale {
public:
    static constexpr float kMin = 0.5f;
    static constexpr float kMax = 1.f;
    static constexpr float kDefault = 0.75f;
    static constexpr const char* kPreferenceKey = "RenderScale";

    /// The scale the next frame is drawn at.
    static float Current();
    /// For this run only; clamped to kMin..kMax (not a number: kDefault).
    static void Set(float scale);
    /// Set, then stored in Preferences and saved, so the next run starts with it too.
    static void SetAndSave(float scale);

    /// A whole decimal number from kMin to kMax ("0.75"); nullopt for anything else.
    static std::optional<float> Parse(std::string_view text);
    /// The stored preference: kDefault when there is none or it is not a number, the nearest
    /// allowed value when it is out of range.
    static float FromPreferences();
};

}  // namespace Engine
