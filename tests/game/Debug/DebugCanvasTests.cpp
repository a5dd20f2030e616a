// The developer's overlay canvas, loaded from a scene as the game places it: persistent from its
// creation on, so a scene change leaves it in place.
#include "game/Debug/DebugCanvas.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/scene/SceneFile.h"

namespace {

constexpr const char* kScene = R"({"objects": [
  {"name": "Debug", "id": "debug", "components": [{"type": "Canvas"}, {"type": "DebugCanvas"}],
   "children": [{"name": "Fps", "id": "fps"}]},
  {"name": "Overlay", "id": "overlay", "children": [
    {"name": "Inner", "id": "inner", "components": [{"type": "DebugCanvas"}]}]},
  {"name": "Later", "id": "later", "active": false, "components": [{"type": "DebugCanvas"}]},
  {"name": "Floor", "id": "floor"}]})";

class DebugCanvasTest : public ::testing::Test {
protected:
    void SetUp() override { Engine::Log::SetEchoToStderr(false); }
    void TearDown() override { Engine::Log::SetEchoToStderr(true); }

    Engine::Scene& Load() {
        auto result = Engine::BuildSceneFromText(world, kScene, "Debug.json", "Debug", 0);
        EXPECT_TRUE(result.ok()) << (result.errors.empty() ? "" : result.errors[0].ToString());
        world.SetActiveScene(*result.scene);
        world.ActivateScene(*result.scene);
        return *result.scene;
    }
    Engine::SceneObject& At(const char* id) { return *world.FindByIdOrPath(id); }
    bool Persistent(const char* id) { return &At(id).scene() == &world.persistentScene(); }

    Engine::World world;
    Engine::LogCapture log;
};

TEST_F(DebugCanvasTest, ItsObjectGoesPersistentWhenCreatedAndOutlivesItsScene) {
    Engine::Scene& scene = Load();
    EXPECT_TRUE(Persistent("debug"));
    EXPECT_TRUE(Persistent("fps")) << "its children go with it";
    EXPECT_FALSE(Persistent("floor"));
    EXPECT_FALSE(Persistent("later")) << "not created while its object is inactive";

    At("later").SetActive(true);
    EXPECT_TRUE(Persistent("later"));

    Engine::ObjectRef debug = &At("debug"), floor = &At("floor");
    world.UnloadScene(scene);
    world.Step(1 / 60.f);
    EXPECT_TRUE(debug);
    EXPECT_FALSE(floor);
}

TEST_F(DebugCanvasTest, OnAChildItTakesItsRootAlongAndSaysSo) {
    Load();
    EXPECT_TRUE(Persistent("overlay"));
    EXPECT_EQ(
        log.Messages(Engine::LogLevel::Warning),
        std::vector<std::string>{"[World] MakePersistent: 'Inner' is not a root object; its root 'Overlay' "
                                 "and everything under it become persistent"});
}

}  // namespace
