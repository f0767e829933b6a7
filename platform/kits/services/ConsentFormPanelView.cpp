// Drawing of the consent form: the screen dimmed, a panel with the title, the text
// and the "Accept" / "Refuse" buttons.
#include "kits/services/ConsentFormPanel.h"

#include "kits/services/PanelWidgets.h"

namespace rw::services {

using namespace widgets;

struct ConsentFormPanel::View {
    rw::Ref<rw::GameObject> root;
    rw::Ref<rw::Text> title;
};

void ConsentFormPanel::BuildView() {
    // The canvas is built once and reused by later openings; it is rebuilt only when the root
    // reference no longer holds an object. Deleting a null m_view on the first call is harmless.
    if (m_view && m_view->root) return;
    delete m_view;
    m_view = new View;
    // The button handlers hold this reference and test it before use, rather than capturing a raw
    // this pointer.
    rw::Ref<ConsentFormPanel> self = this;
    rw::Canvas* canvas = MakeCanvas(transform(), "ConsentForm", kConsentOrder, /*receivesPresses=*/true);
    m_view->root = canvas->gameObject();
    rw::Image* dim = MakeImage(canvas, "Dim", Place::Stretch(), {0, 0, 0, 0.6f});
    rw::RoundedRect* panel =
        MakePanel(dim, "Panel", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {760, 420}}, kSurface, 26.0f);
    panel->raycastTarget = true;  // presses on the card stay on it
    m_view->title = MakeText(panel, "Title", {{0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, -30}, {680, 50}}, TitleText(), 34,
                             rw::TextAnchor::MiddleCenter, true);
    m_view->title->color = kText;
    rw::Text* body = MakeText(panel, "Body", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 20}, {680, 180}}, BodyText(), 24,
                              rw::TextAnchor::MiddleCenter);
    body->color = kTextDim;
    // Offsets of 150 and -150 with widths of 240 leave a gap of 60 between the two buttons.
    MakeButton(panel, kAcceptText, {{0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {150, 40}, {240, 64}}, kAcceptText,
               kAccent, [self] {
                   if (self) self->Accept();
               });
    MakeButton(panel, kRefuseText, {{0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {-150, 40}, {240, 64}}, kRefuseText,
               kSecondary, [self] {
                   if (self) self->Refuse();
               });
}

void ConsentFormPanel::RefreshView() {
    if (!m_view || !m_view->root) return;
    m_view->root->SetActive(m_open);
    // The title is the one text that depends on the kind, so a view built for the consent form is
    // retitled here when it reopens for the privacy options.
    if (m_open && m_view->title && m_view->title->text != TitleText()) m_view->title->text = TitleText();
}

void ConsentFormPanel::DestroyView() {
    delete m_view;
    // With the pointer cleared, RefreshView returns early and BuildView would start afresh.
    m_view = nullptr;
}

} // namespace rw::services
