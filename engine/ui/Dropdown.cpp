#include "engine/ui/Dropdown.h"

#include <algorithm>

#include "engine/core/Reflect.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/FadeGroup.h"
#include "engine/ui/UiRect.h"

namespace Engine {

void Dropdown::Describe(ClassBuilder<Dropdown>& c) {
    c.Field("options", &Dropdown::options);
    c.Field("value", &Dropdown::value);
    c.Field("onValueChanged", &Dropdown::onValueChanged);
    c.Field("interactable", &Dropdown::interactable);
    c.Method("SetValue", &Dropdown::SetValue);
    c.Method("Show", &Dropdown::Show);
    c.Method("Hide", &Dropdown::Hide);
    c.Method("RefreshShownValue", &Dropdown::RefreshShownValue);
    c.Method("GetValue", &Dropdown::GetValue);
    c.Method("optionCount", &Dropdown::optionCount);
    c.Method("IsExpanded", &Dropdown::IsExpanded);
    c.StateFn("expanded", [](const Dropdown& d) { return d.IsExpanded(); });
    c.StateFn("caption", [](const Dropdown& d) { return d.captionText(); });
}

void Dropdown::ClearOptions() {
    options.clear();
    value = 0;
    RefreshShownValue();
}

void Dropdown::AddOptions(const std::vector<std::string>& labels) {
    options.insert(options.end(), labels.begin(), labels.end());
    RefreshShownValue();
}

void Dropdown::AddOption(std::string label) {
    options.push_back(std::move(label));
    RefreshShownValue();
}

void Dropdown::SetValueWithoutNotify(int index) {
    // The empty case comes first because clamp needs low <= high and would get 0 and -1. With
    // three options, index 7 becomes 2 and -4 becomes 0.
    value = options.empty() ? 0 : std::clamp(index, 0, optionCount() - 1);
    RefreshShownValue();
}

void Dropdown::SetValue(int index) {
    int before = value;
    SetValueWithoutNotify(index);
    // Compared after clamping: with three options and value 2, SetValue(9) lands on 2 again and
    // notifies nobody.
    if (value != before) Notify();
}

void Dropdown::Notify() {
    // The index is copied too, so nothing after Invoke reads a member.
    int v = value;
    SceneCallList calls = onValueChanged;  // a listener may destroy this dropdown
    changed_.Invoke(v);
    InvokeSceneCalls(calls, CallArg{static_cast<long long>(v)});
}

void Dropdown::RefreshShownValue() {
    static const std::string empty;
    // `value` is a public field and can be out of range; the caption is then empty instead of
    // reading past the list.
    caption_ = value >= 0 && value < optionCount() ? options[static_cast<size_t>(value)] : empty;
}

bool Dropdown::IsInteractable() const {
    return interactable && isActiveAndEnabled() && FadeGroup::GroupsAllowInteraction(object());
}

namespace {
ComponentRef<Dropdown>& OpenList() {
    static ComponentRef<Dropdown> open;
    return open;
}
}  // namespace

Dropdown* Dropdown::CurrentlyOpen() {
    Dropdown* d = OpenList().get();
    return d && d->expanded_ && d->isActiveAndEnabled() ? d : nullptr;
}

void Dropdown::Show() {
    if (!IsInteractable() || options.empty()) return;
    if (Dropdown* other = CurrentlyOpen(); other && other != this) other->Hide();
    expanded_ = true;
    OpenList() = this;
}

void Dropdown::Hide() {
    expanded_ = false;
    // Cleared only by its owner, so hiding a closed dropdown leaves another's open list
    // registered.
    if (OpenList().get() == this) OpenList().Reset();
}

void Dropdown::onDisabled() {
    Hide();
}

bool Dropdown::GetOptionWorldCorners(int index, Vec3 out[4]) const {
    UiRect* r = object().GetComponent<UiRect>();
    if (!r || index < 0 || index >= optionCount()) return false;
    r->GetWorldCorners(out);  // lays out
    UiRectArea a = r->rect();
    // Rows hang below the dropdown, each as tall as the dropdown itself.
    float top = a.min.y - a.size.y * static_cast<float>(index);
    // With min.y = -15 and height 30, row 1 runs from top -45 down to bottom -75.
    float bottom = top - a.size.y;
    const Transform& t = r->transform();
    out[0] = t.TransformPoint({a.min.x, bottom, 0.f});
    out[1] = t.TransformPoint({a.min.x, top, 0.f});
    out[2] = t.TransformPoint({a.max().x, top, 0.f});
    out[3] = t.TransformPoint({a.max().x, bottom, 0.f});
    return true;
}

int Dropdown::OptionAtScreenPoint(Vec2 screen) const {
    UiRect* r = object().GetComponent<UiRect>();
    if (!expanded_ || !r) return -1;
    Canvas* c = r->canvas();
    Vec2 local;
    if (!ScreenPointToLocalPointInRectangle(*r, screen, c ? c->worldCamera() : nullptr, local)) return -1;
    UiRectArea a = r->rect();
    if (local.x < a.min.x || local.x > a.max().x || local.y >= a.min.y || a.size.y <= 0.f) return -1;
    // The checks above make both numbers positive, so the cast rounds down: with min.y = -15 and
    // height 30, local y -50 gives 35 / 30, row 1.
    int row = static_cast<int>((a.min.y - local.y) / a.size.y);
    return row < optionCount() ? row : -1;
}

// Empty, yet it makes the dropdown the press handler found first, so the press does not climb to
// an ancestor.
void Dropdown::onPointerPress(const PointerEventData&) {}

void Dropdown::onPointerClick(const PointerEventData&) {
    if (expanded_)
        Hide();
    else
        Show();
}

}  // namespace Engine
