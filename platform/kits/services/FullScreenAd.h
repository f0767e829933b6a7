// Full-screen ads of the ad network stand-in: interstitial, rewarded and app-open.
// Each is loaded with a completion that gives the ad or an error, shown once, and
// shown as a full-screen panel ("Advertisement", a countdown, a close button).
//
// Usage:
//   rw::services::InterstitialAd::Load(unit, request,
//       [this](std::shared_ptr<rw::services::InterstitialAd> ad, std::optional<rw::services::AdError> error) {
//           if (error) return;                          // exactly one of the two is set
//           interstitialAd = ad;
//           ad->OnAdFullScreenContentClosed.AddListener([this] { ... });
//           ad->OnAdPaid.AddListener([this](const rw::services::AdValue& v) { ... });
//       });
//   if (interstitialAd && interstitialAd->CanShowAd()) interstitialAd->Show();
//   rewardedAd->Show([](const rw::services::Reward& r) { ... });   // only when watched to the end
//
// Contract:
// - Load answers once, on the main thread, after the format's load latency: an ad
//   (fill) or an error (NoFill, NetworkError without internet, InvalidRequest for an
//   empty unit or before AdNetworkService::Initialize completed, or an injected failure).
// - CanShowAd: loaded, never shown, not destroyed. Show on an ad that cannot show, or
//   while another full-screen ad (of either service) is on screen, raises
//   OnAdFullScreenContentFailed instead; so does an injected show failure.
// - A show, from the next main-thread drain on: the panel appears and the game loses
//   application focus (Runtime::SendApplicationFocus(false)); then, in this order,
//   OnAdFullScreenContentOpened, OnAdImpressionRecorded, OnAdPaid (the format's revenue
//   in micros, halved when the request had "npa" = "1"). The close button works once
//   the countdown (FormatOptions::showSeconds, real time) has run out; closing removes
//   the panel, gives focus back (SendApplicationFocus(true)) and raises
//   OnAdFullScreenContentClosed. A click on the panel raises OnAdClicked.
// - Rewarded: the reward callback given to Show runs (on the main thread, before the
//   close event) only when the countdown ran to its end. A rewarded panel also has a
//   "Skip" button that closes it at any time without the reward (closed still fires);
//   ending the ad any other way (Destroy, the runtime shutting down) grants nothing.
// - Destroy forgets the ad: pending events are dropped, a panel on screen closes
//   without a closed event. Dropping the last shared_ptr does the same.
// - Listeners run on the main thread, never inside the call that caused them.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/Callback.h"
#include "kits/services/AdNetworkTypes.h"

namespace rw::services {

enum class FullScreenFormat { Interstitial, Rewarded, AppOpen };
const char* ToString(FullScreenFormat format);

class FullScreenAd : public std::enable_shared_from_this<FullScreenAd> {
public:
    virtual ~FullScreenAd();
    FullScreenAd(const FullScreenAd&) = delete;
    FullScreenAd& operator=(const FullScreenAd&) = delete;

    bool CanShowAd() const;
    void Destroy();

    FullScreenFormat Format() const { return m_format; }
    const std::string& AdUnitId() const { return m_adUnitId; }
    // The stand-in network that filled the request (the response's source).
    const std::string& ResponseNetwork() const { return m_network; }
    bool IsShowing() const { return m_showing; }
    bool WasShown() const { return m_shown; }
    bool IsDestroyed() const { return m_destroyed; }
    bool NonPersonalized() const { return m_nonPersonalized; }

    rw::Callback<> OnAdFullScreenContentOpened;
    rw::Callback<> OnAdFullScreenContentClosed;
    rw::Callback<const AdError&> OnAdFullScreenContentFailed;
    rw::Callback<> OnAdImpressionRecorded;
    rw::Callback<> OnAdClicked;
    rw::Callback<const AdValue&> OnAdPaid;

    // ---- used by the stand-in's panel and loader ----
    struct Passkey {
    private:
        friend class FullScreenAd;
        friend struct FullScreenAdAccess;
        Passkey() = default;
    };
    FullScreenAd(Passkey, FullScreenFormat format, std::string adUnitId, std::string network, bool nonPersonalized);
    void PanelClosed(bool watchedToEnd);
    void PanelClicked();
    uint64_t Serial() const { return m_serial; }

protected:
    void ShowImpl(std::function<void(const Reward&)> onReward);

private:
    FullScreenFormat m_format;
    std::string m_adUnitId;
    std::string m_network;
    bool m_nonPersonalized = false;
    bool m_showing = false;
    bool m_shown = false;
    bool m_destroyed = false;
    uint64_t m_serial = 0;
    std::function<void(const Reward&)> m_onReward;
};

class InterstitialAd final : public FullScreenAd {
public:
    using LoadCompletion = std::function<void(std::shared_ptr<InterstitialAd>, std::optional<AdError>)>;
    static void Load(std::string adUnitId, const AdRequest& request, LoadCompletion completion);
    void Show() { ShowImpl({}); }
    using FullScreenAd::FullScreenAd;
};

class RewardedAd final : public FullScreenAd {
public:
    using LoadCompletion = std::function<void(std::shared_ptr<RewardedAd>, std::optional<AdError>)>;
    static void Load(std::string adUnitId, const AdRequest& request, LoadCompletion completion);
    void Show(std::function<void(const Reward&)> onUserEarnedReward) { ShowImpl(std::move(onUserEarnedReward)); }
    Reward GetRewardItem() const { return m_reward; }
    using FullScreenAd::FullScreenAd;

private:
    Reward m_reward;
};

class AppOpenAd final : public FullScreenAd {
public:
    using LoadCompletion = std::function<void(std::shared_ptr<AppOpenAd>, std::optional<AdError>)>;
    static void Load(std::string adUnitId, const AdRequest& request, LoadCompletion completion);
    void Show() { ShowImpl({}); }
    using FullScreenAd::FullScreenAd;
};

} // namespace rw::services
