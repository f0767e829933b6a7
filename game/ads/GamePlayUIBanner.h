// GamePlayUIBanner: the in-game interface rectangles that sit where the banner goes,
// and the move that makes room for it.
//
// Usage (bound in the scene; nothing in code calls it):
//   banner->PauseBtn = pauseRect; banner->WatchAd = watchRect; banner->TapToSkip = skipRect;
//   banner->CreateSpaceforBannerAd();
//
// Contract:
// - CreateSpaceforBannerAd() lowers PauseBtn, WatchAd and TapToSkip by kBannerSpace
//   (their anchored y decreases, x stays) on every call; missing ones are skipped.
// - HideBannerBG() does nothing.
#pragma once

#include "engine/Behaviour.h"
#include "engine/Object.h"
#include "engine/ui/RectTransform.h"

class GamePlayUIBanner : public rw::Behaviour {
public:
    static constexpr float kBannerSpace = 110.0f;

    rw::Ref<rw::RectTransform> WashingStats;
    rw::Ref<rw::RectTransform> PauseBtn;
    rw::Ref<rw::RectTransform> InfoBtn;
    rw::Ref<rw::RectTransform> AdPopup;
    rw::Ref<rw::RectTransform> WatchAd;
    rw::Ref<rw::RectTransform> TapToSkip;
    rw::Ref<rw::RectTransform> BannerBg;
    rw::Ref<rw::RectTransform> SaveButton;

    void CreateSpaceforBannerAd();
    void HideBannerBG();
};
