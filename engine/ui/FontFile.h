#pragma once
// The UI font: which file it is and whether a file loads as one. The text measurer, the
// renderer's glyph atlas and `brevmoor validate` all open fonts here, so they measure, draw and
// check with the same file, and agree on which files load: SDL_ttf opens it, and a few basic
// glyphs must load (a truncated or damaged file that opens but cannot give its glyphs is refused).
#include <string>

struct _TTF_Font;

namespace Engine {

class FontFile {
public:
    /// The regular face in `assetsDir` (fonts/DejaVuSans.ttf) when the folder has one, else the
    /// system's DejaVu Sans (the build copies it into its asset folder; the source tree has none).
    static std::string PathIn(const std::string& assetsDir);
    /// PathIn(AssetFolder::Root()): --assets and $BREVMOOR_ASSETS count.
    static std::string DefaultPath();

    /// Opens the font at a pixel size; nullptr with "<path>: <reason>" in `error` when the path is
    /// not a regular file, is larger than FileLimits::kFont (looked at before SDL_ttf reads a
    /// byte), SDL_ttf cannot open it, or its basic glyphs cannot be read. Starts
    /// SDL_ttf if nobody has. Close the font with TTF_CloseFont.
    static _TTF_Font* Open(const std::string& path, int pixelSize, std::string& error);
};

}  // namespace Engine
