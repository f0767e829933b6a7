// Drawing of banners on screen (waiting for the engine's UI widgets).
#include "kits/services/ServiceHost.h"

namespace rw::services {

struct BannerLayer::View {};

void BannerLayer::LateUpdate() {}
void BannerLayer::OnDestroy() {
    delete m_view;
    m_view = nullptr;
}

} // namespace rw::services
