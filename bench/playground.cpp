// The logic and physics of a frame, headless (nothing drawn), of the controls playground and of the
// story's Game scene: the scene files as shipped, the player walking by the touch stick back and
// forth, the frame stepped by World::Step at 1/60 s as the headless runner steps it.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "bench/BenchMain.h"
#include "engine/Register.h"
#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/files/AssetFolder.h"
#include "engine/files/FileLimits.h"
#include "engine/input/Input.h"
#include "engine/input/Screen.h"
#include "engine/scene/SceneFile.h"
#include "game/Register.h"

namespace {

using namespace Engine;

constexpr float kFrame = 1.f / 60.f;
constexpr int kStickFinger = 1;
// The stick zone is the left half of a 1280x720 screen; 100 pixels of drag deflect it fully.
constexpr Vec2 kStickPress{400.f, 300.f};
constexpr int kFramesEachWay = 40;

bool LoadScene(World& world, const std::string& name, std::string& error) {
    const std::string path = "scenes/" + name + ".json";
    auto text = AssetFolder::ReadText(path, FileLimits::kScene);
    if (!text) return (error = path + " is not in " + AssetFolder::Root(), false);
    SceneLoadResult r = BuildSceneFromText(world, *text, path, name, 0);
    if (!r.ok())
        return (error = r.errors.empty() ? "the scene did not build" : r.errors[0].ToString(), false);
    world.SetActiveScene(*r.scene);
    world.ActivateScene(*r.scene);
    return true;
}

/// Walks the player of `scene` by the stick after `settleFrames` frames (or, without `walk`, leaves
/// the player standing); one iteration a frame.
void WalkScene(benchmark::State& state, const std::string& scene, int settleFrames, bool walk = true) {
    Log::SetEchoToStderr(false);
    Audio::UseSilentBackend();
    AssetFolder::SetRoot(BREVMOOR_ASSETS_DIR);
    Screen::SetSize(1280, 720);
    World world;
    Input::SetTouchMode(true);  // the phone's controller: the touch one, on the dynamic body
    std::string error;
    if (!LoadScene(world, scene, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    SceneObject* player = world.FindByIdOrPath("player");
    if (!player) {
        state.SkipWithError(("no player in " + scene).c_str());
        return;
    }
    for (int i = 0; i < settleFrames; ++i)
        world.Step(kFrame);

    if (walk) Input::InjectPointer(kStickFinger, PointerPhase::Down, kStickPress);
    world.Step(kFrame);
    const Vec3 start = player->transform().position();
    float walked = 0.f;
    Vec3 last = start;
    long long frame = 0;
    for (auto _ : state) {
        // Forward for a while, then back: a drag event at each turn, as a thumb would give.
        if (walk && frame % kFramesEachWay == 0) {
            float pull = (frame / kFramesEachWay) % 2 == 0 ? 100.f : -100.f;
            Input::InjectPointer(kStickFinger, PointerPhase::Move, kStickPress + Vec2{0.f, pull});
        }
        world.Step(kFrame);
        ++frame;
        Vec3 now = player->transform().position();
        walked += std::abs(now.z - last.z);
        last = now;
    }
    state.counters["walked_m_per_s"] = frame ? walked / (frame * kFrame) : 0.f;
}

void BM_PlaygroundFrameWalking(benchmark::State& state) {
    WalkScene(state, "Playground", 30);  // creation, first frames, the player settles on the floor
}
BENCHMARK(BM_PlaygroundFrameWalking)->Unit(benchmark::kMicrosecond);

// The story's scene on its own (as `--scene Game` runs it): 25 s through the intro until the gate's
// checkpoint hands over the controls, then up and down the garden path in the rain, with the
// ambient and random sounds, the ad runner and the checkpoints' triggers running.
void BM_GameSceneFrameWalking(benchmark::State& state) {
    WalkScene(state, "Game", 1500);
}
BENCHMARK(BM_GameSceneFrameWalking)->Unit(benchmark::kMicrosecond);

// The same scene at rest: after the intro the player stands at the gate, the controls in hand and
// nothing touched; the rain, the sounds, the ad runner's countdown and the volumes go on.
void BM_GameSceneFrameAtRest(benchmark::State& state) {
    WalkScene(state, "Game", 1500, false);
}
BENCHMARK(BM_GameSceneFrameAtRest)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    Engine::Register();
    Brevmoor::Register();
    return Bench::Run(argc, argv);
}
