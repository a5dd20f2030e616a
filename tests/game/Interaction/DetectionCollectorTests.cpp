#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Reflect.h"
#include "tests/game/Interaction/InteractionFixture.h"

using namespace InteractionTest;
using Engine::Vec3;

namespace {

struct Placed {
    const char* name;
    Vec3 position;
};

/// Items switched on one frame apart, so they enter the volume in the listed order.
std::vector<Probe*> PlaceInOrder(Engine::World& w, const std::vector<Placed>& items) {
    std::vector<Probe*> out;
    for (const Placed& p : items) {
        Probe& probe = Item(w, p.name, p.position);
        probe.object().SetActive(false);
        out.push_back(&probe);
    }
    for (Probe* p : out) {
        p->object().SetActive(true);
        w.Step(kStep);
    }
    return out;
}

/// Enough frames for the volume to fill and a selection pass to run (interval 0.1 s).
void UntilNextPass(Engine::World& w) {
    Frames(w, 6);
}

const float kSin10 = std::sin(10.f * Engine::Math::kDeg2Rad);
const float kCos10 = std::cos(10.f * Engine::Math::kDeg2Rad);

TEST(DetectionCollectorScoring, ChoosesByDistanceAndAngleAndKeepsItsChoice) {
    struct Case {
        const char* name;
        std::vector<Placed> items;  // in the order they enter
        const char* expected;
    };
    const Case cases[] = {
        {"2 ahead (-0.4) beats 1 away at 10 degrees (-10.1)",
         {{"Near", {kSin10, 0, kCos10}}, {"Far", {0, 0, 2}}},
         "Far"},
        {"equal scores: the first met wins", {{"Left", {-1, 0, 2}}, {"Right", {1, 0, 2}}}, "Left"},
        {"equal scores, the other order", {{"Right", {1, 0, 2}}, {"Left", {-1, 0, 2}}}, "Right"},
        {"exactly maxAngle (beside) is allowed", {{"Beside", {1, 0, 0}}}, "Beside"},
        {"just behind maxAngle is not", {{"Behind", {1, 0, -0.02f}}}, "none"},
        {"an empty volume", {}, "none"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::World w;
        auto& collector = Collector(w);
        TargetLog events;
        events.Follow(collector.OnTargetChanged);
        PlaceInOrder(w, c.items);
        UntilNextPass(w);
        EXPECT_EQ(NameOf(collector.Current()), c.expected);
        Frames(w, 20);  // four more passes over a still scene: no flip
        EXPECT_EQ(events.seen, std::string(c.expected) == "none" ? std::vector<std::string>{}
                                                                 : std::vector<std::string>{c.expected});
    }
}

TEST(DetectionCollectorScoring, LineOfSightSkipsHiddenCandidatesButNotOnesBehindInteractables) {
    struct Case {
        const char* name;
        bool requireLineOfSight;
        bool blockerIsInteractable;
        const char* expected;
    };
    const Case cases[] = {
        {"behind a wall: the next best visible one", true, false, "Aside"},
        {"behind another interactable: still visible", true, true, "Ahead"},
        {"without the test the wall does not matter", false, false, "Ahead"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::World w;
        auto& collector = Collector(w, false);
        collector.requireLineOfSight = c.requireLineOfSight;
        // The blocker crosses the line to "Ahead" at z = 2; its own centre is far off to the side,
        // so as a candidate it scores worst of all.
        auto& blocker = Box(w, "Shelf", {1.2f, 0, 2}, Vec3(3, 1, 0.1f));
        if (c.blockerIsInteractable) blocker.object().AddComponent<Probe>();
        Item(w, "Ahead", {0, 0, 4});  // -1.6
        Item(w, "Aside", {2, 0, 2});  // -45.8
        collector.object().SetActive(true);
        UntilNextPass(w);
        EXPECT_EQ(NameOf(collector.Current()), c.expected);
    }
}

TEST(DetectionCollectorEvents, TheLastCandidateLeavingClearsTheChoiceAtTheExit) {
    Engine::World w;
    auto& collector = Collector(w, false);
    collector.selectInterval = 1.f;
    auto& key = Item(w, "Key", {0, 0, 2});
    collector.object().SetActive(true);
    TargetLog events;
    events.Follow(collector.OnTargetChanged);
    Frames(w, 52);  // filled at once, chosen at the pass one second in
    ASSERT_EQ(collector.Current(), &key);

    key.transform().SetPosition({0, 0, 50});
    w.Step(kStep);  // the exit, long before the next pass
    EXPECT_EQ(events.seen, (std::vector<std::string>{"Key", "none"}));
    EXPECT_TRUE(collector.Candidates().empty());
}

TEST(DetectionCollectorEvents, ACandidateSwitchedOffOrDestroyedIsDroppedAtTheNextPass) {
    for (bool destroy : {false, true}) {
        SCOPED_TRACE(destroy ? "destroyed" : "switched off");
        Engine::World w;
        auto& collector = Collector(w);
        auto& key = Item(w, "Key", {0, 0, 2});
        Item(w, "Far", {0, 0, 6});
        UntilNextPass(w);
        ASSERT_EQ(collector.Current(), &key);
        TargetLog events;
        events.Follow(collector.OnTargetChanged);
        if (destroy)
            w.Destroy(key.object());
        else
            key.object().SetActive(false);
        w.Step(kStep);
        UntilNextPass(w);
        // Dropped as the choice (none), then the pass goes on to the next best.
        EXPECT_EQ(events.seen, (std::vector<std::string>{"none", "Far"}));
        EXPECT_EQ(collector.Candidates().size(), 1u);
    }
}

TEST(DetectionCollectorEvents, DisablingAnnouncesNoneAndEmptiesTheSetWhichTheVolumeRefills) {
    Engine::World w;
    auto& collector = Collector(w);
    auto& key = Item(w, "Key", {0, 0, 2});
    UntilNextPass(w);
    ASSERT_EQ(collector.Current(), &key);
    TargetLog events;
    events.Follow(collector.OnTargetChanged);

    collector.SetEnabled(false);
    EXPECT_EQ(collector.Current(), nullptr);
    EXPECT_TRUE(collector.Candidates().empty());
    collector.SetEnabled(true);  // a pass at once: nothing yet
    EXPECT_EQ(collector.Current(), nullptr);
    collector.SetEnabled(false);  // none again, though nothing was chosen
    EXPECT_EQ(events.seen, (std::vector<std::string>{"none", "none"}));

    collector.SetEnabled(true);
    w.Step(kStep);  // the stay hook refills the set
    EXPECT_EQ(collector.Candidates().size(), 1u);
    UntilNextPass(w);
    EXPECT_EQ(collector.Current(), &key);
    EXPECT_EQ(Engine::Registry::Dump(collector)["state"]["selectionRoutine"], true);
}

}  // namespace
