#pragma once
// Text measurement with SDL2_ttf and the UI font the renderer draws with (FontFile::DefaultPath:
// fonts/DejaVuSans.ttf of the asset folder in use). Sizes are in canvas units, one unit per font
// pixel. Main thread only. Without a font every measure is an estimate (0.55 em per character)
// and a warning is logged once, so layout still works.
#include <string>
#include <string_view>

#include "engine/core/Math.h"

namespace Engine {

struct TextStyle {
    float size = 36.f;
    bool bold = false;
    bool italic = false;
};

class TextMeasure {
public:
    /// Measures with this font file from now on; "" goes back to the default,
    /// FontFile::DefaultPath() as it is when next used after start, SetFontPath or Shutdown().
    static void SetFontPath(std::string path);
    static const std::string& fontPath();
    /// True when the font opened (false: estimates).
    static bool available();
    /// Advance width of one line of UTF-8 text.
    static float Width(std::string_view utf8, const TextStyle& style);
    /// Distance between two baselines.
    static float LineHeight(const TextStyle& style);
    static float Ascent(const TextStyle& style);
    /// Closes the fonts (and SDL_ttf) so a new path takes effect.
    static void Shutdown();
};

}  // namespace Engine
