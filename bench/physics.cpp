// One fixed physics step with trigger dispatch: 200 static colliders, 50 trigger volumes and one
// moving body that keeps crossing the volumes, so every step has enter, stay or exit work.
// Boxes falling onto a floor and settling, as bench/physics_peer.py gives a general-purpose
// engine the same work; and a crowd of bodies made and destroyed.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>

#include "bench/BenchMain.h"
#include "engine/Register.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsScene.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

using namespace Engine;

namespace {

// Placed on each trigger volume to count its callbacks. A stay adds one for every call, so a long
// overlap counts many times.
class ZoneCounter : public Component {
public:
    long long events = 0;
    void onZoneEnter(Collider&) override { ++events; }
    void onZoneStay(Collider&) override { ++events; }
    void onZoneExit(Collider&) override { ++events; }
};

void BM_PhysicsStepWithTriggers(benchmark::State& state) {
    World world;
    for (int i = 0; i < 200; ++i) {
        auto& o = world.CreateObject("Static");
        // A grid of 20 columns and 10 rows, 5 units apart; the row relies on integer division. For
        // i = 47, x is 7 * 5 = 35 and z is 2 * 5 - 25 = -15.
        o.transform().SetPosition({float(i % 20) * 5.f, 0.f, float(i / 20) * 5.f - 25.f});
        o.AddComponent<BoxCollider>()->SetSize({1.f, 1.f, 1.f});
    }
    std::vector<ZoneCounter*> counters;
    for (int i = 0; i < 50; ++i) {
        auto& o = world.CreateObject("Zone");
        // Zone centres run along x from 0 to 98 at height 2, the mover's own line and above the
        // static grid's centres at height 0.
        o.transform().SetPosition({float(i) * 2.f, 2.f, 0.f});
        auto* c = o.AddComponent<BoxCollider>();
        c->SetSize({1.f, 1.f, 1.f});
        c->SetIsTrigger(true);
        counters.push_back(o.AddComponent<ZoneCounter>());
    }
    auto& mover = world.CreateObject("Mover");
    mover.transform().SetPosition({0.f, 2.f, 0.f});
    mover.AddComponent<SphereCollider>()->SetRadius(0.5f);
    auto* rb = mover.AddComponent<Rigidbody>();
    // Without this the body would fall away from the row of zones.
    rb->SetUseGravity(false);
    rb->SetVelocity({10.f, 0.f, 0.f});

    PhysicsScene& physics = PhysicsScene::Get(world);
    for (auto _ : state) {
        float x = mover.transform().position().x;
        // The turning points are the first and last zone centres. Between them neither test fires
        // and the velocity is left alone; at 10 units a second, a 0.02 s step covers about 0.2
        // units.
        if (x > 98.f) rb->SetVelocity({-10.f, 0.f, 0.f});
        if (x < 0.f) rb->SetVelocity({10.f, 0.f, 0.f});
        physics.Step(0.02f);
    }
    long long events = 0;
    for (auto* c : counters)
        events += c->events;
    // Already divided by the iterations, so the counter needs no averaging flag: 1500 events in
    // 1000 steps give 1.5.
    state.counters["events/step"] = benchmark::Counter(double(events) / double(state.iterations()));
}
BENCHMARK(BM_PhysicsStepWithTriggers)->Unit(benchmark::kMicrosecond);

// The falling boxes' layout, the same in bench/physics_peer.py: unit boxes in four layers of a
// square grid `spacing` apart (2.5 m, or 1.5 m), the layers 1.5 m apart and the lowest 1 m above
// the floor, each turned a little its own way; the floor's top at y = 0. 2.5 m apart each column
// topples into a heap of its own, which settles and sleeps; 1.5 m apart the heaps grow into one
// pile, which a single jittering box keeps awake in either engine (both sleep by islands).
constexpr float kSpacing = 2.5f;
constexpr float kLayerSpacing = 1.5f;
int GridSide(int boxes) {
    return static_cast<int>(std::ceil(std::sqrt(boxes / 4.0)));
}
Vec3 BoxPosition(int i, int side, float spacing) {
    const int layer = i / (side * side), cell = i % (side * side);
    const float half = float(side - 1) * spacing * 0.5f;
    return {float(cell % side) * spacing - half, 1.f + float(layer) * kLayerSpacing,
            float(cell / side) * spacing - half};
}
Vec3 BoxEuler(int i) {
    return {float((i * 7) % 5 - 2) * 10.f, float(i % 7) * 15.f, float((i * 3) % 5 - 2) * 5.f};
}

SceneObject& Floor(World& world, int side, float spacing = kSpacing) {
    auto& floor = world.CreateObject("Floor");
    floor.transform().SetPosition({0.f, -0.5f, 0.f});
    const float extent = float(side) * spacing + 20.f;
    floor.AddComponent<BoxCollider>()->SetSize({extent, 1.f, extent});
    return floor;
}

SceneObject& FallingBox(World& world, int i, int side, float spacing) {
    auto& o = world.CreateObject("Box");
    o.transform().SetPosition(BoxPosition(i, side, spacing));
    o.transform().SetRotation(Math::Euler(BoxEuler(i)));
    o.AddComponent<BoxCollider>();  // 1 m, at the object's origin
    o.AddComponent<Rigidbody>();
    return o;
}

// 600 steps of 0.02 s, each one World::Step of one fixed step (the whole frame, as the peer's
// frame), sleeping on as by default. An iteration is the 600 steps, set up excluded; the figure
// is `ms_per_step`.
void BM_FallingBoxesSettle(benchmark::State& state) {
    const int boxes = static_cast<int>(state.range(0));
    const float spacing = static_cast<float>(state.range(1)) / 10.f;
    constexpr int kSteps = 600;
    int asleep = 0;
    double restingHeight = 0.0, stepMs = 0.0;
    for (auto _ : state) {
        World world;
        const int side = GridSide(boxes);
        Floor(world, side, spacing);
        std::vector<Rigidbody*> bodies;
        for (int i = 0; i < boxes; ++i)
            bodies.push_back(FallingBox(world, i, side, spacing).GetComponent<Rigidbody>());
        const auto start = std::chrono::steady_clock::now();
        for (int step = 0; step < kSteps; ++step)
            world.Step(PhysicsWorld::kFixedStep);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(took.count());
        stepMs += took.count() * 1e3 / kSteps;
        asleep = 0;
        restingHeight = 0.0;
        for (Rigidbody* rb : bodies) {
            asleep += rb->IsSleeping() ? 1 : 0;
            restingHeight += rb->transform().position().y;
        }
        restingHeight /= boxes;
    }
    state.counters["ms_per_step"] = stepMs / double(state.iterations());
    state.counters["asleep"] = asleep;
    state.counters["mean_height_m"] = restingHeight;
}
BENCHMARK(BM_FallingBoxesSettle)
    ->ArgNames({"boxes", "spacing_dm"})
    ->Args({1000, 25})
    ->Args({10000, 25})
    ->Args({1000, 15})
    ->Args({10000, 15})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// 20,000 boxes, each an object with a body and a box collider, resting on one floor (each touches
// it, so each has a pair to end when it goes). Timed: making them all until they are in the
// simulation, or destroying them all (each leaves the simulation in its Destroy call), with the
// frame that frees them.
void BodiesOnAFloor(World& world, int count, std::vector<SceneObject*>& out) {
    const int side = static_cast<int>(std::ceil(std::sqrt(double(count))));
    Floor(world, side);
    for (int i = 0; i < count; ++i) {
        auto& o = world.CreateObject("Box");
        const float half = float(side - 1) * kSpacing * 0.5f;
        o.transform().SetPosition(
            {float(i % side) * kSpacing - half, 0.5f, float(i / side) * kSpacing - half});
        o.AddComponent<Rigidbody>();
        o.AddComponent<BoxCollider>();
        out.push_back(&o);
    }
}

void BM_CreateBodies(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        World world;
        std::vector<SceneObject*> objects;
        objects.reserve(size_t(count));
        const auto start = std::chrono::steady_clock::now();
        BodiesOnAFloor(world, count, objects);
        // New bodies join the simulation at its next step or query: one ray cast has them join.
        if (!PhysicsScene::Get(world).physics().Raycast({0.f, 10.f, 0.f}, {0.f, -1.f, 0.f}, 20.f, true, {}))
            state.SkipWithError("the ray met nothing");
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(took.count());  // the World's teardown is not counted
    }
}
BENCHMARK(BM_CreateBodies)->Arg(20000)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_DestroyBodies(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    double freeing = 0.0;
    for (auto _ : state) {
        World world;
        std::vector<SceneObject*> objects;
        BodiesOnAFloor(world, count, objects);
        world.Step(PhysicsWorld::kFixedStep);  // the pairs are found
        const auto start = std::chrono::steady_clock::now();
        for (SceneObject* o : objects)
            Destroy(*o);  // each leaves the simulation at once
        const auto destroyed = std::chrono::steady_clock::now();
        world.Step(1e-4f);  // the frame that frees them (no fixed step in it)
        const auto end = std::chrono::steady_clock::now();
        freeing += std::chrono::duration<double, std::milli>(end - destroyed).count();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
    state.counters["freeing_frame_ms"] = freeing / double(state.iterations());
}
BENCHMARK(BM_DestroyBodies)->Arg(20000)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    Engine::RegisterPhysics();
    return Bench::Run(argc, argv);
}
