// GamePlayUIBanner: room for the banner under the in-game buttons.
#include "game/ads/GamePlayUIBanner.h"

void GamePlayUIBanner::CreateSpaceforBannerAd() {
    for (rw::RectTransform* rect : {PauseBtn.Get(), WatchAd.Get(), TapToSkip.Get()})
        if (rect) rect->anchoredPosition.y -= kBannerSpace;
}

void GamePlayUIBanner::HideBannerBG() {}
