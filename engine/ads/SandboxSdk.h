#pragma once
// SandboxSdk: the embedded mediation SDK. It simulates an ad network (SandboxConfig) and raises
// its events on its own thread, stamped in game time: once per frame, before the main-thread
// queue is drained, the main thread lets the worker deliver every event that is due and waits
// until it has, so a run with the same seed and frame times is the same run. A frame with nothing
// due costs no round trip to the worker. A build without threads (engine/core/Threads.h) has no
// worker: the main thread takes the due events itself and raises them from the World's
// main-thread queue, where the threaded build's handlers post their work.
//
// Implements: initialisation delay and errors, fill rate, load latency, precache ads, expiry,
// show failures, one interstitial on screen at a time with its own clock, a close button after
// closeButtonDelaySeconds (then the back key, Escape, closes it too), autoCloseSeconds, the world
// and audio paused while the ad shows, and its overlay drawn through SandboxOverlay.
// Does not: talk to a network, or keep more than one ad.
//
// It rides on one World at a time, the current one when an operation is called, through a
// SandboxAttachment in that World's slot. An ad still on screen when that World goes (or when the
// SDK moves to another World) ends with it, without a closed event. Destroy the SDK on the main
// thread.
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <thread>

#include "engine/ads/MediationSdk.h"
#include "engine/ads/SandboxConfig.h"
#include "engine/ads/SandboxOverlay.h"

namespace Engine {
class World;
}

namespace Engine::Ads {

class SandboxAttachment;

class SandboxSdk : public MediationSdk {
public:
    /// Closes the ad once its close button shows, as a phone's back key does.
    static constexpr const char* kBackKey = "Escape";

    explicit SandboxSdk(SandboxConfig config = {});
    ~SandboxSdk() override;

    void SetLogLevel(SdkLogLevel level) override;
    void SetTesting(bool testing) override;
    void SetAutoCache(AdType type, bool autoCache) override;
    void Initialize(const std::string& appKey, AdType types) override;
    void Cache(AdType type) override;
    bool IsLoaded(AdType type) override;
    bool CanShow(AdType type, const std::string& placement) override;
    bool IsPrecache(AdType type) override;
    bool Show(AdType type) override;

    /// Main thread. The worker raises every event due at or before `gameTime`; returns when it
    /// has, or at once, without waking the worker, when nothing is due. A handler must not call
    /// this (it would wait for itself).
    void DeliverDue(double gameTime);

    struct Overlay {
        bool showing = false;
        bool closeButtonVisible = false;
        double secondsShown = 0;  // the overlay's own clock
    };
    Overlay overlay() const;
    /// Main thread: advances the overlay's clock (unscaled frame time; the world is paused).
    void AdvanceOverlay(double seconds);
    /// A tap on the close button; false (and nothing happens) while the button is not shown.
    bool TapClose();
    void SetAutoCloseSeconds(std::optional<double> seconds);
    const SandboxConfig& config() const { return config_; }
    /// The overlay's objects while an ad shows (main thread).
    const SandboxOverlay& view() const { return view_; }

    /// Game time for stamping events: the current World's time, else the last delivery time.
    double Now() const;
    /// Main thread: delivery, overlay clock and pause ride on the current World's frame, through
    /// an attachment in its slot (leaving the World it rode on before). Called by every operation.
    void EnsureAttached();
    /// The World it rides on, or nullptr (main thread).
    World* attachedWorld() const { return world_; }
    /// How many times the main thread has woken the worker and waited for it (DeliverDue).
    long long deliveryRoundTrips() const;

private:
    friend class SandboxAttachment;
    enum class Kind { InitFinished, Loaded, FailedToLoad, ShowFailed, Shown, Closed, Expired };
    struct Scheduled {
        explicit Scheduled(Kind k, int id = 0, bool pre = false) : kind(k), adId(id), precache(pre) {}
        Kind kind;
        int adId;
        bool precache;
        std::vector<std::string> errors;
    };
    void Schedule(double at, Scheduled event);  // lock held
    void WorkerLoop();
    /// Raises every event due by deliverUntil_ in order (the worker's round; without threads the
    /// main thread's, inside DeliverDue). Lock held on entry and exit, released around raising.
    void DeliverRound(std::unique_lock<std::mutex>& lock);
    /// Without threads: raises `event` from the attached World's main-thread queue.
    void RaiseFromQueue(Scheduled event);
    /// Applies the event's state change; false when it is stale and must not be raised. Lock held.
    bool Apply(const Scheduled& event, double at);
    void Raise(const Scheduled& event);
    void CloseOverlay();  // main thread, lock not held
    void SetWorldPaused(bool paused);
    /// The attachment's frame hook: the overlay's clock, then what is due.
    void OnFrame(World& world);
    /// The attachment is going (with its World, or because the SDK leaves it).
    void Detached(World& world);
    /// Ends the attachment to world_ from this side (moving to another World, or destruction).
    void Leave();

    SandboxConfig config_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable delivered_;
    std::multimap<std::pair<double, long long>, Scheduled> queue_;
    long long nextSeq_ = 0;
    double deliverUntil_ = -1;
    double lastDelivered_ = 0;
    long long requested_ = 0;
    long long completed_ = 0;
    bool stopping_ = false;

    std::mt19937 rng_;
    bool initialized_ = false;
    bool loading_ = false;
    int nextAdId_ = 1;
    int loadingId_ = 0;
    struct Held {
        int id;
        bool precache;
    };
    std::optional<Held> held_;
    Overlay overlay_;
    std::optional<double> autoClose_;

    long long roundTrips_ = 0;
    World* world_ = nullptr;                       // main thread only; set while its attachment lives
    bool pausedWorld_ = false;                     // main thread only: this SDK paused world_
    SandboxOverlay view_{[this] { TapClose(); }};  // main thread only

    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);  // for work it left in a queue
    std::thread worker_;                                          // none in a build without threads
};

}  // namespace Engine::Ads
