// RewardedAdAdapter: a rewarded-video button. Its click asks the ads manager for a
// rewarded ad under PlacementName; a granted reward fires OnRewardComplete.
//
// Usage (the scene binds both):
//   adapter->PlacementName = "LevelComplete_x2";
//   adapter->OnRewardComplete.AddListener([ui] { ui->DoubleTheReward(); });
//   button->onClick.AddListener([adapter] { adapter->CallRewardedAd(); });
//
// Contract:
// - CallRewardedAd(): AdsManager::Instance()->ShowRewarded(reward, PlacementName);
//   nothing without an ads manager. The reward invokes OnRewardComplete when it has
//   listeners, on the main thread, once per granted reward, never when no ad could
//   be shown (the ads manager's rules).
// - A reward that arrives after this component has been destroyed does nothing.
// - Main thread only.
#pragma once

#include <string>

#include "engine/Behaviour.h"
#include "engine/Callback.h"

class RewardedAdAdapter : public rw::Behaviour {
public:
    std::string PlacementName;
    rw::Callback<> OnRewardComplete;

    void CallRewardedAd();
};
