#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "engine/ads/ScriptedSdk.h"
#include "tests/Platform.h"

using namespace Engine::Ads;

// Eight threads fire while another subscribes and unsubscribes: every raise reaches the handler
// that stays subscribed, and nothing races (the thread sanitizer runs this).
TEST(SdkEvent, EightThreadsFireWhileHandlersComeAndGo) {
    BREVMOOR_NEEDS_THREADS();
    ScriptedSdk sdk;
    std::atomic<int> closed{0}, loaded{0};
    sdk.interstitialClosed.Subscribe([&](MediationSdk&, const AdEventArgs&) { closed++; });
    sdk.interstitialLoaded.Subscribe([&](MediationSdk&, const InterstitialLoadedArgs&) { loaded++; });
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    constexpr int kPerThread = 500;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            while (!go)
                std::this_thread::yield();
            for (int i = 0; i < kPerThread; ++i) {
                if (t % 2)
                    sdk.FireClosed();
                else
                    sdk.FireLoaded();
            }
        });
    std::thread churn([&] {
        while (!go)
            std::this_thread::yield();
        for (int i = 0; i < 500; ++i) {
            int id = sdk.interstitialClosed.Subscribe([](MediationSdk&, const AdEventArgs&) {});
            sdk.interstitialClosed.Unsubscribe(id);
        }
    });
    go = true;
    for (auto& th : threads)
        th.join();
    churn.join();
    EXPECT_EQ(closed.load(), 4 * kPerThread);
    EXPECT_EQ(loaded.load(), 4 * kPerThread);
    EXPECT_EQ(sdk.interstitialClosed.Count(), 1u);
}

TEST(SdkEvent, HandlerMayUnsubscribeItselfAndOthersDuringRaise) {
    ScriptedSdk sdk;
    std::vector<std::string> calls;
    int first = 0, second = 0;
    // The lambda captures first and second by reference because both ids are known only after
    // Subscribe returns.
    first = sdk.interstitialExpired.Subscribe([&](MediationSdk&, const AdEventArgs&) {
        calls.push_back("first");
        sdk.interstitialExpired.Unsubscribe(first);
        sdk.interstitialExpired.Unsubscribe(second);
    });
    second = sdk.interstitialExpired.Subscribe(
        [&](MediationSdk&, const AdEventArgs&) { calls.push_back("second"); });
    sdk.FireExpired();
    sdk.FireExpired();
    EXPECT_EQ(calls, std::vector<std::string>{"first"});
}
