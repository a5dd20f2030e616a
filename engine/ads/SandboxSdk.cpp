#include "engine/ads/SandboxSdk.h"

#include <algorithm>

#include "engine/ads/SandboxAttachment.h"
#include "engine/core/Threads.h"
#include "engine/core/World.h"
#include "engine/core/async/MainThreadQueue.h"
#include "engine/input/Input.h"

namespace Engine::Ads {

namespace {
// Slack for times built by adding doubles: an event stamped 0.1 + 0.2 (0.30000000000000004) is
// still due at game time 0.3. DeliverDue and WorkerLoop must use the same value, or one would see
// work where the other sees none.
constexpr double kDueEpsilon = 1e-9;
}  // namespace

SandboxSdk::SandboxSdk(SandboxConfig config)
    : config_(std::move(config)), rng_(config_.seed), autoClose_(config_.autoCloseSeconds) {
    if constexpr (kHasThreads) worker_ = std::thread([this] { WorkerLoop(); });
}

SandboxSdk::~SandboxSdk() {
    if (world_) Leave();  // closes the ad on its World and lifts the pause
    bool showing = false;
    {
        std::lock_guard lock(mutex_);
        showing = overlay_.showing;  // shown with no World to ride on
        overlay_ = Overlay{};
        stopping_ = true;
    }
    if (showing) NotifyPauseListener(false);
    wake_.notify_all();
    if (worker_.joinable()) worker_.join();
}

// Off the main thread, or with no current World, this does nothing and the old attachment stays.
// world_ is compared last because only the main thread may read it.
void SandboxSdk::EnsureAttached() {
    World* world = World::Current();
    if (!world || !world->IsMainThread() || world == world_) return;
    if (world_) Leave();
    // Replaces another sandbox's attachment on this World, if any; that one detaches.
    world->EmplaceContext<SandboxAttachment>(*world, *this);
    world_ = world;
}

void SandboxSdk::Leave() {
    World* world = world_;
    // The slot may already hold another sandbox's attachment. Erasing that one would detach the
    // wrong SDK, so in that case only this side is cleaned up.
    if (SandboxAttachment* a = SandboxAttachment::For(*world); a && &a->sdk() == this)
        world->EraseContext<SandboxAttachment>();  // its destructor calls Detached
    else
        Detached(*world);
}

void SandboxSdk::Detached(World& world) {
    // Makes a repeated or late call for a World already left harmless.
    if (world_ != &world) return;
    bool showing = false;
    {
        std::lock_guard lock(mutex_);
        showing = overlay_.showing;
        overlay_ = Overlay{};
    }
    // While its World is torn down the overlay's objects are gone already and nothing is touched.
    view_.Close();
    // Needs world_ to lift the pause, so world_ is cleared only at the end.
    SetWorldPaused(false);
    if (showing) NotifyPauseListener(false);
    world_ = nullptr;
}

void SandboxSdk::OnFrame(World& world) {
    if (overlay().showing) {
        AdvanceOverlay(world.unscaledDeltaTime());
        // The back key (Escape on a desktop) closes the ad once its close button shows, as the
        // button does; the key is taken, so it does not pause the game as well.
        if (overlay().closeButtonVisible && Input::GetKeyDown(kBackKey) && TapClose())
            Input::ConsumeKeyDown(kBackKey);
    }
    DeliverDue(world.time());
}

long long SandboxSdk::deliveryRoundTrips() const {
    std::lock_guard lock(mutex_);
    return roundTrips_;
}

// Locks mutex_ itself, and the mutex is not recursive, so callers read the time before they lock.
// On the worker, a handler gets the mark of the last finished delivery, as lastDelivered_ moves
// only after the whole batch.
double SandboxSdk::Now() const {
    World* world = World::Current();
    if (world && world->IsMainThread()) return world->time();
    std::lock_guard lock(mutex_);
    return lastDelivered_;
}

void SandboxSdk::SetLogLevel(SdkLogLevel) {
    EnsureAttached();
}
void SandboxSdk::SetTesting(bool) {
    EnsureAttached();
}
void SandboxSdk::SetAutoCache(AdType, bool) {
    EnsureAttached();
}

// Only queues the outcome; initialized_ changes when the worker applies it. A key of nothing but
// whitespace counts as empty, and its error is added after the configured ones.
void SandboxSdk::Initialize(const std::string& appKey, AdType) {
    EnsureAttached();
    double now = Now();
    std::lock_guard lock(mutex_);
    Scheduled e(Kind::InitFinished);
    e.errors = config_.initErrors;
    // The key is checked, never kept or logged.
    if (appKey.find_first_not_of(" \t\r\n") == std::string::npos)
        e.errors.push_back("application key is empty");
    Schedule(now + config_.initDelaySeconds, std::move(e));
}

void SandboxSdk::Cache(AdType) {
    EnsureAttached();
    double now = Now();
    std::lock_guard lock(mutex_);
    if (!initialized_) {
        // Carries ad id 0, which marks a failure that belongs to no load. Real ids start at 1.
        Schedule(now, Scheduled(Kind::FailedToLoad));
        return;
    }
    if (loading_) return;  // the load under way answers this request too
    loading_ = true;
    loadingId_ = nextAdId_++;
    // The upper bound is raised to the lower one if need be, since the distribution requires min
    // <= max: 2 and 1 give the range 2 to 2.
    double latency = std::uniform_real_distribution<double>(
        config_.loadLatencyMinSeconds,
        std::max(config_.loadLatencyMinSeconds, config_.loadLatencyMaxSeconds))(rng_);
    // Draws lie in [0, 1), so a rate of 0 never fills and 1 always does. The precache draw is made
    // even for a load that will fail, so each load asks for the same three draws.
    bool fills = std::uniform_real_distribution<double>(0, 1)(rng_) < config_.fillRate;
    bool precache = std::uniform_real_distribution<double>(0, 1)(rng_) < config_.precacheShare;
    Scheduled e(fills ? Kind::Loaded : Kind::FailedToLoad, loadingId_, precache);
    Schedule(now + latency, std::move(e));
}

bool SandboxSdk::IsLoaded(AdType) {
    EnsureAttached();
    std::lock_guard lock(mutex_);
    return held_.has_value();
}

bool SandboxSdk::CanShow(AdType, const std::string& placement) {
    EnsureAttached();
    std::lock_guard lock(mutex_);
    bool known = std::find(config_.placements.begin(), config_.placements.end(), placement) !=
                 config_.placements.end();
    return initialized_ && held_ && !overlay_.showing && known;
}

bool SandboxSdk::IsPrecache(AdType) {
    EnsureAttached();
    std::lock_guard lock(mutex_);
    return held_ && held_->precache;
}

bool SandboxSdk::Show(AdType) {
    EnsureAttached();
    double now = Now();
    {
        std::lock_guard lock(mutex_);
        if (!held_ || overlay_.showing) {
            // Every show gets an outcome, so nobody waits for a close that never comes.
            Schedule(now, Scheduled(Kind::ShowFailed));
            return false;
        }
        int id = held_->id;
        // The ad is used up before the failure draw, so a show that fails at random also costs the
        // ad and needs a new Cache.
        held_.reset();
        if (std::uniform_real_distribution<double>(0, 1)(rng_) < config_.showFailureRate) {
            Schedule(now, Scheduled(Kind::ShowFailed, id));
            return false;
        }
        overlay_ = Overlay{true, config_.closeButtonDelaySeconds <= 0, 0};
        // Queued rather than raised here, so handlers hear of it at a delivery, not from inside
        // this call.
        Schedule(now, Scheduled(Kind::Shown, id));
    }
    SetWorldPaused(true);
    NotifyPauseListener(true);
    if (world_ && world_->IsMainThread()) {
        view_.Open(*world_);
        view_.SetCloseButtonVisible(config_.closeButtonDelaySeconds <= 0);
    }
    return true;
}

SandboxSdk::Overlay SandboxSdk::overlay() const {
    std::lock_guard lock(mutex_);
    return overlay_;
}

void SandboxSdk::AdvanceOverlay(double seconds) {
    bool close = false, buttonVisible = false;
    {
        std::lock_guard lock(mutex_);
        if (!overlay_.showing) return;
        overlay_.secondsShown += std::max(0.0, seconds);
        // Slack again: 300 frames of 1/60 s may sum to just under a 5 s delay.
        if (overlay_.secondsShown + 1e-9 >= config_.closeButtonDelaySeconds)
            overlay_.closeButtonVisible = true;
        buttonVisible = overlay_.closeButtonVisible;
        close = autoClose_ && overlay_.secondsShown + 1e-9 >= *autoClose_;
    }
    view_.SetCloseButtonVisible(buttonVisible);
    // CloseOverlay takes the lock itself, so the decision is made under the lock and carried out
    // after it.
    if (close) CloseOverlay();
}

bool SandboxSdk::TapClose() {
    {
        std::lock_guard lock(mutex_);
        if (!overlay_.showing || !overlay_.closeButtonVisible) return false;
    }
    CloseOverlay();
    return true;
}

// Takes effect at the next clock advance and counts from the start of the ad: setting 3 when 4
// seconds have been shown closes it then.
void SandboxSdk::SetAutoCloseSeconds(std::optional<double> seconds) {
    std::lock_guard lock(mutex_);
    autoClose_ = seconds;
}

void SandboxSdk::CloseOverlay() {
    double now = Now();
    {
        std::lock_guard lock(mutex_);
        if (!overlay_.showing) return;
        // Cleared under the same lock as the check, so a second close finds nothing showing and
        // one ad queues one Closed event.
        overlay_ = Overlay{};
        Schedule(now, Scheduled(Kind::Closed));
    }
    view_.Close();
    SetWorldPaused(false);
    NotifyPauseListener(false);
}

void SandboxSdk::SetWorldPaused(bool paused) {
    if (paused) {
        // A World the game had already paused leaves pausedWorld_ false, so closing the ad does
        // not resume it.
        if (!world_ || !world_->IsMainThread() || world_->paused()) return;
        world_->SetPaused(true);
        pausedWorld_ = true;
        return;
    }
    // Only lift a pause this SDK set, on the World it rides on (alive while attached).
    if (pausedWorld_ && world_) world_->SetPaused(false);
    pausedWorld_ = false;
}

void SandboxSdk::Schedule(double at, Scheduled event) {
    // The sequence number breaks ties: Shown and Closed both stamped 3.0 go out in the order they
    // were scheduled.
    queue_.emplace(std::make_pair(at, nextSeq_++), std::move(event));
}

void SandboxSdk::DeliverDue(double gameTime) {
    std::unique_lock lock(mutex_);
    deliverUntil_ = std::max(deliverUntil_, gameTime);
    // The worker is idle here (every delivery is waited for), so when nothing is due it would only
    // move the delivery mark: do that here and spare both threads the wake-up.
    if (completed_ == requested_ &&
        (queue_.empty() || queue_.begin()->first.first > deliverUntil_ + kDueEpsilon)) {
        lastDelivered_ = std::max(lastDelivered_, deliverUntil_);
        return;
    }
    ++roundTrips_;
    long long ticket = ++requested_;
    if constexpr (!kHasThreads) {
        DeliverRound(lock);  // the worker's round, here
        return;
    }
    wake_.notify_all();
    delivered_.wait(lock, [&] { return completed_ >= ticket || stopping_; });
}

// Ad ids tell stale events apart. If ad 2 loads while ad 1 is held, it replaces ad 1, and the
// later Expired for ad 1 no longer matches held_ and is dropped.
bool SandboxSdk::Apply(const Scheduled& e, double at) {
    switch (e.kind) {
        case Kind::InitFinished:
            // Once initialised, a later attempt with errors does not undo it.
            initialized_ = initialized_ || e.errors.empty();
            return true;
        case Kind::Loaded:
            if (e.adId != loadingId_) return false;
            loading_ = false;
            held_ = Held{e.adId, e.precache};
            // Expiry counts from the load's own stamp, not from the frame that delivered it: due
            // at 2.0 with 30 s gives 32.0 even if delivered at 2.01. Zero or less means the ad
            // does not expire.
            if (config_.expirySeconds > 0)
                Schedule(at + config_.expirySeconds, Scheduled(Kind::Expired, e.adId));
            return true;
        case Kind::FailedToLoad:
            if (e.adId != 0) {
                if (e.adId != loadingId_) return false;
                loading_ = false;
            }
            return true;
        case Kind::Expired:
            if (!held_ || held_->id != e.adId) return false;
            held_.reset();
            return true;
        default:
            return true;
    }
}

void SandboxSdk::Raise(const Scheduled& e) {
    switch (e.kind) {
        case Kind::InitFinished: {
            InitializationFinishedArgs args;
            // Left unset on success, so handlers can tell success by the absence of errors.
            if (!e.errors.empty()) args.errors = e.errors;
            initializationFinished.Raise(*this, args);
            break;
        }
        case Kind::Loaded:
            interstitialLoaded.Raise(*this, InterstitialLoadedArgs{e.precache});
            break;
        case Kind::FailedToLoad:
            interstitialFailedToLoad.Raise(*this, {});
            break;
        case Kind::ShowFailed:
            interstitialShowFailed.Raise(*this, {});
            break;
        case Kind::Shown:
            interstitialShown.Raise(*this, {});
            break;
        case Kind::Closed:
            interstitialClosed.Raise(*this, {});
            break;
        case Kind::Expired:
            interstitialExpired.Raise(*this, {});
            break;
    }
}

void SandboxSdk::DeliverRound(std::unique_lock<std::mutex>& lock) {
    long long ticket = requested_;
    double until = deliverUntil_;
    while (!queue_.empty() && queue_.begin()->first.first <= until + kDueEpsilon) {
        auto node = queue_.extract(queue_.begin());
        double at = node.key().first;
        if (!Apply(node.mapped(), at)) continue;
        lock.unlock();
        if constexpr (kHasThreads)
            Raise(node.mapped());
        else
            RaiseFromQueue(std::move(node.mapped()));
        lock.lock();
        if (stopping_) break;
    }
    lastDelivered_ = std::max(lastDelivered_, until);
    completed_ = ticket;
}

void SandboxSdk::RaiseFromQueue(Scheduled event) {
    // The threaded build's handlers hear the event on the worker and post to this queue what
    // they do about it; raised from the queue, the same work runs at the same place of the frame.
    std::shared_ptr<MainThreadQueue> queue = world_ ? world_->mainThreadQueue() : nullptr;
    if (!queue) {
        Raise(event);  // no World to ride on: at once, as the worker would before returning
        return;
    }
    queue->Post([alive = std::weak_ptr<bool>(alive_), this, event = std::move(event)] {
        if (alive.lock()) Raise(event);
    });
}

void SandboxSdk::WorkerLoop() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return stopping_ || requested_ > completed_; });
        if (stopping_) break;
        DeliverRound(lock);
        delivered_.notify_all();
    }
    completed_ = requested_;
    delivered_.notify_all();
}

}  // namespace Engine::Ads
