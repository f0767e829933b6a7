// The ad mediation stand-in: start-up with a key and ad units, the self-refreshing
// banner, interstitials and rewarded videos, each event naming its serving network.
#include "kits/services/AdMediationService.h"

#include "engine/Log.h"
#include "kits/services/AdNetworkTypes.h"
#include "kits/services/ServiceHub.h"

namespace rw::services {

using nlohmann::json;

// Simulates an ad mediation SDK on top of the shared Hub: public calls record themselves, update
// hub->mediation and post closures that raise the events later. Interstitials and rewarded ads run
// through one load, ready and show path selected by Kind, while banners keep their own map,
// refresh timer and impression flag. A load settles success or failure at the call through
// DecideLoad, and its posted answer applies the result only if the unit still carries the same
// token. InitializeSdk has to answer with success before a load can fill.
const char* ToString(MediationBannerPosition position) {
    switch (position) {
    case MediationBannerPosition::TopLeft: return "TopLeft";
    case MediationBannerPosition::TopCenter: return "TopCenter";
    case MediationBannerPosition::TopRight: return "TopRight";
    case MediationBannerPosition::Centered: return "Centered";
    case MediationBannerPosition::CenterLeft: return "CenterLeft";
    case MediationBannerPosition::CenterRight: return "CenterRight";
    case MediationBannerPosition::BottomLeft: return "BottomLeft";
    case MediationBannerPosition::BottomCenter: return "BottomCenter";
    case MediationBannerPosition::BottomRight: return "BottomRight";
    }
    return "Unknown";
}

namespace {

constexpr const char* kService = "AdMediation";

enum class Kind { Banner, Interstitial, Rewarded };

const char* KindName(Kind k) {
    switch (k) {
    case Kind::Banner: return "Banner";
    case Kind::Interstitial: return "Interstitial";
    default: return "Rewarded";
    }
}
const char* FormatCode(Kind k) {
    switch (k) {
    case Kind::Banner: return "BANNER";
    case Kind::Interstitial: return "INTER";
    default: return "REWARDED";
    }
}
// Builds the name used in the event log, for example Name(Kind::Rewarded, "Load") gives
// "Rewarded.Load".
std::string Name(Kind k, const char* what) { return std::string(KindName(k)) + "." + what; }

// Returns a mutable reference on purpose: DecideLoad and TakeShowFailure count the injected
// failures down in place, so a copy would make them repeat without end.
FormatOptions& FormatOf(detail::Hub& hub, Kind k) {
    auto& m = hub.MutableOptions().mediation;
    switch (k) {
    case Kind::Banner: return m.banner;
    case Kind::Interstitial: return m.interstitial;
    default: return m.rewarded;
    }
}

MediationFormatEvents& EventsOf(detail::Hub& hub, Kind k) {
    switch (k) {
    case Kind::Banner: return hub.mediation.bannerEvents;
    case Kind::Interstitial: return hub.mediation.interstitialEvents;
    default: return hub.mediation.rewardedEvents;
    }
}

// Only for the full-screen kinds. Kind::Banner would land in the interstitial map, because banners
// live in hub.mediation.banners with a different state type.
std::map<std::string, detail::MediationUnit>& UnitsOf(detail::Hub& hub, Kind k) {
    return k == Kind::Rewarded ? hub.mediation.rewardeds : hub.mediation.interstitials;
}

json InfoJson(const MediationAdInfo& i) {
    return json{{"adUnit", i.adUnitIdentifier}, {"format", i.adFormat}, {"network", i.networkName},
                {"placement", i.placement}, {"revenue", i.revenue}, {"precision", i.revenuePrecision}};
}

json ErrorJson(const MediationErrorInfo& e) { return json{{"code", e.Code()}, {"message", e.message}}; }

// Takes a by value, so the caller's object is untouched. Keys present in both end up with b's
// value.
json Merged(json a, const json& b) {
    a.update(b);
    return a;
}

// Returns the error a load will answer with, or nullopt for a fill, and sets latency to the delay
// before that answer. The checks run in a fixed order and the first match wins, so a load refused
// for an earlier reason does not use up an injected failure.
std::optional<MediationErrorInfo> DecideLoad(detail::Hub& hub, Kind kind, const std::string& unit, float& latency) {
    FormatOptions& format = FormatOf(hub, kind);
    latency = hub.Latency(&format);
    const auto& m = hub.mediation;
    if (!m.answered) {
        // A call made too early is answered without the simulated delay, as is an empty unit id
        // below. The other failures keep the format's latency, like a real round trip.
        latency = 0.0f;
        return MediationErrorInfo{MediationErrorCode::NotInitialized, "The SDK has not started: call InitializeSdk and wait for SdkInitialized"};
    }
    if (!m.success) return MediationErrorInfo{MediationErrorCode::Unspecified, "The SDK failed to start"};
    if (unit.empty()) {
        latency = 0.0f;
        return MediationErrorInfo{MediationErrorCode::Unspecified, "The ad unit id is empty"};
    }
    if (!detail::InternetReachable()) return MediationErrorInfo{MediationErrorCode::NoNetwork, "No network connection"};
    if (format.alwaysFailLoads) {
        hub.Record(kService, "note", "FailureInjected", {{"format", KindName(kind)}, {"rule", "alwaysFailLoads"}});
        return MediationErrorInfo{MediationErrorCode::NoFill, "No fill (injected: alwaysFailLoads)"};
    }
    if (format.failNextLoads > 0) {
        // Each refused load uses up one failure. With failNextLoads at 2, the first load records
        // left 1, the second left 0, and the third goes on to the fill rate.
        --format.failNextLoads;
        hub.Record(kService, "note", "FailureInjected",
                   {{"format", KindName(kind)}, {"rule", "failNextLoads"}, {"left", format.failNextLoads}});
        return MediationErrorInfo{MediationErrorCode::NoFill, "No fill (injected: failNextLoads)"};
    }
    if (!hub.Chance(format.fillRate)) return MediationErrorInfo{MediationErrorCode::NoFill, "No fill"};
    return std::nullopt;
}

// Runs when a load answers, not when it is requested, so the networks, the revenue setting and the
// consent flag are those of that later moment. A format revenue of 0.02 gives 0.02 with consent
// and 0.01 without. The placement stays empty here; ShowFullScreen fills it in on its own copy.
MediationAdInfo MakeInfo(detail::Hub& hub, Kind kind, const std::string& unit) {
    MediationAdInfo info;
    info.adUnitIdentifier = unit;
    info.adFormat = FormatCode(kind);
    const auto& networks = hub.Options().mediation.networks;
    // The fallback keeps Pick from being handed an empty list and gives each ad a network name
    // even when none is configured.
    info.networkName = networks.empty() ? "HouseExchange" : hub.Pick(networks);
    info.networkPlacement = info.networkName + "/" + KindName(kind);
    // The counter is shared by all formats and moves on with each fill, so successive fills get
    // different creative identifiers.
    info.creativeIdentifier = "creative-" + std::to_string(hub.mediation.nextToken++);
    info.revenue = FormatOf(hub, kind).revenue * (hub.mediation.hasConsent ? 1.0 : 0.5);
    return info;
}

// ---- full-screen ---------------------------------------------------------------------

void LoadFullScreen(Kind kind, const std::string& unit) {
    detail::Hub* hub = detail::Hub::Get();
    if (!hub) return;
    // operator[] creates the unit's state on its first load; there is no separate registration,
    // and the ids given to InitializeSdk are not consulted.
    auto& u = UnitsOf(*hub, kind)[unit];
    hub->Record(kService, "call", Name(kind, "Load"), {{"adUnit", unit}, {"loaded", u.loaded}, {"loading", u.loading}});
    // A repeated call is logged but starts nothing, so it raises no second Loaded or LoadFailed.
    // After a failure both flags are false and the unit can be loaded again.
    if (u.loaded || u.loading) return;
    ++hub->mediation.loads;
    u.loading = true;
    // The posted answer carries this number and is dropped if the unit's token has moved on by
    // then.
    const uint64_t token = ++u.token;
    float latency = 0.0f;
    // The outcome is fixed now rather than when the answer arrives, so injected failures are used
    // up in the order of the calls, and losing the network during the wait does not change the
    // result.
    std::optional<MediationErrorInfo> error = DecideLoad(*hub, kind, unit, latency);
    hub->Post(latency, [hub, kind, unit, token, error] {
        auto& units = UnitsOf(*hub, kind);
        // The unit is looked up again instead of capturing the reference from the call, so the
        // closure depends only on the hub and its own copies.
        auto it = units.find(unit);
        if (it == units.end() || it->second.token != token) return;
        auto& unitState = it->second;
        // Cleared before any event is raised, so a LoadFailed listener can call Load again at once
        // without being turned away as a duplicate.
        unitState.loading = false;
        if (error) {
            ++hub->mediation.failures;
            hub->Record(kService, "event", Name(kind, "LoadFailed"), Merged(json{{"adUnit", unit}}, ErrorJson(*error)));
            EventsOf(*hub, kind).LoadFailed.Invoke(unit, *error);
            return;
        }
        ++hub->mediation.fills;
        unitState.loaded = true;
        unitState.info = MakeInfo(*hub, kind, unit);
        hub->Record(kService, "event", Name(kind, "Loaded"), InfoJson(unitState.info));
        // Listeners receive a copy, so whatever they do to the unit during the event leaves the
        // info they are reading unchanged.
        const MediationAdInfo info = unitState.info;
        EventsOf(*hub, kind).Loaded.Invoke(unit, info);
    });
}

// Uses find rather than operator[], so asking about a unit that was never loaded does not add an
// entry for it.
bool IsReady(Kind kind, const std::string& unit) {
    detail::Hub* hub = detail::Hub::Get();
    if (!hub || !hub->mediation.answered || !hub->mediation.success) return false;
    auto& units = UnitsOf(*hub, kind);
    auto it = units.find(unit);
    return it != units.end() && it->second.loaded;
}

// Checks readiness, then whether the screen is taken, then an injected failure, and only then
// posts the opening of the panel. Every outcome reaches the caller as an event raised after this
// function has returned.
void ShowFullScreen(Kind kind, const std::string& unit, const std::string& placement) {
    detail::Hub* hub = detail::Hub::Get();
    if (!hub) return;
    hub->Record(kService, "call", Name(kind, "Show"), {{"adUnit", unit}, {"placement", placement}});
    auto& units = UnitsOf(*hub, kind);
    auto it = units.find(unit);
    const bool ready = hub->mediation.answered && hub->mediation.success && it != units.end() && it->second.loaded;
    // Copied here because the posted closures outlive this call, and the unit may already hold a
    // newer ad when they run. An unready unit still gets its id and format filled in, so
    // DisplayFailed listeners can tell what failed.
    MediationAdInfo info = ready ? it->second.info : MediationAdInfo{};
    if (!ready) {
        info.adUnitIdentifier = unit;
        info.adFormat = FormatCode(kind);
    }
    info.placement = placement;
    // Captures by reference, which works because it is only called inside this function. The
    // closure it posts holds its own copies.
    auto fail = [&](MediationErrorCode code, std::string message) {
        MediationErrorInfo error{code, std::move(message)};
        hub->Post(0.0f, [hub, kind, unit, error, info] {
            hub->Record(kService, "event", Name(kind, "DisplayFailed"), Merged(InfoJson(info), ErrorJson(error)));
            EventsOf(*hub, kind).DisplayFailed.Invoke(unit, error, info);
        });
    };
    if (!ready) return fail(MediationErrorCode::AdNotReady, "No ad is ready for this ad unit");
    // Tested before the ad is used up: a show refused because another ad is on screen leaves this
    // one loaded, and it can be shown later.
    if (hub->fullScreenBusy) return fail(MediationErrorCode::AnotherAdShowing, "Another full-screen ad is on screen");
    FormatOptions& format = FormatOf(*hub, kind);
    it->second.loaded = false;  // a show uses the ad up, failed or not
    if (detail::TakeShowFailure(format)) {
        hub->Record(kService, "note", "FailureInjected", {{"format", KindName(kind)}, {"rule", "failNextShows"}});
        return fail(MediationErrorCode::Unspecified, "The ad failed to display (injected: failNextShows)");
    }
    ++hub->mediation.shows;
    // Set at the call rather than in the closure below, so a second Show made before the panel
    // opens already gets AnotherAdShowing. The flag sits on the hub itself, not in the mediation
    // state, and is cleared when the panel closes.
    hub->fullScreenBusy = true;
    // Read now, so changing showSeconds before the panel opens does not affect this show.
    const float seconds = format.showSeconds;
    hub->Post(0.0f, [hub, kind, unit, info, seconds] {
        AdPanel::Content content;
        content.service = kService;
        content.format = KindName(kind);
        content.network = info.networkName;
        content.adUnit = unit;
        content.seconds = seconds;
        content.rewarded = kind == Kind::Rewarded;
        AdPanel::Handlers handlers;
        // Only rewarded ads install this handler. The reward hangs on the countdown finishing, not
        // on closing, so a panel closed early grants nothing.
        if (kind == Kind::Rewarded) {
            handlers.countdownFinished = [hub, unit, info] {
                hub->Post(0.0f, [hub, unit, info] {
                    // The reward is the struct's default, label "coins" and amount 1; it does not
                    // vary by ad unit or network.
                    MediationReward reward;
                    hub->Record(kService, "event", "Rewarded.ReceivedReward",
                                Merged(InfoJson(info), json{{"label", reward.label}, {"amount", reward.amount}}));
                    hub->mediation.rewardedEvents.ReceivedReward.Invoke(unit, reward, info);
                });
            };
        }
        handlers.clicked = [hub, kind, unit, info] {
            hub->Record(kService, "event", Name(kind, "Clicked"), InfoJson(info));
            EventsOf(*hub, kind).Clicked.Invoke(unit, info);
        };
        handlers.closed = [hub, kind, unit, info](bool watched) {
            hub->Post(0.0f, [hub, kind, unit, info, watched] {
                // Focus and the busy flag are restored before Hidden is raised. A Hidden listener
                // can therefore resume the game or show another ad straight away; with the flag
                // still set, that show would fail.
                hub->SetFocusFromPanel(true);
                hub->fullScreenBusy = false;
                hub->Record(kService, "event", Name(kind, "Hidden"), Merged(InfoJson(info), json{{"watchedToEnd", watched}}));
                EventsOf(*hub, kind).Hidden.Invoke(unit, info);
            });
        };
        // The panel opens and the game loses focus before Displayed goes out, so listeners already
        // see the state the event announces.
        hub->Panel()->Open(content, handlers);
        hub->SetFocusFromPanel(false);
        hub->Record(kService, "event", Name(kind, "Displayed"), InfoJson(info));
        EventsOf(*hub, kind).Displayed.Invoke(unit, info);
        // Revenue is paid on display, in the same step as Displayed; it does not wait for the
        // countdown or depend on the ad being watched to the end.
        hub->Record(kService, "event", Name(kind, "RevenuePaid"), InfoJson(info));
        EventsOf(*hub, kind).RevenuePaid.Invoke(unit, info);
    });
}

// ---- banner --------------------------------------------------------------------------

detail::MediationBanner* FindBanner(detail::Hub& hub, const std::string& unit) {
    // The pointer leads into the map and is good only until that banner is erased. Posted closures
    // therefore capture the unit id and search again.
    auto it = hub.mediation.banners.find(unit);
    return it == hub.mediation.banners.end() ? nullptr : &it->second;
}

// Calls on a unit without a banner are logged and ignored.
detail::MediationBanner* BannerFor(detail::Hub& hub, const std::string& unit, const char* what, json fields = json::object()) {
    detail::MediationBanner* b = FindBanner(hub, unit);
    fields["adUnit"] = unit;
    // The call is recorded either way; this field marks the ones that had no effect. Callers must
    // test the returned pointer before writing to it.
    if (!b) fields["ignored"] = "no banner for this ad unit: call CreateBanner first";
    hub.Record(kService, "call", std::string("Banner.") + what, fields);
    return b;
}

// Called both when a load answers and after ShowBanner, since content and visibility can arrive in
// either order; whichever comes second pays. Show, hide and show again on the same content pays
// once, while a successful refresh clears impressionDone and the new content pays again.
void BannerRevenueIfShown(detail::Hub& hub, const std::string& unit) {
    detail::MediationBanner* b = FindBanner(hub, unit);
    if (!b || !b->visible || !b->loaded || b->impressionDone) return;
    // Marked before the event is raised, so a listener that shows the banner again cannot trigger
    // a second payment for the same content.
    b->impressionDone = true;
    const MediationAdInfo info = b->info;
    hub.Record(kService, "event", "Banner.RevenuePaid", InfoJson(info));
    hub.mediation.bannerEvents.RevenuePaid.Invoke(unit, info);
}

// Starts a load for the first content or a refresh. It does not check for a load in progress:
// CreateBanner calls it only for a new banner, and the tick skips banners that are loading. The
// loaded flag is left alone, so the old content keeps showing until the answer arrives.
void LoadBanner(detail::Hub& hub, const std::string& unit) {
    detail::MediationBanner* b = FindBanner(hub, unit);
    if (!b) return;
    ++hub.mediation.loads;
    b->loading = true;
    b->refreshTimer = 0.0f;
    const uint64_t token = ++b->token;
    float latency = 0.0f;
    std::optional<MediationErrorInfo> error = DecideLoad(hub, Kind::Banner, unit, latency);
    hub.Record(kService, "note", "Banner.Load", {{"adUnit", unit}});
    detail::Hub* hp = &hub;
    hub.Post(latency, [hp, unit, token, error] {
        detail::MediationBanner* banner = FindBanner(*hp, unit);
        if (!banner || banner->token != token) return;
        banner->loading = false;
        // Restarted at the answer, so the refresh period does not include the load time. With a
        // period of 30 seconds and a latency of 2, refreshes start about 32 seconds apart.
        banner->refreshTimer = 0.0f;
        if (error) {
            ++hp->mediation.failures;
            // A failed refresh also drops the earlier content, so IsBannerShowing turns false
            // until a later load fills.
            banner->loaded = false;
            hp->Record(kService, "event", "Banner.LoadFailed", Merged(json{{"adUnit", unit}}, ErrorJson(*error)));
            hp->mediation.bannerEvents.LoadFailed.Invoke(unit, *error);
            return;
        }
        ++hp->mediation.fills;
        banner->loaded = true;
        banner->impressionDone = false;
        banner->info = MakeInfo(*hp, Kind::Banner, unit);
        const MediationAdInfo info = banner->info;
        hp->Record(kService, "event", "Banner.Loaded", InfoJson(info));
        hp->mediation.bannerEvents.Loaded.Invoke(unit, info);
        // Pays at once if the banner is already visible. It searches by unit id again because a
        // Loaded listener may have hidden or destroyed the banner.
        BannerRevenueIfShown(*hp, unit);
    });
}

} // namespace

namespace detail {
// Advances the refresh timers by dt seconds and reloads the banners that are due. Hidden banners
// are refreshed too, since visibility is not tested.
void MediationTickBanners(Hub& hub, float dt) {
    if (hub.mediation.banners.empty()) return;
    const float period = hub.Options().mediation.bannerRefreshSeconds;
    // The due units are gathered first and loaded after the loop, so no load changes banner state
    // while the map is being walked.
    std::vector<std::string> due;
    for (auto& [unit, b] : hub.mediation.banners) {
        // A paused banner keeps its timer value: stopped at 20 of 30 seconds, it needs 10 more
        // once auto refresh is started again.
        if (!b.autoRefresh || b.loading) continue;
        b.refreshTimer += dt;
        if (b.refreshTimer >= period) due.push_back(unit);
    }
    for (const std::string& unit : due) {
        hub.Record(kService, "note", "Banner.Refresh", {{"adUnit", unit}});
        LoadBanner(hub, unit);
    }
}
// Counts a click only on a banner that is visible and has content; others raise nothing.
void MediationClickBanner(Hub& hub, const std::string& unit) {
    MediationBanner* b = FindBanner(hub, unit);
    if (!b || !b->visible || !b->loaded) return;
    const MediationAdInfo info = b->info;
    hub.Record(kService, "event", "Banner.Clicked", InfoJson(info));
    hub.mediation.bannerEvents.Clicked.Invoke(unit, info);
}
} // namespace detail

namespace AdMediationService {

void SetSdkKey(std::string key) {
    detail::Hub* hub = detail::Hub::Get();
    if (!hub) return;
    // The key is read when the start answers, so setting it after that point no longer changes the
    // result.
    hub->mediation.sdkKey = std::move(key);
    hub->Record(kService, "call", "SetSdkKey", {{"key", Redact(hub->mediation.sdkKey)}});
}

void SetVerboseLogging(bool enabled) {
    detail::Hub* hub = detail::Hub::Get();
    if (!hub) return;
    hub->mediation.verbose = enabled;
    hub->Record(kService, "call", "SetVerboseLogging", {{"enabled", enabled}});
}

void SetTestDeviceAdvertisingIdentifiers(std::vector<std::string> ids) {
    detail::Hub* hub = detail::Hub::Get();
    if (!hub) return;
    // Advertising identifiers: how many were given, nothing made from them.
    const std::size_t count = ids.size();
    // The count was taken above because the vector's contents are unspecified once it has been
    // moved from.
    hub->mediation.testDevices = std::move(ids);
    hub->Record(kService, "call", "SetTestDeviceAdvertisingIdentifiers", {{"count", count}});
}

void SetIsAgeRestrictedUser(bool value) {
    detail::Hub* hub = detail::Hub::Get();
    if (!hub) return;
    hub->mediation.ageRestricted = value;
    hub->Record(kService, "call", "SetIsAgeRestrictedUser", {{"value", value}});
}

void SetHasUserConsent(bool value) {
    detail::Hub* hub = detail::Hub::Get();
    if (!hub) return;
    hub->mediation.hasConsent = value;
    hub->Record(kService, "call", "SetHasUserConsent", {{"value", value}});
}

// The first call starts the SDK, a call during the start joins it, and a call after the answer
// only repeats the result.
void InitializeSdk(std::vector<std::string> adUnitIds) {
    detail::Hub* hub = detail::Hub::Get();
    if (!hub) {
        Log::Error("AdMediationService::InitializeSdk: no runtime");
        return;
    }
    auto& m = hub->mediation;
    // Recorded before the list is moved into the state below, otherwise the log could show an
    // empty one. The key is logged only in redacted form.
    hub->Record(kService, "call", "InitializeSdk",
                {{"adUnits", adUnitIds}, {"key", Redact(m.sdkKey)}, {"verbose", m.verbose},
                 {"ageRestricted", m.ageRestricted}, {"hasConsent", m.hasConsent}});
    m.adUnits = std::move(adUnitIds);
    // The stored result is raised again for all listeners, without a new start. A start that
    // failed for lack of a key stays failed even if a key is set afterwards.
    if (m.answered) {
        hub->Post(0.0f, [hub] {
            MediationSdkConfiguration c{hub->mediation.success};
            hub->mediation.sdkInitialized.Invoke(c);
        });
        return;
    }
    // The pending answer serves this call too; only the ad unit list has been replaced.
    if (m.initializing) return;
    m.initializing = true;
    hub->Post(hub->Latency(nullptr), [hub] {
        auto& ms = hub->mediation;
        // The state is settled before SdkInitialized is raised, so a listener can start loading
        // from inside the event.
        ms.initializing = false;
        ms.answered = true;
        ms.success = !ms.sdkKey.empty() && !hub->Options().mediation.initFails;
        if (ms.sdkKey.empty()) Log::Error("AdMediationService: no SDK key; call SetSdkKey before InitializeSdk");
        MediationSdkConfiguration c{ms.success};
        hub->Record(kService, "event", "SdkInitialized", {{"success", c.isSuccessfullyInitialized}, {"countryCode", c.countryCode}});
        ms.sdkInitialized.Invoke(c);
    });
}

bool IsInitialized() {
    detail::Hub* hub = detail::Hub::Get();
    return hub && hub->mediation.answered && hub->mediation.success;
}

rw::Callback<const MediationSdkConfiguration&>& SdkInitialized() {
    // Gives callers a valid reference when there is no hub. Listeners added to it are not carried
    // over to the hub's callback, so subscribe once the runtime exists.
    static rw::Callback<const MediationSdkConfiguration&> orphan;
    detail::Hub* hub = detail::Hub::Get();
    return hub ? hub->mediation.sdkInitialized : orphan;
}

void CreateBanner(const std::string& adUnit, MediationBannerPosition position) {
    detail::Hub* hub = detail::Hub::Get();
    if (!hub) return;
    const bool exists = FindBanner(*hub, adUnit) != nullptr;
    hub->Record(kService, "call", "Banner.Create",
                {{"adUnit", adUnit}, {"position", ToString(position)}, {"exists", exists}});
    // An existing banner keeps its position, content and settings; UpdateBannerPosition is the way
    // to move it.
    if (exists) return;
    // The entry must exist before LoadBanner runs, because that function returns without loading
    // for an unknown unit.
    detail::MediationBanner& b = hub->mediation.banners[adUnit];
    b.position = position;
    b.autoRefresh = true;  // on from creation, as such banners are
    LoadBanner(*hub, adUnit);
}

void SetBannerBackgroundColor(const std::string& adUnit, glm::vec4 rgba) {
    detail::Hub* hub = detail::Hub::Get();
    if (!hub) return;
    if (auto* b = BannerFor(*hub, adUnit, "SetBackgroundColor", {{"rgba", {rgba.r, rgba.g, rgba.b, rgba.a}}})) b->background = rgba;
}

void SetBannerWidth(const std::string& adUnit, float width) {
    detail::Hub* hub = detail::Hub::Get();
    if (!hub) return;
    if (auto* b = BannerFor(*hub, adUnit, "SetWidth", {{"width", width}})) b->width = width;
}

void SetBannerExtraParameter(const std::string& adUnit, const std::string& key, const std::string& value) {
    detail::Hub* hub = detail::Hub::Get();
    if (!hub) return;
    if (auto* b = BannerFor(*hub, adUnit, "SetExtraParameter", {{"key", key}, {"value", value}})) b->extras[key] = value;
}

void StartBannerAutoRefresh(const std::string& adUnit) {
    detail::Hub* hub = detail::Hub::Get();
    if (!hub) return;
    if (auto* b = BannerFor(*hub, adUnit, "StartAutoRefresh")) b->autoRefresh = true;
}

void StopBannerAutoRefresh(const std::string& adUnit) {
    detail::Hub* hub = detail::Hub::Get();
    if (!hub) return;
    if (auto* b = BannerFor(*hub, adUnit, "StopAutoRefresh")) b->autoRefresh = false;
}

void ShowBanner(const std::string& adUnit) {
    detail::Hub* hub = detail::Hub::Get();
    if (!hub) return;
    if (auto* b = BannerFor(*hub, adUnit, "Show")) {
        b->visible = true;
        // Posted so that RevenuePaid is not raised from inside this call. Visibility is tested
        // again by then: a show followed directly by a hide pays nothing.
        hub->Post(0.0f, [hub, adUnit] { BannerRevenueIfShown(*hub, adUnit); });
    }
}

void HideBanner(const std::string& adUnit) {
    detail::Hub* hub = detail::Hub::Get();
    if (!hub) return;
    // Hiding affects visibility only. Loads and auto refresh go on, so content is normally ready
    // when the banner is shown again.
    if (auto* b = BannerFor(*hub, adUnit, "Hide")) b->visible = false;
}

void DestroyBanner(const std::string& adUnit) {
    detail::Hub* hub = detail::Hub::Get();
    if (!hub) return;
    // Erasing the entry discards the settings and the timer along with the content, and a pending
    // load answer that finds no banner raises nothing.
    if (BannerFor(*hub, adUnit, "Destroy")) hub->mediation.banners.erase(adUnit);
}

void UpdateBannerPosition(const std::string& adUnit, MediationBannerPosition position) {
    detail::Hub* hub = detail::Hub::Get();
    if (!hub) return;
    if (auto* b = BannerFor(*hub, adUnit, "UpdatePosition", {{"position", ToString(position)}})) b->position = position;
}

bool BannerExists(const std::string& adUnit) {
    detail::Hub* hub = detail::Hub::Get();
    return hub && FindBanner(*hub, adUnit);
}

bool IsBannerShowing(const std::string& adUnit) {
    detail::Hub* hub = detail::Hub::Get();
    if (!hub) return false;
    const detail::MediationBanner* b = FindBanner(*hub, adUnit);
    return b && b->visible && b->loaded;
}

MediationFormatEvents& Banner() {
    static MediationFormatEvents orphan;
    detail::Hub* hub = detail::Hub::Get();
    return hub ? hub->mediation.bannerEvents : orphan;
}

void LoadInterstitial(const std::string& adUnit) { LoadFullScreen(Kind::Interstitial, adUnit); }
bool IsInterstitialReady(const std::string& adUnit) { return IsReady(Kind::Interstitial, adUnit); }
void ShowInterstitial(const std::string& adUnit, const std::string& placement) {
    ShowFullScreen(Kind::Interstitial, adUnit, placement);
}
MediationFormatEvents& Interstitial() {
    static MediationFormatEvents orphan;
    detail::Hub* hub = detail::Hub::Get();
    return hub ? hub->mediation.interstitialEvents : orphan;
}

void LoadRewardedAd(const std::string& adUnit) { LoadFullScreen(Kind::Rewarded, adUnit); }
bool IsRewardedAdReady(const std::string& adUnit) { return IsReady(Kind::Rewarded, adUnit); }
void ShowRewardedAd(const std::string& adUnit, const std::string& placement) {
    ShowFullScreen(Kind::Rewarded, adUnit, placement);
}
MediationFormatEvents& Rewarded() {
    static MediationFormatEvents orphan;
    detail::Hub* hub = detail::Hub::Get();
    return hub ? hub->mediation.rewardedEvents : orphan;
}

} // namespace AdMediationService

} // namespace rw::services
