// The ad network stand-in's start-up, request configuration, app-state events and
// shared load rules.
#include "kits/services/AdNetworkService.h"

#include <algorithm>
#include <cmath>

#include "engine/Log.h"
#include "engine/UntrustedInput.h"
#include "engine/Time.h"
#include "engine/QualitySettings.h"
#include "kits/services/ServiceHub.h"

namespace rw::services {

using nlohmann::json;

// Starts the simulated ad network and holds rules that ad loads and shows draw on: the load
// decision, injected show failures, revenue conversion, guarded listener calls and the adaptive
// banner size. The state sits in hub->network, which Initialize takes from new through starting to
// started. DecideNetworkLoad refuses loads until that start has answered. Completions and results
// are delivered through closures posted on the Hub, not from inside the call.
const char* ToString(AdPosition position) {
    switch (position) {
    case AdPosition::Top: return "Top";
    case AdPosition::Bottom: return "Bottom";
    case AdPosition::TopLeft: return "TopLeft";
    case AdPosition::TopRight: return "TopRight";
    case AdPosition::BottomLeft: return "BottomLeft";
    case AdPosition::BottomRight: return "BottomRight";
    case AdPosition::Center: return "Center";
    case AdPosition::Custom: return "Custom";
    }
    return "Unknown";
}

// Derives the height from the width at 6.4 to 1, limits it to 50 to 90, then caps it at 15 percent
// of the screen height. A width of 728 on a screen 400 high gives 114, limited to 90, then capped
// to 60. A width of 320 on a screen 800 high gives 50.
AdSize AdSize::AnchoredAdaptive(int width) {
    // At least 1, so a screen that reports size zero still yields a positive width.
    const int screenW = std::max(1, rw::Screen::width());
    const int screenH = std::max(1, rw::Screen::height());
    const int w = width == kFullWidth || width <= 0 ? screenW : width;
    int h = static_cast<int>(std::lround(w / 6.4));
    h = std::clamp(h, 50, 90);
    // The outer max makes the 50 minimum win over the cap: on a screen 300 high, 15 percent would
    // be 45, but the height stays 50.
    h = std::max(50, std::min(h, static_cast<int>(screenH * 0.15f)));
    return {w, h, true};
}

namespace TestAdUnits {
bool IsTestUnit(const std::string& adUnitId) {
    return adUnitId == kBanner || adUnitId == kMediumRectangle || adUnitId == kInterstitial ||
           adUnitId == kRewarded || adUnitId == kAppOpen;
}
} // namespace TestAdUnits

namespace detail {

bool InternetReachable() {
    return rw::Application::internetReachability() != rw::NetworkReachability::NotReachable;
}

// Returns the error for a load, or nullopt for a fill, and sets latency to the delay before the
// answer. The first matching rule wins, and requests that are invalid in themselves are answered
// without delay.
std::optional<AdError> DecideNetworkLoad(Hub& hub, FormatOptions& format, const std::string& adUnit,
                                         const char* formatName, float& latency) {
    latency = hub.Latency(&format);
    if (!hub.network.initialized) {
        latency = 0.0f;
        return AdError{AdErrorCode::InvalidRequest, "The ad service has not started: call AdNetworkService::Initialize first"};
    }
    if (adUnit.empty()) {
        latency = 0.0f;
        return AdError{AdErrorCode::InvalidRequest, "Invalid request: the ad unit id is empty"};
    }
    if (!InternetReachable()) return AdError{AdErrorCode::NetworkError, "Network error: the internet is not reachable"};
    if (format.alwaysFailLoads) {
        hub.Record("AdNetwork", "note", "FailureInjected", {{"format", formatName}, {"rule", "alwaysFailLoads"}});
        return AdError{AdErrorCode::NoFill, "No fill (injected: alwaysFailLoads)"};
    }
    if (format.failNextLoads > 0) {
        // Uses up one injected failure per refused load, so the option runs out by itself.
        --format.failNextLoads;
        hub.Record("AdNetwork", "note", "FailureInjected",
                   {{"format", formatName}, {"rule", "failNextLoads"}, {"left", format.failNextLoads}});
        return AdError{AdErrorCode::NoFill, "No fill (injected: failNextLoads)"};
    }
    // Test units skip only the fill rate. The start, network and injected failure checks above
    // still apply to them, so failures can be tried out with test ids.
    if (TestAdUnits::IsTestUnit(adUnit)) return std::nullopt;
    if (!hub.Chance(format.fillRate)) return AdError{AdErrorCode::NoFill, "No fill"};
    return std::nullopt;
}

// Uses up one injected show failure and reports whether there was one. It changes the counter, so
// call it exactly once per show attempt: with failNextShows at 1 the first call returns true and
// the next false.
bool TakeShowFailure(FormatOptions& format) {
    if (format.failNextShows <= 0) return false;
    --format.failNextShows;
    return true;
}

// Converts dollars to millionths, halved for non-personalized ads: 0.0125 gives 12500, or 6250
// when halved. Rounding instead of truncating keeps binary fractions from losing a micro.
int64_t RevenueMicros(const FormatOptions& format, bool nonPersonalized) {
    const double usd = format.revenue * (nonPersonalized ? 0.5 : 1.0);
    return static_cast<int64_t>(std::llround(usd * 1'000'000.0));
}

// Keeps an exception in a listener from reaching the caller, so the remaining callbacks in a loop
// still run. The second handler catches thrown values that do not derive from std::exception and
// have no message to log.
void Guarded(const char* what, const std::function<void()>& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        Log::Error(std::string("services: a listener of ") + what + " threw: " + e.what());
    } catch (...) {
        Log::Error(std::string("services: a listener of ") + what + " threw");
    }
}

} // namespace detail

