#include "engine/Register.h"
#include "engine/core/Reflect.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/FadeGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RichTextLabel.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/UiRect.h"

namespace Engine {

void RegisterUi() {
    Registry::Add<Canvas>();
    Registry::Add<UiRect>();
    Registry::Add<FadeGroup>();
    Registry::Add<Image>();
    Registry::Add<RawImage>();
    Registry::Add<TextLabel>();
    Registry::Add<RichTextLabel>();
    Registry::Add<Button>();
    Registry::Add<Dropdown>();
}

}  // namespace Engine
