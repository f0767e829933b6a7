// Drawing of toasts: a rounded-looking dark strip near the bottom of the screen with
// the text. It takes no presses.
#include "kits/services/ToastPanel.h"

#include "kits/services/PanelWidgets.h"

namespace rw::services {

using namespace widgets;

struct ToastPanel::View {
    rw::Ref<rw::GameObject> root;
    rw::Ref<rw::Text> text;
};

void ToastPanel::BuildView() {
    if (m_view && m_view->root) return;
    delete m_view;
    m_view = new View;
    rw::Canvas* canvas = MakeCanvas(transform(), "Toast", kToastOrder, /*receivesPresses=*/false);
    m_view->root = canvas->gameObject();
    rw::RoundedRect* strip =
        MakePanel(canvas, "Strip", {{0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 90}, {900, 64}}, {kSurface.r, kSurface.g, kSurface.b, 0.92f}, 32.0f);
    strip->raycastTarget = false;
    m_view->text = MakeText(strip, "Text", Place::Stretch(), "", 26);
}

void ToastPanel::RefreshView() {
    if (!m_view || !m_view->root) return;
    m_view->root->SetActive(m_showing);
    if (m_showing && m_view->text && m_view->text->text != m_text) m_view->text->text = m_text;
}

void ToastPanel::DestroyView() {
    delete m_view;
    m_view = nullptr;
}

} // namespace rw::services
