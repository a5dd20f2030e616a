#include "engine/render/FontFileCheck.h"

#include <ostream>

#include "engine/render/GlyphAtlas.h"

namespace Engine {

namespace {
namespace fs = std::filesystem;

bool IsFontName(const fs::path& file) {
    return file.extension() == ".ttf" || file.extension() == ".otf";
}
// The renderer's size for its atlas: a font that draws there draws in the game.
constexpr int kCheckedPixelSize = 40;
}  // namespace

Validator::Kind FontFileKind() {
    Validator::Kind kind;
    kind.name = "font";
    kind.claimsAssetPath = [](const std::string& assetPath) { return IsFontName(assetPath); };
    kind.claimsFile = IsFontName;
    kind.folderFiles = [] { return std::vector<Validator::Entry>{}; };
    kind.check = [](const std::vector<Validator::Entry>& entries, std::ostream& out) {
        int errors = 0;
        for (auto& e : entries) {
            std::string error;
            if (GlyphAtlas::Build(e.path, kCheckedPixelSize, error)) continue;
            if (error.starts_with(e.path + ": ")) error.erase(0, e.path.size() + 2);
            out << e.name << ": cannot load the font: " << error << "\n";
            ++errors;
        }
        return errors;
    };
    return kind;
}

}  // namespace Engine
