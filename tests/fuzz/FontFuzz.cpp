// Font files: any bytes in the UI font's place end in a font or in an error, never a crash, where
// the renderer opens it (its glyph atlas, at the renderer's base size, then a layout of the
// languages' characters) and where the UI measures text with it. SDL_ttf opens fonts by path, so
// each input is written to a private file first.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/Log.h"
#include "engine/render/GlyphAtlas.h"
#include "engine/ui/TextMeasure.h"
#include "tests/fuzz/FuzzFolder.h"

namespace {
constexpr int kRendererBaseSize = 40;
constexpr std::string_view kSample = "Новая игра\nNovo jogo: ação, não, você… «Ёж» ?\tA0";
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = (Engine::Log::SetEchoToStderr(false), true);
    (void)quiet;
    std::string font =
        FuzzFolder::Write("font.ttf", std::string_view(reinterpret_cast<const char*>(data), size));

    std::string error;
    if (auto atlas = Engine::GlyphAtlas::Build(font, kRendererBaseSize, error)) {
        (void)atlas->Layout(kSample, 24.f, {0.f, 0.f}, {300.f, 200.f}, Engine::TextAlign::Center,
                            Engine::TextVAlign::Middle, true);
        (void)atlas->LayoutRun(kSample, 13.f, {5.f, 5.f});
    }

    Engine::TextMeasure::SetFontPath(font);
    for (const Engine::TextStyle& style :
         {Engine::TextStyle{36.f, false, false}, Engine::TextStyle{18.f, true, true}}) {
        (void)Engine::TextMeasure::Width(kSample, style);
        (void)Engine::TextMeasure::LineHeight(style);
        (void)Engine::TextMeasure::Ascent(style);
    }
    Engine::TextMeasure::Shutdown();
    return 0;
}
