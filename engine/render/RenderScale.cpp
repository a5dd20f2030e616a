#include "engine/render/RenderScale.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>

#include "engine/core/NumberText.h"
#include "engine/files/Preferences.h"

namespace Engine {

namespace {

// Created on first use, so it is ready even for callers running during static initialisation.
std::atomic<float>& Stored() {
    static std::atomic<float> scale{RenderScale::kDefault};
    return scale;
}

// Tested first because std::clamp would pass NaN through.
float Clamp(float scale) {
    return std::isfinite(scale) ? std::clamp(scale, RenderScale::kMin, RenderScale::kMax)
                                : RenderScale::kDefault;
}

// Any finite number; the callers decide what to do with one out of range.
std::optional<float> ParseNumber(std::string_view text) {
    float value = 0.f;
    if (!Engine::ParseNumber(text, value) || !std::isfinite(value)) return std::nullopt;
    return value;
}

}  // namespace

float RenderScale::Current() {
    return Stored().load(std::memory_order_relaxed);
}

void RenderScale::Set(float scale) {
    Stored().store(Clamp(scale), std::memory_order_relaxed);
}

void RenderScale::SetAndSave(float scale) {
    Set(scale);
    char text[16];
    // Stored with two decimals: 0.666 stays in use for this run but is saved as "0.67".
    std::snprintf(text, sizeof text, "%.2f", static_cast<double>(Current()));
    Preferences::SetString(kPreferenceKey, text);
    Preferences::Save();
}

std::optional<float> RenderScale::Parse(std::string_view text) {
    std::optional<float> value = ParseNumber(text);
    if (!value || *value < kMin || *value > kMax) return std::nullopt;
    return value;
}

float RenderScale::FromPreferences() {
    std::optional<float> value = ParseNumber(Preferences::GetString(kPreferenceKey));
    return value ? Clamp(*value) : kDefault;
}

}  // namespace Engine
