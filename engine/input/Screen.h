#pragma once
// The size of the screen (window or headless frame) in pixels. The App sets it at start and on
// every resize; the UI scaler and the swipe inputs read it.
//
// The safe area is the part of the screen a phone's notch, rounded corners and system bars leave
// free, given as insets in pixels from each edge (--safe-area L,T,R,B). Overlay canvases lay out
// inside it; the 3D view and the swipe inputs still use the whole screen.
#include <algorithm>

namespace Engine {

struct SafeAreaInsets {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const SafeAreaInsets&) const = default;
};

/// A rectangle of the screen in pixels, origin bottom-left.
struct ScreenRect {
    float x = 0.f, y = 0.f, width = 0.f, height = 0.f;
};

class Screen {
public:
    static int width() { return width_; }
    static int height() { return height_; }
    static void SetSize(int width, int height) {
        width_ = width > 0 ? width : 1;
        height_ = height > 0 ? height : 1;
    }

    static const SafeAreaInsets& safeAreaInsets() { return insets_; }
    /// Negative insets count as zero.
    static void SetSafeAreaInsets(const SafeAreaInsets& insets) {
        insets_ = {std::max(insets.left, 0), std::max(insets.top, 0), std::max(insets.right, 0),
                   std::max(insets.bottom, 0)};
    }
    /// The screen less the insets; insets that would leave nothing keep at least one pixel.
    static ScreenRect safeArea() {
        const int w = std::max(width_ - insets_.left - insets_.right, 1);
        const int h = std::max(height_ - insets_.top - insets_.bottom, 1);
        const int x = std::min(insets_.left, width_ - w);
        const int y = std::min(insets_.bottom, height_ - h);
        return {static_cast<float>(x), static_cast<float>(y), static_cast<float>(w), static_cast<float>(h)};
    }

private:
    static inline int width_ = 1280;
    static inline int height_ = 720;
    static inline SafeAreaInsets insets_{};
};

}  // namespace Engine
