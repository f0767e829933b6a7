// AppOpenAdapter: app-open arming tied to the object's lifetime.
#include "game/ads/AppOpenAdapter.h"

#include "game/ads/AdsManager.h"

// Ties the ads manager's auto-show switch to this component. m_armed records that Start found a
// manager, so teardown without one leaves the switch alone.
void AppOpenAdapter::Start() {
    AdsManager* ads = AdsManager::Instance();
    if (!ads) return;
    ads->SetAppOpenAutoShow(true);
    m_armed = true;
}

void AppOpenAdapter::OnDestroy() {
    if (!m_armed) return;
    m_armed = false;
    if (AdsManager* ads = AdsManager::Instance()) ads->SetAppOpenAutoShow(false);
}
