// Paint3D_AlphaChannelCounter: turns an object's dirt-pixel counts into its remaining
// ratio, its cleaned percentage and its progress toward its own target.
//
// Usage:
//   counter->pixelCounter = pixelCounter;           // the object's ChannelCounter_Optimized
//   ... once every counter of the level isInitialized: counter->Activate();
//   float done = counter->GetAlphaPercentage(false); // percent of the target reached
//
// Contract:
// - Activate() captures TotalPixels = pixelCounter.TotalAlpha and the target's pixel
//   share; it may be called again (re-reads both). Called before the pixel counter is
//   initialised (or without one) it logs a warning and changes nothing.
// - Refresh(), once ChannelsCalculated: AlphaRatio = clamp(CountA / TotalPixels,
//   0, 1), WashedPercentage = (1 - AlphaRatio) x 100. Before: ratio 1, percentages 0.
//   It runs every Update and at the start of GetPixelsCount and GetAlphaPercentage, so
//   what an object shows is always what the objective just counted (the pixel count
//   changes in LateUpdate, after this Update).
// - Reaching the target (reachedTarget()): cleaned pixels >= desiredTotalPixels, or
//   WashedPercentage >= TargetPercentage. Both sides then agree whatever the float
//   rounding: GetPixelsCount gives exactly desiredTotalPixels, GetAlphaPercentage 100
//   and WashedPercentage at least TargetPercentage.
// - GetPixelsCount is capped at desiredTotalPixels and is 0 before Activate, so an
//   object stops adding to the level's overall percentage once it reaches its target.
// - Main thread only.
#pragma once

#include "engine/Behaviour.h"
#include "game/washing/ChannelCounter_Optimized.h"

class Paint3D_AlphaChannelCounter : public rw::Behaviour {
public:
    rw::Ref<ChannelCounter_Optimized> pixelCounter;  // the one on this object when unset
    bool ChannelsCalculated = false;
    float AlphaRatio = 1.0f;
    float WashedPercentage = 0.0f;
    float TargetPercentage = 100.0f;
    float TotalPixels = 0.0f;
    float desiredTotalPixels = 0.0f;
    float desiredPercentage = 0.0f;
    float GetRequiredAplhaPercent = 0.0f;
    float GetRequiredPixels = 0.0f;

    void Awake() override;
    void Update() override;

    void Activate();
    void Refresh();
    bool reachedTarget() const { return m_reached; }
    float GetRealRatio(bool inverse) const;
    float GetAlphaPercentage(bool inverse);
    float GetPixelsCount(bool inverse);

private:
    bool m_reached = false;
};
