#pragma once
// Dropdown: a caption showing the selected option and, while expanded, a list of the options
// below its rect (one rect-height per option). A tap on the dropdown opens the list; a tap on an
// option selects it and closes the list; a press anywhere else while it is open closes it and
// goes no further. Changing the value (from code or a tap) raises the listeners added from code,
// then the scene-wired `onValueChanged` calls with the new index.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/ClassBuilderFwd.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/SceneCall.h"
#include "engine/ui/PointerHandler.h"

namespace Engine {

class UiRect;

class Dropdown : public Component, public PointerPressHandler, public PointerClickHandler {
public:
    std::vector<std::string> options;
    int value = 0;
    SceneCallList onValueChanged;
    bool interactable = true;

    void ClearOptions();
    void AddOptions(const std::vector<std::string>& labels);
    void AddOption(std::string label);
    int optionCount() const { return static_cast<int>(options.size()); }

    int GetValue() const { return value; }
    /// Selects an option (clamped to the list); listeners run when the index changes.
    void SetValue(int index);
    void SetValueWithoutNotify(int index);
    /// Re-reads the caption after options changed outside these calls.
    void RefreshShownValue();
    /// The selected option's label ("" when there are no options).
    const std::string& captionText() const { return caption_; }

    using ListenerId = Event<int>::HandlerId;
    ListenerId AddListener(std::function<void(int)> listener) { return changed_.Add(std::move(listener)); }
    void RemoveListener(ListenerId id) { changed_.Unsubscribe(id); }
    void RemoveAllListeners() { changed_.Clear(); }
    Event<int>& valueChangedEvent() { return changed_; }

    bool IsExpanded() const { return expanded_; }
    /// Opens the list (closing any other open one).
    void Show();
    void Hide();
    bool IsInteractable() const;
    /// The dropdown whose list is open, if any.
    static Dropdown* CurrentlyOpen();

    /// World corners (bottom-left, top-left, top-right, bottom-right) of option i's row in the
    /// open list; false when there is no rect or no such option.
    bool GetOptionWorldCorners(int index, Vec3 out[4]) const;
    /// The option row under a screen point while open, else -1.
    int OptionAtScreenPoint(Vec2 screen) const;

    void onPointerPress(const PointerEventData& e) override;
    void onPointerClick(const PointerEventData& e) override;
    void onCreated() override { SetValueWithoutNotify(value); }
    void onDisabled() override;

    static void Describe(ClassBuilder<Dropdown>& c);

private:
    void Notify();
    Event<int> changed_;
    std::string caption_;
    bool expanded_ = false;
};

}  // namespace Engine
