// A banner view of the ad network stand-in: the anchored banner and the 300 x 250
// medium rectangle. Drawn on screen as a labelled strip while it is loaded and shown.
//
// Usage:
//   auto view = rw::services::BannerView::Create(unit, AdSize::AnchoredAdaptive(320),
//                                                 rw::services::AdPosition::Bottom);
//   view->OnBannerAdLoaded.AddListener([] { ... });
//   view->OnBannerAdLoadFailed.AddListener([](const AdError& e) { ... });
//   view->OnAdPaid.AddListener([](const AdValue& v) { ... });
//   view->LoadAd(request);
//   view->Hide(); view->Show(); view->Destroy();
//
// Contract:
// - A new view is shown (visible) but empty; LoadAd fetches content after the load
//   latency and raises OnBannerAdLoaded or OnBannerAdLoadFailed on the main thread. It
//   is on screen while visible and loaded. Hide/Show only flip visibility.
// - The first time loaded content is on screen it records an impression
//   (OnAdImpressionRecorded) and raises OnAdPaid with the format's revenue in micros
//   (halved for non-personalized requests). A new LoadAd replaces the content.
// - Destroy removes the view from the screen, cancels its pending events and makes
//   every later call a no-op (logged in the event log). Dropping the last shared_ptr
//   destroys it too. Events of a destroyed view are never delivered.
// - Loading before AdNetworkService::Initialize has completed fails with
//   InvalidRequest; an empty ad unit fails with InvalidRequest; no internet fails with
//   NetworkError. Main thread only; listeners run on the main thread.
#pragma once

#include <memory>
#include <string>

#include "engine/Callback.h"
#include "kits/services/AdNetworkTypes.h"

namespace rw::services {

class BannerView : public std::enable_shared_from_this<BannerView> {
public:
    static std::shared_ptr<BannerView> Create(std::string adUnitId, AdSize size, AdPosition position);
    static std::shared_ptr<BannerView> Create(std::string adUnitId, AdSize size, int x, int y);
    ~BannerView();
    BannerView(const BannerView&) = delete;
    BannerView& operator=(const BannerView&) = delete;

    void LoadAd(const AdRequest& request);
    void Show();
    void Hide();
    void Destroy();
    void SetPosition(AdPosition position);
    void SetPosition(int x, int y);

    const std::string& AdUnitId() const { return m_adUnitId; }
    AdSize Size() const { return m_size; }
    AdPosition Position() const { return m_position; }
    bool IsLoaded() const { return m_loaded; }
    bool IsLoading() const { return m_loading; }
    bool IsVisible() const { return m_visible; }
    bool IsDestroyed() const { return m_destroyed; }
    bool IsOnScreen() const { return m_loaded && m_visible && !m_destroyed; }
    bool IsMediumRectangle() const { return m_size.width == 300 && m_size.height == 250; }
    float GetHeightInPixels() const { return static_cast<float>(m_size.height); }
    float GetWidthInPixels() const { return static_cast<float>(m_size.width); }
    // Screen rectangle in window pixels, origin top-left (for drawing and the live view).
    void ScreenRect(int& x, int& y, int& w, int& h) const;
    // A tester's click on the banner: raises OnAdClicked when it is on screen.
    void SimulateClick();

    rw::Callback<> OnBannerAdLoaded;
    rw::Callback<const AdError&> OnBannerAdLoadFailed;
    rw::Callback<const AdValue&> OnAdPaid;
    rw::Callback<> OnAdClicked;
    rw::Callback<> OnAdImpressionRecorded;

    struct Passkey {
    private:
        friend class BannerView;
        Passkey() = default;
    };
    BannerView(Passkey, std::string adUnitId, AdSize size, AdPosition position, int x, int y);

private:
    void RecordImpressionIfShown();
    std::string m_adUnitId;
    AdSize m_size;
    AdPosition m_position;
    int m_x = 0, m_y = 0;            // custom position
    bool m_loaded = false;
    bool m_loading = false;
    bool m_visible = true;
    bool m_destroyed = false;
    bool m_impressionDone = false;
    bool m_nonPersonalized = false;
    uint64_t m_loadToken = 0;        // a newer load or a destroy voids older answers
    uint64_t m_serial = 0;           // id in the event log
};

} // namespace rw::services
