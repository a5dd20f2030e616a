// What a use will do, as the prompt shows it: every interactable's and every environment door's
// prompt comes from the language files in the player's language, a door's says open or close by
// its state, and the scene's own text stands in where a language has none.
#include <string>

#include "game/Environment/DoorOpening.h"
#include "game/Environment/DoorOpeningInterior.h"
#include "game/Interaction/Door.h"
#include "game/Interaction/PickupItem.h"
#include "game/Interaction/PlaceSpot.h"
#include "game/Localization/LocalizationManager.h"
#include "tests/game/StoryTestSupport.h"

using Brevmoor::Localization::LocalizationManager;

namespace {

class PromptTest : public StoryTest::StoryWorld {
protected:
    void SetUp() override {
        StoryWorld::SetUp();
        WriteAsset(
            "Localization/en.json",
            R"({"prompts": {"takeFuse": "Take the fuse", "hide": "Hide", "open": "Open", "close": "Close",
                                   "openCellar": "Open the cellar door", "closeCellar": "", "lieDown": ""}})");
        WriteAsset(
            "Localization/ru.json",
            R"({"prompts": {"takeFuse": "Взять предохранитель", "hide": "Спрятаться", "open": "Открыть",
                                   "close": "Закрыть", "openCellar": "Открыть дверь в подвал",
                                   "closeCellar": "Закрыть дверь в подвал"}})");
        auto& o = world.CreateObject("Localization");
        o.SetActive(false);
        manager = o.AddComponent<LocalizationManager>();
        manager->supportedLanguages = {"en", "ru"};
        o.SetActive(true);
        ASSERT_TRUE(StepUntil([&] { return !manager->IsLoading(); }));
    }
    template <class T>
    T& Make(const char* name) {
        return *world.CreateObject(name).AddComponent<T>();
    }

    LocalizationManager* manager = nullptr;
};

TEST_F(PromptTest, PromptsComeFromTheLanguageFilesAndSayWhatAUseWillDo) {
    auto& fuse = Make<PickupItem>("Fuse");
    fuse.promptText = "Take the fuse (scene)";
    fuse.promptKey = "prompts.takeFuse";
    auto& wardrobe = Make<PlaceSpot>("Wardrobe");
    wardrobe.promptKey = "prompts.hide";
    auto& bed = Make<PlaceSpot>("Bed");  // its text is empty in English, absent in Russian
    bed.promptText = "Lie down (scene)";
    bed.promptKey = "prompts.lieDown";
    auto& key = Make<PickupItem>("Key");  // no key: the scene's text
    key.promptText = "Pick up the key";
    auto& kitchen = Make<Brevmoor::Interaction::Door>("Kitchen Door");
    auto& front = Make<Brevmoor::Environment::DoorOpening>("Front Door");
    auto& stairs = Make<Brevmoor::Environment::DoorOpening>("Stair Door");  // a door's own wording
    stairs.openPromptKey = "prompts.openCellar";
    stairs.closePromptKey = "prompts.closeCellar";
    auto& cellar = Make<Brevmoor::Environment::DoorOpeningInterior>("Cellar Door");  // closed
    cellar.openPromptKey = "prompts.openCellar";

    struct Case {
        const char* lang;
        bool open;  // the kitchen, front and stair doors
        const char *fuse, *wardrobe, *bed, *kitchen, *front, *stairs, *cellar;
    };
    const Case cases[] = {
        {"en", false, "Take the fuse", "Hide", "Lie down (scene)", "Open", "Open", "Open the cellar door",
         "Open the cellar door"},
        // An empty text counts as none: the door's own Close.
        {"en", true, "Take the fuse", "Hide", "Lie down (scene)", "Close", "Close", "Close",
         "Open the cellar door"},
        {"ru", true, "Взять предохранитель", "Спрятаться", "Lie down (scene)", "Закрыть", "Закрыть",
         "Закрыть дверь в подвал", "Открыть дверь в подвал"},
        {"ru", false, "Взять предохранитель", "Спрятаться", "Lie down (scene)", "Открыть", "Открыть",
         "Открыть дверь в подвал", "Открыть дверь в подвал"},
        // A language without a file: the scene's texts; the environment doors' own Open and Close.
        {"pt", false, "Take the fuse (scene)", "Place", "Lie down (scene)", "Open/Close", "Open", "Open",
         "Open"},
        {"pt", true, "Take the fuse (scene)", "Place", "Lie down (scene)", "Open/Close", "Close", "Close",
         "Open"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.lang) + (c.open ? ", open" : ", closed"));
        manager->SetLanguage(c.lang);
        if (kitchen.IsOpen() != c.open) kitchen.Interact(nullptr);
        front._isOpened = stairs._isOpened = c.open;
        EXPECT_EQ(fuse.Prompt(), c.fuse);
        EXPECT_EQ(wardrobe.Prompt(), c.wardrobe);
        EXPECT_EQ(bed.Prompt(), c.bed);
        EXPECT_EQ(key.Prompt(), "Pick up the key");
        EXPECT_EQ(kitchen.Prompt(), c.kitchen);
        EXPECT_EQ(front.Prompt(), c.front);
        EXPECT_EQ(stairs.Prompt(), c.stairs);
        EXPECT_EQ(cellar.Prompt(), c.cellar);
    }
}

}  // namespace
