#include <string>
#include <vector>

#include "engine/core/Reflect.h"
#include "engine/scene/SceneFile.h"
#include "game/Environment/DoorOpening.h"
#include "game/Environment/DoorOpeningInterior.h"
#include "tests/game/Environment/HouseFixture.h"

using Brevmoor::Environment::DoorOpening;
using Brevmoor::Environment::DoorOpeningInterior;
using Engine::Vec3;
using HouseTest::HouseRig;

namespace {

// The two door classes differ in clip names, field names and warning wording only.
struct Outer {
    using Door = DoorOpening;
    static constexpr const char* kOpen = "Open";
    static constexpr const char* kClose = "Close";
    // The zone and blocker fields have different names in the two classes, so the typed tests can
    // set them only through this function. It runs while the door object is still inactive.
    static void Wire(Door& d, Engine::Collider& zone, Engine::Collider& blocker) {
        d._interactionTrigger = &zone;
        d._doorCollider = &blocker;
    }
    static std::string Missing(const std::string& clip, const std::string& door) {
        return "[DoorOpening] Animation clip '" + clip + "' not found on door '" + door + "'";
    }
};
struct Interior {
    using Door = DoorOpeningInterior;
    static constexpr const char* kOpen = "OpenInteriorDoor";
    static constexpr const char* kClose = "CloseInteriorDoor";
    static void Wire(Door& d, Engine::Collider& zone, Engine::Collider& blocker) {
        d.interactionTrigger = &zone;
        d.doorCollider = &blocker;
    }
    // The test compares whole strings, so the closing full stop and the shorter wording count as
    // much as the clip and door names.
    static std::string Missing(const std::string& clip, const std::string& door) {
        return "[DoorOpeningInterior] Clip '" + clip + "' not found on '" + door + "'.";
    }
};

template <class Kind>
class EnvironmentDoorTest : public ::testing::Test {
protected:
    using Door = typename Kind::Door;
    // The clip list selects the case: the default gives both clips, a list with other names gives
    // a player that lacks them, and an empty list leaves out the animation player.
    Door& Make(const std::string& name, Vec3 position,
               std::vector<std::string> clips = {Kind::kOpen, Kind::kClose}) {
        // The lambda needs no capture because the list it fills is static.
        return rig.template Door<Door>(name, position, clips,
                                       [](Door& d, Engine::Collider& zone, Engine::Collider& blocker) {
                                           Kind::Wire(d, zone, blocker);
                                           blockers.push_back(&blocker);
                                       });
    }
    // The index follows the order of Make calls within one test: 0 is the first door, 1 the
    // second.
    static Engine::Collider* Blocker(int i) { return blockers[static_cast<size_t>(i)]; }
    // The list outlives each test while the worlds do not. Without this, index 0 would still be a
    // collider from an earlier test's destroyed world.
    void SetUp() override { blockers.clear(); }

