#include "game/UI/SavedGameMenu.h"

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/core/Reflect.h"
#include "engine/core/World.h"
#include "engine/ui/UiRect.h"
#include "game/Gameplay/StorySave.h"
#include "game/UI/LoadingScreen.h"

namespace Brevmoor::UI {

using Brevmoor::Gameplay::StorySave;

void SavedGameMenu::Describe(Engine::ClassBuilder<SavedGameMenu>& c) {
    c.Field("continueButton", &SavedGameMenu::continueButton);
    c.Field("loadingScreen", &SavedGameMenu::loadingScreen);
    c.Field("gameSceneName", &SavedGameMenu::gameSceneName);
    c.Field("rowsBelow", &SavedGameMenu::rowsBelow);
    c.Field("rowShift", &SavedGameMenu::rowShift);
    c.State("shifted", &SavedGameMenu::shifted);
    c.Method("NewGame", &SavedGameMenu::NewGame);
    c.Method("Continue", &SavedGameMenu::Continue);
}

void SavedGameMenu::onFirstFrame() {
    const bool saved = !StorySave::SavedCheckpoint().empty();
    if (auto* button = continueButton.get()) button->SetActive(saved);
    if (!saved || shifted) return;
    shifted = true;
    for (const auto& row : rowsBelow)
        if (auto* rect = row.get())
            rect->SetAnchoredPosition(rect->anchoredPosition() + Engine::Vec2{0.f, rowShift});
}

void SavedGameMenu::NewGame() {
    auto* loading = loadingScreen.get();
    if (!loading || loading->IsLoading()) return;  // a load already under way carries on
    StorySave::CancelContinue(world());
    StorySave::Clear();
    loading->LoadScene(gameSceneName);
}

void SavedGameMenu::Continue() {
    auto* loading = loadingScreen.get();
    if (!loading || loading->IsLoading()) return;
    const std::string checkpoint = StorySave::SavedCheckpoint();
    if (checkpoint.empty()) return NewGame();
    Engine::Log::Info(fmt::format("[SavedGameMenu] Continue from {}", checkpoint));
    StorySave::RequestContinue(world());
    loading->LoadScene(gameSceneName);
}

}  // namespace Brevmoor::UI