namespace AdNetworkService {

namespace {
InitializationStatus ReadyStatus(float latency) {
    InitializationStatus s;
    s.adapters["StandInNetwork"] = {AdapterState::Ready, "Local stand-in network", latency};
    s.adapters["StandInHouseAds"] = {AdapterState::Ready, "Local stand-in house ads", latency};
    return s;
}

// Test device ids go into the log as a count only, not as their values.
json ConfigJson(const RequestConfiguration& c) {
    return json{{"tagForUnderAgeOfConsent", static_cast<int>(c.tagForUnderAgeOfConsent)},
                {"tagForChildDirectedTreatment", static_cast<int>(c.tagForChildDirectedTreatment)},
                {"maxAdContentRating", c.maxAdContentRating},
                {"testDeviceIds", c.testDeviceIds.size()}};
}
} // namespace

void SetApplicationId(std::string applicationId) {
    detail::Hub* hub = detail::Hub::Get();
    if (!hub) return;
    hub->network.applicationId = std::move(applicationId);
    hub->Record("AdNetwork", "call", "SetApplicationId", {{"applicationId", hub->network.applicationId}});
}

void SetRequestConfiguration(const RequestConfiguration& configuration) {
    detail::Hub* hub = detail::Hub::Get();
    if (!hub) return;
    hub->network.configuration = configuration;
    hub->Record("AdNetwork", "call", "SetRequestConfiguration", ConfigJson(configuration));
}

RequestConfiguration GetRequestConfiguration() {
    detail::Hub* hub = detail::Hub::Get();
    // Returns a copy, so editing it changes nothing until it is passed to SetRequestConfiguration.
    return hub ? hub->network.configuration : RequestConfiguration{};
}

void SetRaiseAdEventsOnMainThread(bool value) {
    detail::Hub* hub = detail::Hub::Get();
    if (!hub) return;
    hub->network.eventsOnMainThread = value;
    // The game is single-threaded: the stand-in delivers on the main thread either way.
    hub->Record("AdNetwork", "call", "SetRaiseAdEventsOnMainThread",
                {{"value", value}, {"delivery", "main thread (always)"}});
}

void SetAppPauseOnFullScreenAd(bool value) {
    detail::Hub* hub = detail::Hub::Get();
    if (!hub) return;
    hub->network.pauseOnFullScreenAd = value;
    hub->Record("AdNetwork", "call", "SetAppPauseOnFullScreenAd", {{"value", value}});
}

void Initialize(std::function<void(const InitializationStatus&)> completion) {
    detail::Hub* hub = detail::Hub::Get();
    if (!hub) {
        Log::Error("AdNetworkService::Initialize: no runtime");
        return;
    }
    auto& n = hub->network;
    hub->Record("AdNetwork", "call", "Initialize",
                {{"applicationId", n.applicationId}, {"state", n.initialized ? "started" : n.initializing ? "starting" : "new"}});
    if (n.initialized) {
        // Once started, each further call still gets its completion, posted rather than run inside
        // Initialize, with a latency of 0.
        hub->Post(0.0f, [hub, completion] {
            if (completion) detail::Guarded("AdNetworkService::Initialize", [&] { completion(ReadyStatus(0.0f)); });
        });
        return;
    }
    // Queued before the check below, so callers that arrive during the start are answered together
    // with the first one.
    n.pendingInit.push_back(std::move(completion));
    if (n.initializing) return;
    n.initializing = true;
    const float latency = hub->Latency(nullptr);
    hub->Post(latency, [hub, latency] {
        auto& net = hub->network;
        // Set before the completions run, so they can begin loading ads immediately.
        net.initialized = true;
        net.initializing = false;
        const InitializationStatus status = ReadyStatus(latency);
        json adapters = json::object();
        for (const auto& [name, a] : status.adapters) adapters[name] = a.state == AdapterState::Ready ? "Ready" : "NotReady";
        hub->Record("AdNetwork", "event", "Initialized", {{"adapters", adapters}});
        // The list is moved to a local before the loop, so the completions run on a list that the
        // shared state no longer holds.
        auto pending = std::move(net.pendingInit);
        net.pendingInit.clear();
        // Empty completions are queued like the others and skipped here; each remaining one is
        // guarded separately, so one that throws does not stop the rest.
        for (auto& fn : pending)
            if (fn) detail::Guarded("AdNetworkService::Initialize", [&] { fn(status); });
    });
}

bool IsInitialized() {
    detail::Hub* hub = detail::Hub::Get();
    return hub && hub->network.initialized;
}

bool IsInitializing() {
    detail::Hub* hub = detail::Hub::Get();
    return hub && hub->network.initializing;
}

rw::Callback<AppState>& AppStateChanged() {
    // Stands in when there is no hub. Listeners added to it do not move to the hub's callback
    // later.
    static rw::Callback<AppState> orphan;
    detail::Hub* hub = detail::Hub::Get();
    return hub ? hub->network.appStateChanged : orphan;
}

} // namespace AdNetworkService

} // namespace rw::services