    HouseRig rig;
    static inline std::vector<Engine::Collider*> blockers;
};

using DoorKinds = ::testing::Types<Outer, Interior>;
// Each TYPED_TEST below runs once per struct, with TypeParam as Outer and then Interior.
TYPED_TEST_SUITE(EnvironmentDoorTest, DoorKinds);

TYPED_TEST(EnvironmentDoorTest, TogglesOnlyWhileThePlayerStandsInItsZone) {
    // The fixture base depends on TypeParam, so its members are found only through this->.
    auto& door = this->Make("Front", {0, 0, 0});
    auto* animation = door.object().template GetComponent<Engine::Animation>();
    auto* zone = door.object().template GetComponent<Engine::BoxCollider>();
    Engine::Collider* blocker = this->Blocker(0);
    EXPECT_TRUE(zone->isTrigger());
    EXPECT_TRUE(blocker->enabled());
    EXPECT_FALSE(animation->isPlaying());

    door.TryToggle();  // from outside: nothing
    EXPECT_FALSE(door.IsOpened());
    EXPECT_FALSE(animation->isPlaying());

    // The zone is 4 units wide around the door and so reaches z = 2; z = 1 is inside it.
    this->rig.WalkTo({0, 0, 1});
    EXPECT_TRUE(door.IsPlayerInZone());
    EXPECT_EQ(TypeParam::Door::CurrentNearby(), &door);
    door.TryToggle();
    EXPECT_TRUE(door.IsOpened());
    EXPECT_FALSE(blocker->enabled());  // at once, not at the clip's end
    EXPECT_TRUE(animation->IsPlaying(TypeParam::kOpen));
    // Moves the opening clip on by 0.02 s, so the time check below can tell a closing clip started
    // from its beginning from one that took over the old position.
    this->rig.world.Step(HouseTest::kStep);
    door.TryToggle();  // quickly again: the closing clip replaces the opening one
    EXPECT_FALSE(door.IsOpened());
    EXPECT_TRUE(blocker->enabled());
    EXPECT_TRUE(animation->IsPlaying(TypeParam::kClose));
    EXPECT_LT(animation->time(), 0.01f);

    this->rig.WalkOut();
    EXPECT_EQ(TypeParam::Door::CurrentNearby(), nullptr);
    door.TryToggle();
    EXPECT_FALSE(door.IsOpened());
    EXPECT_TRUE(this->rig.log.Messages().empty());
}

TYPED_TEST(EnvironmentDoorTest, MissingClipsWarnAndMissingPartsAreSkipped) {
    auto& noClips = this->Make("Cellar", {0, 0, 0}, {"Creak"});
    this->rig.WalkTo({0, 0, 0});
    noClips.TryToggle();
    noClips.TryToggle();
    // The first toggle opens and the second closes, so each missing clip is reported once and in
    // that order.
    EXPECT_EQ(this->rig.log.Messages(Engine::LogLevel::Warning),
              (std::vector<std::string>{TypeParam::Missing(TypeParam::kOpen, "Cellar"),
                                        TypeParam::Missing(TypeParam::kClose, "Cellar")}));
    EXPECT_TRUE(this->Blocker(0)->enabled());  // the collider followed both toggles

    // Drops the two warnings so that the last check sees only what the second door logs.
    this->rig.log.Clear();
    // At 20 units away this zone cannot overlap the first, as each reaches only 2 units from its
    // centre.
    auto& bare = this->Make("Shed", {20, 0, 0}, {});  // no animation player: only the collider
    this->rig.WalkTo({20, 0, 0});
    bare.TryToggle();
    EXPECT_TRUE(bare.IsOpened());
    EXPECT_FALSE(this->Blocker(1)->enabled());
    EXPECT_TRUE(this->rig.log.Messages().empty());
}

TYPED_TEST(EnvironmentDoorTest, TheNearbyDoorFallsBackToAZoneThatStillHoldsThePlayer) {
    using Door = typename TypeParam::Door;
    auto& a = this->Make("A", {0, 0, 0});
    auto& b = this->Make("B", {3, 0, 0});  // the zones overlap from x = 1 to 2
    auto nearby = [] {
        Door* d = Door::CurrentNearby();
        return d ? d->object().name() : std::string("none");
    };
    this->rig.WalkTo({-1, 0, 0});
    EXPECT_EQ(nearby(), "A");
    this->rig.WalkTo({1.5f, 0, 0});
    EXPECT_EQ(nearby(), "B");  // the last one entered
    this->rig.WalkTo({-1, 0, 0});
    EXPECT_EQ(nearby(), "A");  // left B, still in A
    this->rig.WalkTo({1.5f, 0, 0});
    this->rig.WalkTo({4, 0, 0});
    EXPECT_EQ(nearby(), "B");  // left A, which was not the nearby one
    // Coming back from x = 4, the player enters A while still inside B, so A is now the last one
    // entered.
    this->rig.WalkTo({1.5f, 0, 0});
    EXPECT_EQ(nearby(), "A");
    EXPECT_TRUE(b.IsPlayerInZone());

    // A door that goes away while the player stands in it stops being the nearby one.
    a.object().SetActive(false);
    // No step has run since the door was switched off, so the fallback must happen during
    // deactivation itself. The same holds for the destroyed door below.
    EXPECT_EQ(nearby(), "B");
    this->rig.world.Destroy(b.object());
    EXPECT_EQ(nearby(), "none");
    a.object().SetActive(true);
    this->rig.world.Step(HouseTest::kStep);  // entered afresh
    EXPECT_EQ(nearby(), "A");

    // Only the player counts.
    this->rig.WalkOut();
    Engine::SceneObject& crate = this->rig.world.CreateObject("Crate");
    crate.AddComponent<Engine::BoxCollider>();
    crate.AddComponent<Engine::Rigidbody>()->SetIsKinematic(true);
    this->rig.world.Step(HouseTest::kStep);
    EXPECT_EQ(nearby(), "none");
}

// Front's zone spans x = -2 to 2 and Hall's -1 to 3, so x = 0.5 is in both and x = -1.5 only in
// Front's. Each class must therefore keep its own nearby door.
TEST(EnvironmentDoors, OuterAndInteriorDoorsAreNearbyIndependently) {
    HouseRig rig;
    auto& outer = rig.Door<DoorOpening>("Front", {0, 0, 0}, {"Open", "Close"},
                                        [](auto& d, auto& zone, auto&) { d._interactionTrigger = &zone; });
    auto& inner = rig.Door<DoorOpeningInterior>(
        "Hall", {1, 0, 0}, {}, [](auto& d, auto& zone, auto&) { d.interactionTrigger = &zone; });
    rig.WalkTo({0.5f, 0, 0});
    EXPECT_EQ(DoorOpening::CurrentNearby(), &outer);
    EXPECT_EQ(DoorOpeningInterior::CurrentNearby(), &inner);
    rig.WalkTo({-1.5f, 0, 0});
    EXPECT_EQ(DoorOpening::CurrentNearby(), &outer);
    EXPECT_EQ(DoorOpeningInterior::CurrentNearby(), nullptr);
}

TEST(EnvironmentDoors, AnOuterDoorConfiguredOpenStartsWithItsDoorwayFree) {
    HouseRig rig;
    Engine::Collider* blocker = nullptr;
    // The open flag has to be set here, before the object is activated. The collider pointer is
    // saved through the reference capture because the rig returns only the door.
    auto& door = rig.Door<DoorOpening>("Back", {0, 0, 0}, {"Open", "Close"}, [&](auto& d, auto&, auto& leaf) {
        d._isOpened = true;
        d._doorCollider = &leaf;
        blocker = &leaf;
    });
    rig.world.Step(HouseTest::kStep);
    EXPECT_FALSE(blocker->enabled());
    // Starting open changes the collider without playing the opening clip.
    EXPECT_FALSE(door.object().GetComponent<Engine::Animation>()->isPlaying());
}

// The first object uses the keys openClip and closeClip, which must fill _openClip and _closeClip.
// The second gives neither and must keep the defaults, and its dump must use the current names.
TEST(EnvironmentDoors, InteriorClipNamesLoadFromTheirFormerFieldNames) {
    Engine::World world;
    const char* scene = R"({"objects": [
      {"name": "Bathroom", "id": "old", "components": [
        {"type": "DoorOpeningInterior", "openClip": "OpenBathroom", "closeClip": "CloseBathroom"}]},
      {"name": "Kitchen", "id": "new", "components": [{"type": "DoorOpeningInterior"}]}]})";
    auto result = Engine::BuildSceneFromText(world, scene, "House.json", "House", 0);
    // The error list is tested for emptiness first because the message reads its first element.
    ASSERT_TRUE(result.ok()) << (result.errors.empty() ? "" : result.errors[0].ToString());
    world.SetActiveScene(*result.scene);
    world.ActivateScene(*result.scene);
    auto* old = world.FindByIdOrPath("old")->GetComponent<DoorOpeningInterior>();
    EXPECT_EQ(old->_openClip, "OpenBathroom");
    EXPECT_EQ(old->_closeClip, "CloseBathroom");
    auto dump = Engine::Registry::Dump(*world.FindByIdOrPath("new")->GetComponent<DoorOpeningInterior>());
    EXPECT_EQ(dump["_openClip"], "OpenInteriorDoor");
    EXPECT_EQ(dump["_closeClip"], "CloseInteriorDoor");
    EXPECT_EQ(dump["state"]["_isOpened"], false);
}

}  // namespace
