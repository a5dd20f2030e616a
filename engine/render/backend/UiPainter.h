#pragma once
// UiPainter: draws the UI of a World over the cameras' pictures by reading the public state of
// the engine/ui components. Root canvases draw in Canvas::SortForDrawing's order (the order hit
// testing walks backward); inside a canvas, objects draw in
// hierarchy order (later siblings on top). Image: its colour or sprite; RawImage: a render
// texture (by object or name) or an image file; TextLabel / RichTextLabel: their laid-out lines.
// Alpha is the colour's times every FadeGroup above. Rotated rects draw as their screen bounds;
// world-space canvases draw through the main camera without depth testing.
#include <map>
#include <string>

#include "engine/core/Math.h"

namespace Engine {

class World;
class Renderer;

class UiPainter {
public:
    void Draw(World& world, Renderer& renderer, int screenW, int screenH);

private:
    unsigned TextureForAsset(Renderer& renderer, const std::string& assetPath);
    /// One line of text left-aligned in a row (a dropdown's caption or option), sized to the row.
    static void DrawRowText(Renderer& renderer, const std::string& text, Vec2 lo, Vec2 hi, Color color);
    std::map<std::string, std::string> resolved_;
};

}  // namespace Engine
