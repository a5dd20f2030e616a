#pragma once
// The size of the screen (window or headless frame) in pixels. The App sets it at start and on
// every resize; the UI scaler and the swipe inputs read it.
namespace Engine {

class Screen {
public:
    static int width() { return width_; }
    static int height() { return height_; }
    static void SetSize(int width, int height) {
        width_ = width > 0 ? width : 1;
        height_ = height > 0 ? height : 1;
    }

private:
    static inline int width_ = 1280;
    static inline int height_ = 720;
};

}  // namespace Engine
