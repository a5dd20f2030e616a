// Two component classes under one short name: the program stops at its first use of the
// registry, naming both, before any scene could reach the wrong one. A program of its own, since
// the clash stops every program it is linked into.
#include <gtest/gtest.h>

#include "engine/core/Reflect.h"
#include "tests/Platform.h"

namespace Kitchen {
class Kettle : public Engine::Component {
public:
    static void Describe(Engine::ClassBuilder<Kettle>&) {}
};
}  // namespace Kitchen
namespace Garden {
class Kettle : public Engine::Component {
public:
    static void Describe(Engine::ClassBuilder<Kettle>&) {}
};
}  // namespace Garden

namespace {

TEST(RegistryClashDeathTest, TwoClassesUnderOneNameStopTheProgramNamingBoth) {
#if !GTEST_HAS_DEATH_TEST
    BREVMOOR_NEEDS_PROCESSES();
#else
    EXPECT_EXIT(Engine::Registry::Build(), ::testing::ExitedWithCode(1),
                "Two component classes are registered under the name 'Kettle': Kitchen::Kettle and "
                "Garden::Kettle; rename one of them");
    EXPECT_EXIT(Engine::Registry::Find("Lamp"), ::testing::ExitedWithCode(1), "'Kettle'");
#endif
}

}  // namespace

namespace Tests {
/// The test classes above, for scene files (the program's REGISTER list names this).
void RegisterKettles() {
    Engine::Registry::Add<Kitchen::Kettle>();
    Engine::Registry::Add<Garden::Kettle>();
}
}  // namespace Tests
