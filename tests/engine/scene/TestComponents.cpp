#include "tests/engine/io/TestComponents.h"

#include "engine/io/SceneManager.h"

namespace IoTest {

std::vector<std::string>& Journal() {
    static std::vector<std::string> journal;
    return journal;
}

void Loader::onFrame() {
    if (requested || scene.empty()) return;
    requested = true;
    Journal().push_back("load requested");
    Engine::SceneManager::LoadScene(scene);
    Journal().push_back("load call returned");
}

}  // namespace IoTest

BREVMOOR_COMPONENT(IoTest::Recorder);
BREVMOOR_COMPONENT(IoTest::Loader);
