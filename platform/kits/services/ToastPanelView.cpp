// Drawing of the ToastPanel (waiting for the engine's UI widgets: state only for now).
#include "kits/services/ToastPanel.h"

namespace rw::services {

struct ToastPanel::View {};

void ToastPanel::BuildView() {}
void ToastPanel::RefreshView() {}
void ToastPanel::DestroyView() {
    delete m_view;
    m_view = nullptr;
}

} // namespace rw::services
