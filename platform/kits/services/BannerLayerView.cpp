// Drawing of the banners that are on screen: network banner views and mediation
// banners, each a labelled strip in its place. A click on one is the banner's click.
#include <algorithm>

#include "engine/QualitySettings.h"
#include "kits/services/AdNetworkService.h"
#include "kits/services/PanelWidgets.h"
#include "kits/services/ServiceHost.h"
#include "kits/services/ServiceHub.h"

namespace rw::services {

using namespace widgets;

namespace {
// Describes one banner to draw and where its click goes. Each LateUpdate collects these from the
// hub, network views first and then mediation banners, and lays them by index onto a pool of
// strips that grows as needed and hides its spare members. A press looks up the strip's current
// record and goes to the network view or, failing that, to the mediation unit.
struct BannerRect {
    int x = 0, y = 0, w = 0, h = 0;   // window pixels, origin top-left
    glm::vec4 color{0.1f, 0.1f, 0.12f, 1};
    std::string label;
    std::weak_ptr<BannerView> view;   // network side
    std::string mediationUnit;        // mediation side
};

// Works out the place of a mediation banner in window pixels. In a 1280 x 720 window, a banner 320
// wide without the adaptive extra is 50 high, so BottomCenter gives x = (1280 - 320) / 2 = 480 and
// y = 720 - 50 = 670.
void MediationRect(const detail::MediationBanner& b, BannerRect& r) {
    const int W = rw::Screen::width(), H = rw::Screen::height();
    // A width of 0 or less means the full window width.
    r.w = b.width > 0 ? static_cast<int>(b.width) : W;
    const auto adaptive = b.extras.find("adaptive_banner");
    // Only the exact text "true" selects the adaptive height; a missing extra or other text gives
    // 50.
    r.h = adaptive != b.extras.end() && adaptive->second == "true" ? AdSize::AnchoredAdaptive(r.w).height : 50;
    const int cx = (W - r.w) / 2, cy = (H - r.h) / 2, right = W - r.w, bottom = H - r.h;
    switch (b.position) {
    case MediationBannerPosition::TopLeft: r.x = 0; r.y = 0; break;
    case MediationBannerPosition::TopCenter: r.x = cx; r.y = 0; break;
    case MediationBannerPosition::TopRight: r.x = right; r.y = 0; break;
    case MediationBannerPosition::Centered: r.x = cx; r.y = cy; break;
    case MediationBannerPosition::CenterLeft: r.x = 0; r.y = cy; break;
    case MediationBannerPosition::CenterRight: r.x = right; r.y = cy; break;
    case MediationBannerPosition::BottomLeft: r.x = 0; r.y = bottom; break;
    case MediationBannerPosition::BottomCenter: r.x = cx; r.y = bottom; break;
    case MediationBannerPosition::BottomRight: r.x = right; r.y = bottom; break;
    }
}
} // namespace

struct BannerLayer::View {
    struct Strip {
        rw::Ref<rw::GameObject> object;
        rw::Ref<rw::Image> image;
        rw::Ref<rw::Text> text;
        BannerRect rect;
    };
    rw::Ref<rw::GameObject> root;
    std::vector<Strip> strips;
    std::vector<BannerRect> wanted;
};

void BannerLayer::LateUpdate() {
    detail::Hub* hub = detail::Hub::Existing();
    if (!hub) return;
    if (!m_view) m_view = new View;
    View& v = *m_view;
    v.wanted.clear();
    auto& views = hub->network.banners;
    // Drops views that have expired or were destroyed, so the hub's list does not keep dead
    // entries.
    std::erase_if(views, [](const std::weak_ptr<BannerView>& w) {
        auto p = w.lock();
        return !p || p->IsDestroyed();
    });
    for (const auto& weak : views) {
        auto p = weak.lock();
        if (!p || !p->IsOnScreen()) continue;
        BannerRect r;
        p->ScreenRect(r.x, r.y, r.w, r.h);
        r.label = std::string(TestAdUnits::IsTestUnit(p->AdUnitId()) ? "Test Ad " : "Ad ") + std::to_string(r.w) + "x" +
                  std::to_string(r.h);
        // Stored as a weak pointer, so a strip does not keep its banner alive.
        r.view = p;
        v.wanted.push_back(std::move(r));
    }
    for (const auto& [unit, b] : hub->mediation.banners) {
        if (!b.visible || !b.loaded) continue;
        BannerRect r;
        MediationRect(b, r);
        r.color = b.background;
        r.label = "Ad " + std::to_string(r.w) + "x" + std::to_string(r.h) + " - " + b.info.networkName;
        r.mediationUnit = unit;
        v.wanted.push_back(std::move(r));
    }
    // No canvas is made until a banner needs one. Once it exists, an empty list must still go on
    // to the last loop, which hides the strips left from the frame before.
    if (v.wanted.empty() && !v.root) return;
    if (!v.root) v.root = MakeCanvas(transform(), "Banners", kBannerOrder, /*receivesPresses=*/true, /*pixels=*/true)->gameObject();
    rw::Canvas* canvas = v.root->GetComponent<rw::Canvas>();
    // The pool never shrinks: going from two banners to one hides the second strip, and a later
    // second banner reuses it.
    while (v.strips.size() < v.wanted.size()) {
        const std::size_t index = v.strips.size();
        View::Strip s;
        rw::Image* image = MakeImage(canvas, "Banner", {}, {0, 0, 0, 1});
        auto* button = image->gameObject()->AddComponent<rw::Button>();
        rw::Ref<BannerLayer> self = this;
        // Captures the index rather than a strip or banner, because growing the vector can move
        // the strips and a strip may show a different banner on a later frame. The record is read
        // at the time of the press.
        button->onClick.AddListener([self, index] {
            if (!self || !self->m_view || index >= self->m_view->strips.size()) return;
            const BannerRect& r = self->m_view->strips[index].rect;
            // An expired network view has no mediation unit either, so a press on its strip does
            // nothing.
            if (auto p = r.view.lock()) p->SimulateClick();
            else if (detail::Hub* h = detail::Hub::Existing(); h && !r.mediationUnit.empty())
                detail::MediationClickBanner(*h, r.mediationUnit);
        });
        s.object = image->gameObject();
        s.image = image;
        s.text = MakeText(image, "Label", Place::Stretch(), "", 18);
        v.strips.push_back(std::move(s));
    }
    for (std::size_t i = 0; i < v.strips.size(); ++i) {
        View::Strip& s = v.strips[i];
        if (!s.object) continue;
        const bool on = i < v.wanted.size();
        if (s.object->activeSelf() != on) s.object->SetActive(on);
        if (!on) continue;
        const BannerRect& r = v.wanted[i];
        // The record's y runs down from the top edge while the offset from the top-left anchor
        // runs up, hence the minus: y = 670 becomes -670.
        Arrange(s.object.Get(), {{0, 1}, {0, 1}, {0, 1}, {static_cast<float>(r.x), -static_cast<float>(r.y)},
                                 {static_cast<float>(r.w), static_cast<float>(r.h)}});
        s.image->color = r.color;
        if (s.text->text != r.label) s.text->text = r.label;
        // Keeps the click target in step with what the strip now shows; the button callback reads
        // this copy.
        s.rect = r;
    }
}

void BannerLayer::OnDestroy() {
    delete m_view;
    // The button callbacks test this pointer, so a press after this point returns early.
    m_view = nullptr;
}

} // namespace rw::services
