// What `brevmoor validate` checks of a Bootstrapper beyond its field types: the first scene it
// opens must be in the scene list, or the boot stops with "No scene at index" at run time.
#include <fmt/format.h>

#include "engine/scene/ComponentCheck.h"
#include "game/Infrastructure/Bootstrapper.h"

namespace Infrastructure {

void Bootstrapper::Check(const Bootstrapper& b, Engine::ComponentCheck& check) {
    int index = b._sceneBuildIndexToLoad;
    const auto* list = check.sceneList();
    if (index < 0 || (list && index >= static_cast<int>(list->size())))
        check.Fail("_sceneBuildIndexToLoad",
                   fmt::format("no scene at index {} of the scene list{}, so the boot cannot open its "
                               "first scene",
                               index, list ? fmt::format(" ({} scenes)", list->size()) : std::string()));
}

}  // namespace Infrastructure
