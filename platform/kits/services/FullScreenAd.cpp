// Full-screen ads of the ad network stand-in: loading, showing through the ad panel,
// and the opened / impression / paid / reward / closed events.
#include "kits/services/FullScreenAd.h"

#include "engine/Log.h"
#include "kits/services/ServiceHub.h"

namespace rw::services {

using nlohmann::json;

// Loads, shows and retires one-shot full-screen ads. The typed Load functions share one template,
// which settles the outcome at once and delivers it later through the hub's Post. ShowImpl then
// reserves the screen, and its posted task opens the panel and raises the opened, impression and
// paid events. The panel reports back through handlers that lead to the reward callback,
// PanelClicked or PanelClosed. The hub's fullScreenBusy flag is shared between ads: an accepted
// show sets it, and closing, Destroy or the destructor clears it. Queued show work holds weak
// pointers, so an ad may go away between steps.
const char* ToString(FullScreenFormat format) {
    switch (format) {
    case FullScreenFormat::Interstitial: return "Interstitial";
    case FullScreenFormat::Rewarded: return "Rewarded";
    case FullScreenFormat::AppOpen: return "AppOpen";
    }
    return "Unknown";
}

namespace {
// Returns a reference into the hub's live options, not a copy, so the load and show helpers work
// on the stored settings themselves.
FormatOptions& FormatOf(detail::Hub& hub, FullScreenFormat f) {
    auto& n = hub.MutableOptions().network;
    switch (f) {
    case FullScreenFormat::Rewarded: return n.rewarded;
    case FullScreenFormat::AppOpen: return n.appOpen;
    default: return n.interstitial;
    }
}
std::string Name(FullScreenFormat f, const char* what) { return std::string(ToString(f)) + "." + what; }
} // namespace

struct FullScreenAdAccess {
    // The error, latency, network name and npa flag are all fixed during the call; only the answer
    // waits for the latency. Changing the options after Load therefore does not alter a load
    // already under way.
    template <class T>
    static void Load(FullScreenFormat format, std::string adUnitId, const AdRequest& request,
                     std::function<void(std::shared_ptr<T>, std::optional<AdError>)> completion) {
        detail::Hub* hub = detail::Hub::Get();
        if (!hub) {
            Log::Error(std::string(ToString(format)) + "Ad::Load: no runtime");
            return;
        }
        json extras = request.extras;
        hub->Record("AdNetwork", "call", Name(format, "Load"), {{"adUnit", adUnitId}, {"extras", extras}});
        ++hub->network.loads;
        float latency = 0.0f;
        std::optional<AdError> error = detail::DecideNetworkLoad(*hub, FormatOf(*hub, format), adUnitId, ToString(format), latency);
        // Read now because `request` is the caller's reference and may be gone when the posted
        // task runs.
        const bool npa = request.NonPersonalized();
        std::string network = hub->Chance(0.5f) ? "StandInNetwork" : "StandInHouseAds";
        hub->Post(latency, [hub, format, adUnitId, error, npa, network, completion = std::move(completion)] {
            if (error) {
                ++hub->network.failures;
                hub->Record("AdNetwork", "event", Name(format, "LoadFailed"),
                            {{"adUnit", adUnitId}, {"code", error->Code()}, {"message", error->message}});
                if (completion) completion(nullptr, error);
                return;
            }
            ++hub->network.fills;
            // make_shared needs a public constructor, and the Passkey keeps other code from using
            // it. The ad must be owned by a shared_ptr, because ShowImpl and PanelClosed call
            // weak_from_this.
            auto ad = std::make_shared<T>(FullScreenAd::Passkey{}, format, adUnitId, network, npa);
            hub->Record("AdNetwork", "event", Name(format, "Loaded"),
                        {{"adUnit", adUnitId}, {"ad", ad->Serial()}, {"network", network}});
            // The completion has to keep a copy of the pointer; otherwise the ad is destroyed as
            // soon as this task ends.
            if (completion) completion(ad, std::nullopt);
        });
    }
};

void InterstitialAd::Load(std::string adUnitId, const AdRequest& request, LoadCompletion completion) {
    FullScreenAdAccess::Load<InterstitialAd>(FullScreenFormat::Interstitial, std::move(adUnitId), request, std::move(completion));
}
// The class and the format must agree: the panel is marked as rewarded by the format, while the
// reward item is found by casting to RewardedAd.
void RewardedAd::Load(std::string adUnitId, const AdRequest& request, LoadCompletion completion) {
    FullScreenAdAccess::Load<RewardedAd>(FullScreenFormat::Rewarded, std::move(adUnitId), request, std::move(completion));
}
void AppOpenAd::Load(std::string adUnitId, const AdRequest& request, LoadCompletion completion) {
    FullScreenAdAccess::Load<AppOpenAd>(FullScreenFormat::AppOpen, std::move(adUnitId), request, std::move(completion));
}

FullScreenAd::FullScreenAd(Passkey, FullScreenFormat format, std::string adUnitId, std::string network, bool nonPersonalized)
    : m_format(format), m_adUnitId(std::move(adUnitId)), m_network(std::move(network)), m_nonPersonalized(nonPersonalized) {
    // The serial stays 0 when there is no hub.
    if (detail::Hub* hub = detail::Hub::Existing()) m_serial = hub->network.nextSerial++;
}

// After Destroy there is nothing left to do. Otherwise this does the same clean-up for an ad whose
// last pointer was dropped; tasks still queued can no longer lock their weak pointers, so they
// raise nothing.
FullScreenAd::~FullScreenAd() {
    if (m_destroyed) return;
    m_destroyed = true;
    detail::Hub* hub = detail::Hub::Existing();
    if (!hub) return;
    hub->Record("AdNetwork", "note", Name(m_format, "Released"), {{"ad", m_serial}, {"showing", m_showing}});
    if (m_showing) {
        m_showing = false;
        // m_showing is set before the panel opens, so the panel may not be up yet. In that case
        // the game has not lost focus to it, and only the busy flag needs clearing.
        if (AdPanel* panel = hub->PanelIfAny(); panel && panel->IsOpen()) {
            panel->Dismiss();
            hub->SetFocusFromPanel(true);
        }
        hub->fullScreenBusy = false;
    }
}

// m_shown is set as soon as a show is accepted, so this is already false while the ad is on
// screen.
bool FullScreenAd::CanShowAd() const { return !m_destroyed && !m_shown; }

void FullScreenAd::Destroy() {
    detail::Hub* hub = detail::Hub::Get();
    if (hub) hub->Record("AdNetwork", "call", Name(m_format, "Destroy"), {{"ad", m_serial}, {"showing", m_showing}});
    if (m_destroyed) return;
    m_destroyed = true;
    // Frees whatever the callback captured and makes a reward task still in the queue stop early.
    m_onReward = nullptr;
    if (m_showing && hub) {
        m_showing = false;
        if (AdPanel* panel = hub->PanelIfAny(); panel && panel->IsOpen()) {
            panel->Dismiss();
            hub->SetFocusFromPanel(true);
        }
        hub->fullScreenBusy = false;
    }
}

// Works in two phases: the checks and reservations happen during the call, while the panel and the
// events come from a posted task, so listeners do not run inside Show.
void FullScreenAd::ShowImpl(std::function<void(const Reward&)> onReward) {
    detail::Hub* hub = detail::Hub::Get();
    if (!hub) return;
    hub->Record("AdNetwork", "call", Name(m_format, "Show"), {{"ad", m_serial}, {"adUnit", m_adUnitId}});
    // Weak, so that queued work and panel handlers do not keep alive an ad the game has dropped.
    std::weak_ptr<FullScreenAd> weak = weak_from_this();
    auto fail = [&](AdErrorCode code, std::string message) {
        AdError error{code, std::move(message)};
        hub->Post(0.0f, [hub, weak, error] {
            auto self = weak.lock();
            if (!self || self->m_destroyed) return;
            hub->Record("AdNetwork", "event", Name(self->m_format, "ShowFailed"),
                        {{"ad", self->m_serial}, {"code", error.Code()}, {"message", error.message}});
            self->OnAdFullScreenContentFailed.Invoke(error);
        });
    };
    if (m_destroyed || m_shown) return fail(AdErrorCode::AlreadyUsed, "The ad has already been shown or destroyed");
    // Tested before anything is marked, so an ad refused here is not used up and can be shown
    // later.
    if (hub->fullScreenBusy) return fail(AdErrorCode::AnotherAdShowing, "Another full-screen ad is on screen");
    FormatOptions& format = FormatOf(*hub, m_format);
    if (detail::TakeShowFailure(format)) {
        hub->Record("AdNetwork", "note", "FailureInjected", {{"format", ToString(m_format)}, {"rule", "failNextShows"}});
        m_shown = true;  // a failed show uses the ad up, as the real thing does
        return fail(AdErrorCode::Internal, "The ad failed to show (injected: failNextShows)");
    }
    // Marked here rather than in the task: a second Show in the same frame then fails as
    // AlreadyUsed, and a Show of another ad as AnotherAdShowing.
    m_shown = true;
    m_showing = true;
    m_onReward = std::move(onReward);
    hub->fullScreenBusy = true;
    ++hub->network.shows;
    // Taken by value now, because `format` refers to options that may change before the task runs.
    const float seconds = format.showSeconds;
    const int64_t micros = detail::RevenueMicros(format, m_nonPersonalized);
    hub->Post(0.0f, [hub, weak, seconds, micros] {
        auto self = weak.lock();
        // Destroy between Show and this task clears m_showing and frees the busy flag, so the
        // panel must not open any more.
        if (!self || self->m_destroyed || !self->m_showing) return;
        AdPanel* panel = hub->Panel();
        AdPanel::Content content;
        content.service = "AdNetwork";
        content.format = ToString(self->m_format);
        content.network = self->m_network;
        content.adUnit = self->m_adUnitId;
        content.seconds = seconds;
        content.rewarded = self->m_format == FullScreenFormat::Rewarded;
        content.testAd = TestAdUnits::IsTestUnit(self->m_adUnitId);
        AdPanel::Handlers handlers;
        handlers.countdownFinished = [hub, weak] {
            // PanelClosed's task clears m_onReward, so the reward goes out only if this task is
            // queued ahead of that one.
            hub->Post(0.0f, [hub, weak] {
                auto ad = weak.lock();
                // Interstitial and app-open ads pass an empty callback, so they stop here and no
                // reward is recorded.
                if (!ad || ad->m_destroyed || !ad->m_onReward) return;
                Reward reward;
                if (auto* rewarded = dynamic_cast<RewardedAd*>(ad.get())) reward = rewarded->GetRewardItem();
                hub->Record("AdNetwork", "event", "Rewarded.Reward",
                            {{"ad", ad->m_serial}, {"type", reward.type}, {"amount", reward.amount}});
                // Runs a copy because the callback may call Destroy, which empties m_onReward and
                // would otherwise delete the function while it is running.
                auto fn = ad->m_onReward;
                fn(reward);
            });
        };
        handlers.closed = [weak](bool watched) {
            if (auto ad = weak.lock()) ad->PanelClosed(watched);
        };
        handlers.clicked = [weak] {
            if (auto ad = weak.lock()) ad->PanelClicked();
        };
        panel->Open(content, handlers);
        hub->SetFocusFromPanel(false);
        const FullScreenFormat f = self->m_format;
        hub->Record("AdNetwork", "event", Name(f, "Opened"), {{"ad", self->m_serial}});
        self->OnAdFullScreenContentOpened.Invoke();
        // A listener may have destroyed the ad. `self` keeps the object valid, but the remaining
        // events must be dropped; the same check follows the impression.
        if (self->m_destroyed) return;
        hub->Record("AdNetwork", "event", Name(f, "Impression"), {{"ad", self->m_serial}});
        self->OnAdImpressionRecorded.Invoke();
        if (self->m_destroyed) return;
        // Micros are millionths of the currency unit: 2500 micros are 0.0025 USD.
        const AdValue value{micros, "USD", AdValuePrecision::Estimated};
        hub->Record("AdNetwork", "event", Name(f, "Paid"),
                    {{"ad", self->m_serial}, {"valueMicros", value.valueMicros}, {"currency", value.currencyCode},
                     {"precision", static_cast<int>(value.precision)}});
        self->OnAdPaid.Invoke(value);
    });
}

void FullScreenAd::PanelClosed(bool watchedToEnd) {
    detail::Hub* hub = detail::Hub::Existing();
    if (!hub) return;
    std::weak_ptr<FullScreenAd> weak = weak_from_this();
    hub->Post(0.0f, [hub, weak, watchedToEnd] {
        // Focus and the busy flag belong to the whole game, so they are restored before the weak
        // pointer is tested, even if the ad is gone by now.
        hub->SetFocusFromPanel(true);
        hub->fullScreenBusy = false;
        auto self = weak.lock();
        if (!self) return;
        self->m_showing = false;
        self->m_onReward = nullptr;
        if (self->m_destroyed) return;
        hub->Record("AdNetwork", "event", Name(self->m_format, "Closed"),
                    {{"ad", self->m_serial}, {"watchedToEnd", watchedToEnd}});
        // Comes after the busy flag is cleared, so a listener can show another ad straight away.
        self->OnAdFullScreenContentClosed.Invoke();
    });
}

// Raises the event directly from the panel's handler instead of posting it. That handler holds a
// locked pointer, so a listener may drop the ad.
void FullScreenAd::PanelClicked() {
    detail::Hub* hub = detail::Hub::Existing();
    if (!hub || m_destroyed) return;
    hub->Record("AdNetwork", "event", Name(m_format, "Clicked"), {{"ad", m_serial}});
    OnAdClicked.Invoke();
}

} // namespace rw::services
