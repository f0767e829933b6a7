// Drawing of the full-screen advert: a dark screen with "Advertisement", the format
// and serving network, a "Learn more" area, the countdown / close button and, on
// rewarded ads, "Skip". Built on first use under the stand-ins' survivor object.
#include "kits/services/AdPanel.h"

#include <cmath>

#include "engine/Object.h"
#include "kits/services/PanelWidgets.h"

namespace rw::services {

using namespace widgets;

// Holds references to the advert's widgets, which BuildView makes under the panel's transform and
// later ads reuse. RefreshView copies the panel's state into them, and HideView only switches the
// root off. Presses travel the other way: the buttons call the panel's Click, Close and Skip,
// which decide whether anything happens.
struct AdPanel::View {
    rw::Ref<rw::GameObject> root;
    rw::Ref<rw::Text> title, detail, countdown;
    rw::Ref<rw::Button> close, skip;
    rw::Ref<rw::GameObject> skipObject;
};

void AdPanel::BuildView() {
    // A live root means the widgets can serve again. If the root is gone, the old View is dropped
    // and everything is built anew.
    if (m_view && m_view->root) return;
    delete m_view;
    m_view = new View;
    // The button callbacks hold this reference and test it before use, so a press does nothing
    // once the panel is gone.
    rw::Ref<AdPanel> self = this;
    rw::Canvas* canvas = MakeCanvas(transform(), "AdPanel", kAdOrder, /*receivesPresses=*/true);
    m_view->root = canvas->gameObject();
    // The backdrop takes every press, so the game underneath gets none.
    rw::Image* backdrop = MakeImage(canvas, "Backdrop", Place::Stretch(), {kSurface.r, kSurface.g, kSurface.b, 0.98f});
    m_view->title = MakeText(backdrop, "Title", {{0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, -40}, {900, 70}}, kTitle, 52,
                             rw::TextAnchor::MiddleCenter, true);
    m_view->detail = MakeText(backdrop, "Detail", {{0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, -115}, {1100, 40}}, "", 24);
    auto learn = MakeButton(backdrop, "LearnMore", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {640, 300}},
                            "Learn more", {0.07f, 0.46f, 0.70f, 1}, [self] {
                                if (self) self->Click();
                            });
    learn.label->fontSize = 36;
    // The label starts empty because it doubles as the countdown line, which RefreshView fills in.
    auto close = MakeButton(backdrop, "Close", {{1, 1}, {1, 1}, {1, 1}, {-24, -24}, {220, 56}}, "", kSecondary, [self] {
                                if (self) self->Close();
                            });
    m_view->close = close.button;
    m_view->countdown = close.label;
    auto skip = MakeButton(backdrop, "Skip", {{0, 0}, {0, 0}, {0, 0}, {24, 24}, {180, 56}}, "Skip", kSecondary, [self] {
                               if (self) self->Skip();
                           });
    m_view->skip = skip.button;
    m_view->skipObject = skip.face->gameObject();
}

void AdPanel::RefreshView() {
    if (!m_view || !m_view->root) return;
    m_view->root->SetActive(m_open);
    if (!m_open) return;
    if (m_view->detail && m_view->detail->text != DetailText()) m_view->detail->text = DetailText();
    // Uses the same rounding as CountdownText, so the text is rewritten only when the shown number
    // changes: 2.9 and 2.1 both give 3, and 2.0 gives 2.
    const int second = m_remaining <= 0.0f ? 0 : static_cast<int>(std::ceil(m_remaining));
    if (second != m_lastShownSecond && m_view->countdown) {
        m_lastShownSecond = second;
        m_view->countdown->text = CountdownText();
    }
    if (m_view->close) m_view->close->SetInteractable(CanClose());
    // Set on each refresh because the same widgets serve rewarded and other formats in turn.
    if (m_view->skipObject) m_view->skipObject->SetActive(m_content.rewarded);
}

void AdPanel::HideView() {
    if (m_view && m_view->root) m_view->root->SetActive(false);
}

void AdPanel::DestroyView() {
    delete m_view;
    // With the pointer null, a later RefreshView or HideView returns early.
    m_view = nullptr;
}

} // namespace rw::services
