// NewAlphaCounter: a self-starting per-object counter with the same results as
// Paint3D_AlphaChannelCounter. Before its first frame it waits (testing once a frame)
// for the ChannelCounter_Optimized on its object to capture the starting dirt, then
// takes the totals itself; nothing needs to call Activate.
//
// Contract: as Paint3D_AlphaChannelCounter, with Counter_HasAssigned in place of
// ChannelsCalculated; while it is false AlphaRatio stays 1 and GetPixelsCount is 0.
// Without a pixel counter on its object it waits for ever and reads as untouched.
#pragma once

#include "engine/Behaviour.h"
#include "engine/Routine.h"
#include "game/washing/ChannelCounter_Optimized.h"

class NewAlphaCounter : public rw::Behaviour {
public:
    bool Counter_HasAssigned = false;
    float AlphaRatio = 1.0f;
    float WashedPercentage = 0.0f;
    float TargetPercentage = 100.0f;
    rw::Ref<ChannelCounter_Optimized> pixelCounter;
    float TotalPixels = 0.0f;
    float desiredTotalPixels = 0.0f;
    float desiredPercentage = 0.0f;
    float GetRequiredAplhaPercent = 0.0f;
    float GetRequiredPixels = 0.0f;

    void Start() override;
    void Update() override;

    float GetRealRatio(bool inverse) const;
    float GetAlphaPercentage(bool inverse);
    float GetPixelsCount(bool inverse);

private:
    rw::Routine AssignCounter();
};
