// Drawing of the ConsentFormPanel (waiting for the engine's UI widgets: state only for now).
#include "kits/services/ConsentFormPanel.h"

namespace rw::services {

struct ConsentFormPanel::View {};

void ConsentFormPanel::BuildView() {}
void ConsentFormPanel::RefreshView() {}
void ConsentFormPanel::DestroyView() {
    delete m_view;
    m_view = nullptr;
}

} // namespace rw::services
