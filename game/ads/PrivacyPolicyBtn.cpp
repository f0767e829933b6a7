// PrivacyPolicyBtn: forwards to the ads manager's policy visit.
#include "game/ads/PrivacyPolicyBtn.h"

#include "game/ads/AdsManager.h"

void PrivacyPolicyBtn::VisitWebsite() {
    if (AdsManager* ads = AdsManager::Instance()) ads->VisitPrivacyPolicy();
}
