// RewardedAdAdapter: the rewarded button's request.
#include "game/ads/RewardedAdAdapter.h"

#include "engine/Object.h"
#include "game/ads/AdsManager.h"

void RewardedAdAdapter::CallRewardedAd() {
    AdsManager* ads = AdsManager::Instance();
    if (!ads) return;
    // The reward lands at least a tenth of a second later, maybe after a scene change:
    // hold a weak handle, never `this`.
    ads->ShowRewarded(
        [self = rw::Ref<RewardedAdAdapter>(this)] {
            RewardedAdAdapter* live = self.Get();
            if (live && live->OnRewardComplete.HasListeners()) live->OnRewardComplete.Invoke();
        },
        PlacementName);
}
