/*
 * Feeds hand-written overlap lists to TriggerPairs, with no physics world, and checks the enter,
 * stay and exit events that come out. Events are rendered as short strings, so a whole run of
 * steps compares as one line. Within a step, removals come first and the update second; the update
 * compares the new overlaps with the pairs still held. The last test looks at the held set itself
 * between updates.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/physics/TriggerPairs.h"

using namespace Engine;

namespace {

// Shape 3 in its first life is S(3); the shape that later reuses its slot is S(3, 2).
ShapeId S(uint32_t index, uint32_t generation = 1) {
    return {index, generation};
}

std::string Name(ShapeId s) {
    // One mark for each life after the first: S(1, 2) prints as 1'. The generation must be at
    // least 1, because the subtraction is unsigned.
    return std::to_string(s.index) + std::string(s.generation - 1, '\'');
}

// "enter:1-2 stay:3-4", one step's events in order.
std::string Describe(const std::vector<TriggerEvent>& events) {
    // Indexed by the numeric value of the phase, so the order here must match that of the enum.
    static const char* const kPhase[] = {"enter", "stay", "exit"};
    std::string out;
    for (const TriggerEvent& e : events)
        out +=
            (out.empty() ? "" : " ") + std::string(kPhase[int(e.phase)]) + ":" + Name(e.a) + "-" + Name(e.b);
    return out;
}

struct PairStep {
    std::vector<TriggerPairs::Overlap> overlaps;
    std::vector<ShapeId> removedBefore;  // sides that leave the simulation before this step
};

PairStep Step(std::vector<TriggerPairs::Overlap> overlaps, std::vector<ShapeId> removedBefore = {}) {
    return {std::move(overlaps), std::move(removedBefore)};
}

struct PairCase {
    const char* name;
    std::vector<PairStep> steps;
    std::string expected;  // each step's events, steps separated by " | "
};

TEST(TriggerPairs, EventsFromSuccessiveOverlapSets) {
    // In the row on order, 5-6 entered before 1-2 yet exits after it, and both exits follow the
    // stay. In the row where side 1 leaves, 1-2 enters anew because its old pair was dropped, 1-3
    // vanishes silently and the untouched 4-5 stays.
    const PairCase cases[] = {
        {"enter, stay, exit",
         {Step({{S(1), S(2)}}), Step({{S(1), S(2)}}), Step({})},
         "enter:1-2 | stay:1-2 | exit:1-2"},
        {"either order and repeats count once; events keep the first order",
         {Step({{S(1), S(2)}, {S(2), S(1)}, {S(1), S(2)}}), Step({{S(2), S(1)}})},
         "enter:1-2 | stay:1-2"},
        {"a shape with itself is no pair", {Step({{S(3), S(3)}})}, ""},
        {"enters and stays in report order, exits in a fixed order",
         {Step({{S(5), S(6)}, {S(1), S(2)}, {S(3), S(4)}}), Step({{S(3), S(4)}})},
         "enter:5-6 enter:1-2 enter:3-4 | stay:3-4 exit:1-2 exit:5-6"},
        {"parted for a step, the pair enters again",
         {Step({{S(1), S(2)}}), Step({}), Step({{S(1), S(2)}})},
         "enter:1-2 | exit:1-2 | enter:1-2"},
        {"a side that leaves ends its pairs with no exit; back inside it enters afresh",
         {Step({{S(1), S(2)}, {S(1), S(3)}, {S(4), S(5)}}), Step({{S(1), S(2)}, {S(4), S(5)}}, {S(1)})},
         "enter:1-2 enter:1-3 enter:4-5 | enter:1-2 stay:4-5"},
        {"a side that leaves between its own reports: no stay, no exit",
         {Step({{S(1), S(2)}}), Step({}, {S(2)})},
         "enter:1-2 | "},
        {"a shape in a reused slot is another shape",
         {Step({{S(1), S(2)}}), Step({{S(1, 2), S(2)}})},
         "enter:1-2 | enter:1'-2 exit:1-2"},
    };
    for (const PairCase& c : cases) {
        SCOPED_TRACE(c.name);
        // New for each case, so no pair is carried over from the case before.
        TriggerPairs pairs;
        std::string got;
        for (size_t i = 0; i < c.steps.size(); ++i) {
            // Must precede the update: a pair still held when the update runs would give a stay or
            // an exit instead of an enter or nothing.
            for (ShapeId side : c.steps[i].removedBefore)
                pairs.Remove(side);
            pairs.Update(c.steps[i].overlaps);
            // The separator is added even for a step without events, which is why one expected
            // string ends in " | ".
            got += (i ? " | " : "") + Describe(pairs.events());
        }
        EXPECT_EQ(got, c.expected);
    }
}

TEST(TriggerPairs, CurrentSetFollowsUpdatesAndRemovals) {
    TriggerPairs pairs;
    std::vector<TriggerPairs::Overlap> overlaps{{S(1), S(2)}, {S(3), S(1)}, {S(2), S(3)}};
    pairs.Update(overlaps);
    EXPECT_EQ(pairs.size(), 3u);
    // Asked in the opposite order to the one reported: a pair has no direction.
    EXPECT_TRUE(pairs.Contains(S(2), S(1)));
    EXPECT_TRUE(pairs.Contains(S(1), S(3)));
    // The same slot in another generation is a different shape, and this pair was never reported.
    EXPECT_FALSE(pairs.Contains(S(1), S(1, 2)));

    // Drops both pairs that side 1 belongs to, 1-2 and 3-1, and leaves 2-3.
    pairs.Remove(S(1));
    EXPECT_EQ(pairs.size(), 1u);
    EXPECT_FALSE(pairs.Contains(S(1), S(2)));
    EXPECT_TRUE(pairs.Contains(S(3), S(2)));
    // The events of the last step are left as they were: removal sends nothing.
    EXPECT_EQ(Describe(pairs.events()), "enter:1-2 enter:3-1 enter:2-3");

    // Only the pair still held exits; the two dropped by the removal send nothing, even now.
    pairs.Update({});
    EXPECT_EQ(Describe(pairs.events()), "exit:2-3");
    EXPECT_EQ(pairs.size(), 0u);
}

}  // namespace
