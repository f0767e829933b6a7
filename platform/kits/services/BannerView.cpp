// Banner views of the ad network stand-in: load, show, hide, destroy, and the
// impression / paid events of content that reaches the screen.
#include "kits/services/BannerView.h"

#include "engine/Log.h"
#include "engine/QualitySettings.h"
#include "kits/services/ServiceHub.h"

namespace rw::services {

using nlohmann::json;

namespace {
const char* FormatName(const BannerView& v) { return v.IsMediumRectangle() ? "MREC" : "Banner"; }
std::string Name(const BannerView& v, const char* what) { return std::string(FormatName(v)) + "." + what; }
// The reference points into the hub's live options rather than a copy, so load outcomes and
// revenue follow the settings as they stand when it is used. Only exactly 300 x 250 takes the mrec
// settings; a 320 x 250 view takes the banner ones.
FormatOptions& FormatOf(detail::Hub& hub, const BannerView& v) {
    return v.IsMediumRectangle() ? hub.MutableOptions().network.mrec : hub.MutableOptions().network.banner;
}
} // namespace

std::shared_ptr<BannerView> BannerView::Create(std::string adUnitId, AdSize size, AdPosition position) {
    // A shared_ptr has to own the view: LoadAd and Show post callbacks through weak_from_this(),
    // which is empty for an object without a shared owner, and those callbacks would then do
    // nothing.
    auto view = std::make_shared<BannerView>(Passkey{}, std::move(adUnitId), size, position, 0, 0);
    if (detail::Hub* hub = detail::Hub::Get()) hub->network.banners.push_back(view);
    return view;
}

std::shared_ptr<BannerView> BannerView::Create(std::string adUnitId, AdSize size, int x, int y) {
    auto view = std::make_shared<BannerView>(Passkey{}, std::move(adUnitId), size, AdPosition::Custom, x, y);
    if (detail::Hub* hub = detail::Hub::Get()) hub->network.banners.push_back(view);
    return view;
}

BannerView::BannerView(Passkey, std::string adUnitId, AdSize size, AdPosition position, int x, int y)
    : m_adUnitId(std::move(adUnitId)), m_size(size), m_position(position), m_x(x), m_y(y) {
    // Replaced before the Create record is written, so the log, ScreenRect and the format check
    // work with the adaptive size and not with the full-width marker or a width of zero or less.
    if (m_size.width == AdSize::kFullWidth || m_size.width <= 0) m_size = AdSize::AnchoredAdaptive(m_size.width);
    detail::Hub* hub = detail::Hub::Get();
    if (!hub) return;
    // A view made without a hub returns above and keeps serial 0.
    m_serial = hub->network.nextSerial++;
    hub->Record("AdNetwork", "call", Name(*this, "Create"),
                {{"view", m_serial}, {"adUnit", m_adUnitId}, {"width", m_size.width}, {"height", m_size.height},
                 {"adaptive", m_size.adaptive}, {"position", ToString(m_position)}, {"x", m_x}, {"y", m_y}});
}

BannerView::~BannerView() {
    // Destroy has already logged its own call, so "Released" is recorded only for a view whose
    // last owner let go without calling it.
    if (m_destroyed) return;
    m_destroyed = true;
    if (detail::Hub* hub = detail::Hub::Existing())
        hub->Record("AdNetwork", "note", Name(*this, "Released"), {{"view", m_serial}});
}

void BannerView::LoadAd(const AdRequest& request) {
    detail::Hub* hub = detail::Hub::Get();
    if (!hub) return;
    json extras = request.extras;
    // Recorded before the destroyed check, so a call on a destroyed view still appears in the log
    // but changes nothing.
    hub->Record("AdNetwork", "call", Name(*this, "Load"),
                {{"view", m_serial}, {"adUnit", m_adUnitId}, {"extras", extras}, {"destroyed", m_destroyed}});
    if (m_destroyed) return;
    ++hub->network.loads;
    m_loading = true;
    m_nonPersonalized = request.NonPersonalized();
    // Each load takes a new number and its answer is dropped unless the number is still current.
    // Two quick loads take 1 and 2; the first answer compares 1 with 2 and returns, so only the
    // second raises an event. Content loaded earlier stays on screen meanwhile, as m_loaded is
    // untouched here.
    const uint64_t token = ++m_loadToken;
    float latency = 0.0f;
    // The outcome is decided now and delivered after the latency filled in by this call, so
    // options changed during the wait do not alter this load.
    std::optional<AdError> error = detail::DecideNetworkLoad(*hub, FormatOf(*hub, *this), m_adUnitId, FormatName(*this), latency);
    // A weak reference, so a pending load does not keep a dropped view alive.
    std::weak_ptr<BannerView> weak = weak_from_this();
    hub->Post(latency, [hub, weak, token, error] {
        auto self = weak.lock();
        if (!self || self->m_destroyed || token != self->m_loadToken) return;
        self->m_loading = false;
        if (error) {
            ++hub->network.failures;
            // A failed reload also takes earlier content off the screen.
            self->m_loaded = false;
            hub->Record("AdNetwork", "event", Name(*self, "LoadFailed"),
                        {{"view", self->m_serial}, {"code", error->Code()}, {"message", error->message}});
            self->OnBannerAdLoadFailed.Invoke(*error);
            return;
        }
        ++hub->network.fills;
        self->m_loaded = true;
        // Fresh content may earn one impression of its own.
        self->m_impressionDone = false;
        hub->Record("AdNetwork", "event", Name(*self, "Loaded"), {{"view", self->m_serial}});
        self->OnBannerAdLoaded.Invoke();
        // A listener may have hidden or destroyed the view: only content left on screen counts.
        if (!self->m_destroyed) self->RecordImpressionIfShown();
    });
}

// Reached from a load answer and from Show, whichever puts loaded content on screen. After Hide
// then LoadAd, the answer finds the view invisible and returns; a later Show records the
// impression.
void BannerView::RecordImpressionIfShown() {
    if (!IsOnScreen() || m_impressionDone) return;
    detail::Hub* hub = detail::Hub::Existing();
    if (!hub) return;
    // Set before the listeners run, so one that shows the view again cannot count the same content
    // twice.
    m_impressionDone = true;
    const AdValue value{detail::RevenueMicros(FormatOf(*hub, *this), m_nonPersonalized), "USD", AdValuePrecision::Estimated};
    hub->Record("AdNetwork", "event", Name(*this, "Impression"), {{"view", m_serial}});
    OnAdImpressionRecorded.Invoke();
    // An impression listener may call Destroy; the paid event is then neither logged nor raised.
    if (m_destroyed) return;
    hub->Record("AdNetwork", "event", Name(*this, "Paid"),
                {{"view", m_serial}, {"valueMicros", value.valueMicros}, {"currency", value.currencyCode},
                 {"precision", static_cast<int>(value.precision)}});
    OnAdPaid.Invoke(value);
}

void BannerView::Show() {
    detail::Hub* hub = detail::Hub::Get();
    if (!hub) return;
    hub->Record("AdNetwork", "call", Name(*this, "Show"), {{"view", m_serial}, {"destroyed", m_destroyed}});
    if (m_destroyed) return;
    m_visible = true;
    std::weak_ptr<BannerView> weak = weak_from_this();
    // The state is read when the callback runs, so a Hide that comes before it leaves nothing to
    // record.
    hub->Post(0.0f, [weak] {
        if (auto self = weak.lock(); self && !self->m_destroyed) self->RecordImpressionIfShown();
    });
}

void BannerView::Hide() {
    detail::Hub* hub = detail::Hub::Get();
    if (!hub) return;
    hub->Record("AdNetwork", "call", Name(*this, "Hide"), {{"view", m_serial}, {"destroyed", m_destroyed}});
    if (m_destroyed) return;
    // The content and any load in progress are kept, so a later Show needs no new LoadAd.
    m_visible = false;
}

void BannerView::Destroy() {
    detail::Hub* hub = detail::Hub::Get();
    if (hub) hub->Record("AdNetwork", "call", Name(*this, "Destroy"), {{"view", m_serial}, {"destroyed", m_destroyed}});
    if (m_destroyed) return;
    m_destroyed = true;
    m_loaded = false;
    m_loading = false;
    m_visible = false;
    // Makes the token of a pending load stale, in addition to the destroyed flag its answer
    // checks.
    ++m_loadToken;
}

void BannerView::SetPosition(AdPosition position) {
    if (detail::Hub* hub = detail::Hub::Get())
        hub->Record("AdNetwork", "call", Name(*this, "SetPosition"), {{"view", m_serial}, {"position", ToString(position)}});
    if (m_destroyed) return;
    m_position = position;
}

void BannerView::SetPosition(int x, int y) {
    if (detail::Hub* hub = detail::Hub::Get())
        hub->Record("AdNetwork", "call", Name(*this, "SetPosition"), {{"view", m_serial}, {"x", x}, {"y", y}});
    if (m_destroyed) return;
    // ScreenRect reads m_x and m_y only for Custom, so without this the old anchor would still
    // win.
    m_position = AdPosition::Custom;
    m_x = x;
    m_y = y;
}

void BannerView::ScreenRect(int& x, int& y, int& w, int& h) const {
    const int W = rw::Screen::width(), H = rw::Screen::height();
    w = m_size.width;
    h = m_size.height;
    // In a 1080 x 1920 window a 320 x 50 view gets cx = 380 and cy = 935, and Bottom puts it at y
    // = 1870.
    const int cx = (W - w) / 2, cy = (H - h) / 2;
    switch (m_position) {
    case AdPosition::Top: x = cx; y = 0; break;
    case AdPosition::Bottom: x = cx; y = H - h; break;
    case AdPosition::TopLeft: x = 0; y = 0; break;
    case AdPosition::TopRight: x = W - w; y = 0; break;
    case AdPosition::BottomLeft: x = 0; y = H - h; break;
    case AdPosition::BottomRight: x = W - w; y = H - h; break;
    case AdPosition::Center: x = cx; y = cy; break;
    case AdPosition::Custom: x = m_x; y = m_y; break;
    }
}

void BannerView::SimulateClick() {
    detail::Hub* hub = detail::Hub::Get();
    if (!hub || !IsOnScreen()) return;
    hub->Record("AdNetwork", "event", Name(*this, "Clicked"), {{"view", m_serial}});
    OnAdClicked.Invoke();
}

} // namespace rw::services
