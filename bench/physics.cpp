// One fixed physics step with trigger dispatch: 200 static colliders, 50 trigger volumes and one
// moving body that keeps crossing the volumes, so every step has enter, stay or exit work.
#include <benchmark/benchmark.h>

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

}  // namespace

BENCHMARK_MAIN();
