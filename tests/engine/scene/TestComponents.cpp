#include "tests/engine/scene/TestComponents.h"

#include "engine/scene/SceneManager.h"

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

namespace Tests {
/// The test classes above, for scene files (the program's REGISTER list names this).
void RegisterIoTestClasses() {
    Engine::Registry::Add<IoTest::Recorder>();
    Engine::Registry::Add<IoTest::Loader>();
}
}  // namespace Tests
