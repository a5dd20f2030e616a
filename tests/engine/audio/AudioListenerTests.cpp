#include <gtest/gtest.h>

#include "engine/audio/AudioListener.h"
#include "engine/core/World.h"

using namespace Engine;

namespace {

// The listener in use follows enabling, disabling and destroying, and with two enabled it is
// the first in scene order, whichever was enabled first.
TEST(AudioListenerTest, TheOneInUseFollowsItsObjects) {
    World world;
    EXPECT_EQ(AudioListener::Find(world), nullptr);
    auto& first = world.CreateObject("First");
    auto& second = world.CreateObject("Second");
    second.SetActive(false);
    auto* a = first.AddComponent<AudioListener>();
    auto* b = second.AddComponent<AudioListener>();
    EXPECT_EQ(AudioListener::Find(world), a);
    first.SetActive(false);
    EXPECT_EQ(AudioListener::Find(world), nullptr);
    second.SetActive(true);
    EXPECT_EQ(AudioListener::Find(world), b);
    first.SetActive(true);  // enabled last, but first in the scene
    EXPECT_EQ(AudioListener::Find(world), a);
    a->SetEnabled(false);
    EXPECT_EQ(AudioListener::Find(world), b);
    Destroy(second);
    EXPECT_EQ(AudioListener::Find(world), nullptr);
    a->SetEnabled(true);
    EXPECT_EQ(AudioListener::Find(world), a);
}

}  // namespace
