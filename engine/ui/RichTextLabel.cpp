#include "engine/ui/RichTextLabel.h"

#include <charconv>
#include <cstdlib>

#include "engine/core/Reflect.h"

namespace Engine {

void RichTextLabel::Describe(ClassBuilder<RichTextLabel>& c) {
    c.Inherit<TextLabel>();
}

namespace {

// Two hex digits make one channel: "#ff8000" gives 1, 128/255 (about 0.502) and 0, and alpha stays
// 1 without a fourth pair. `out` is written only on success.
bool ParseHexColor(std::string_view v, Color& out) {
    if (v.empty() || v[0] != '#' || (v.size() != 7 && v.size() != 9)) return false;
    float ch[4] = {1.f, 1.f, 1.f, 1.f};
    for (size_t i = 0; i * 2 + 1 < v.size(); ++i) {
        unsigned value = 0;
        auto s = v.substr(1 + i * 2, 2);
        auto [p, ec] = std::from_chars(s.data(), s.data() + 2, value, 16);
        // "1g" parses as 1 without an error, so the end pointer is what rejects it.
        if (ec != std::errc() || p != s.data() + 2) return false;
        ch[i] = static_cast<float>(value) / 255.f;
    }
    out = {ch[0], ch[1], ch[2], ch[3]};
    return true;
}

bool ParseSize(std::string_view v, float& out) {
    std::string s(v);
    char* end = nullptr;
    float f = std::strtof(s.c_str(), &end);
    // Written as !(f > 0) so that NaN, which strtof accepts, is refused too; the end check refuses
    // trailing text such as "12px".
    if (s.empty() || end != s.c_str() + s.size() || !(f > 0.f) || f > 1000.f) return false;
    out = f;
    return true;
}

struct Open {
    std::string name;
};

}  // namespace

std::vector<TextRun> ParseRichText(const std::string& text, const TextStyle& base, const Color& baseColor) {
    std::vector<TextRun> runs;
    int bold = 0, italic = 0;
    // The base entries are never popped, since a closing tag needs more than one entry, so back()
    // is valid throughout.
    std::vector<Color> colors{baseColor};
    std::vector<float> sizes{base.size};
    std::string pending;
    // Has to run before the state changes: the pending characters belong to the style in force
    // until then.
    auto flush = [&] {
        if (pending.empty()) return;
        TextRun r;
        r.text = std::move(pending);
        pending.clear();
        r.style = base;
        r.style.size = sizes.back();
        r.style.bold = base.bold || bold > 0;
        r.style.italic = base.italic || italic > 0;
        r.color = colors.back();
        runs.push_back(std::move(r));
    };
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] != '<') {
            pending += text[i++];
            continue;
        }
        size_t close = text.find('>', i);
        if (close == std::string::npos) {
            pending += text.substr(i);
            break;
        }
        std::string_view tag(text.data() + i + 1, close - i - 1);
        bool ok = true;
        bool closing = !tag.empty() && tag[0] == '/';
        if (closing) tag.remove_prefix(1);
        std::string_view name = tag, value;
        if (auto eq = tag.find('='); eq != std::string_view::npos) {
            name = tag.substr(0, eq);
            value = tag.substr(eq + 1);
        }
        Color c;
        float sz;
        if (closing && !value.empty()) {
            ok = false;
        } else if (name == "b" && value.empty()) {
            if (closing && bold == 0) ok = false;
            if (ok) flush(), bold += closing ? -1 : 1;
        } else if (name == "i" && value.empty()) {
            if (closing && italic == 0) ok = false;
            if (ok) flush(), italic += closing ? -1 : 1;
        } else if (name == "color") {
            if (closing) {
                ok = colors.size() > 1;
                if (ok) flush(), colors.pop_back();
            } else if ((ok = ParseHexColor(value, c))) {
                flush(), colors.push_back(c);
            }
        } else if (name == "size") {
            if (closing) {
                ok = sizes.size() > 1;
                if (ok) flush(), sizes.pop_back();
            } else if ((ok = ParseSize(value, sz))) {
                flush(), sizes.push_back(sz);
            }
        } else {
            ok = false;
        }
        // Only the '<' is kept and the scan resumes right behind it, so a real tag inside the
        // rejected span still counts: in "a < <b>b</b>" the first try reads " <b" and fails, then
        // <b> is found.
        if (!ok) {
            pending += '<';  // shown as written
            ++i;
            continue;
        }
        i = close + 1;
    }
    flush();
    // Empty text, or tags alone, still gives one empty run, which carries the label's size to the
    // line height.
    if (runs.empty()) {
        TextRun r;
        r.style = base;
        r.color = baseColor;
        runs.push_back(r);
    }
    return runs;
}

std::vector<TextRun> RichTextLabel::Runs() const {
    TextStyle base;
    base.size = fontSize;
    return ParseRichText(text, base, color);
}

std::string RichTextLabel::PlainText() const {
    std::string out;
    for (auto& r : Runs())
        out += r.text;
    return out;
}

}  // namespace Engine
