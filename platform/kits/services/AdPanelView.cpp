// Drawing of the AdPanel (waiting for the engine's UI widgets: state only for now).
#include "kits/services/AdPanel.h"

namespace rw::services {

struct AdPanel::View {};

void AdPanel::BuildView() {}
void AdPanel::RefreshView() {}
void AdPanel::HideView() {}
void AdPanel::DestroyView() {
    delete m_view;
    m_view = nullptr;
}

} // namespace rw::services
