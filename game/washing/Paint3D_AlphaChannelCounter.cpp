// Paint3D_AlphaChannelCounter: per-object cleaning progress.
#include "game/washing/Paint3D_AlphaChannelCounter.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "game/washing/CounterMath.h"

// Measures how far an object has been cleaned by comparing the live alpha count with the total
// captured at activation. Activate must succeed first, because it stores the totals and sets
// ChannelsCalculated, without which Refresh does nothing. Refresh then rebuilds the ratio, the
// washed percentage and the reached flag, and the percent and pixel getters call it before
// answering, so they do not depend on when Update last ran.
void Paint3D_AlphaChannelCounter::Awake() {
    if (!pixelCounter) pixelCounter = GetComponent<ChannelCounter_Optimized>();
}

void Paint3D_AlphaChannelCounter::Activate() {
    // Without a captured total every ratio would be 0 over 0.
    if (!pixelCounter || !pixelCounter->isInitialized) {
        rw::Log::Warning("Paint3D_AlphaChannelCounter::Activate on '" + gameObject()->name() +
                         "': its pixel counter has not captured the starting dirt yet; activate once "
                         "pixelCounter->isInitialized");
        return;
    }
    // A target changed after this point does not alter the desired totals until Activate runs
    // again.
    const CounterMath::Totals t = CounterMath::Capture(pixelCounter->TotalAlpha, TargetPercentage);
    TotalPixels = t.TotalPixels;
    desiredTotalPixels = t.desiredTotalPixels;
    desiredPercentage = t.desiredPercentage;
    ChannelsCalculated = true;
    Refresh();
}

void Paint3D_AlphaChannelCounter::Update() { Refresh(); }

// Everything is recomputed from the current count and nothing accumulates, so calling this several
// times in a frame does no harm. If the count rises again, m_reached can return to false.
void Paint3D_AlphaChannelCounter::Refresh() {
    if (!ChannelsCalculated) return;
    // A counter gone with its object leaves the last known ratio.
    const int countA = pixelCounter ? pixelCounter->CountA : static_cast<int>(AlphaRatio * TotalPixels);
    if (pixelCounter) {
        AlphaRatio = CounterMath::AlphaRatio(countA, TotalPixels);
        WashedPercentage = (1.0f - AlphaRatio) * 100.0f;
    }
    // Either test is enough, because the pixel and percentage sums round differently. With 1000
    // pixels and a target of 90, the object is done once about 900 are cleaned, that is, when
    // CountA falls to about 100. A target of 0 is reached at once.
    m_reached = CounterMath::Reached(desiredTotalPixels, TotalPixels, countA) || WashedPercentage >= TargetPercentage;
    // Rounding must not show a done object a hair under its target.
    if (m_reached) WashedPercentage = std::max(WashedPercentage, std::min(TargetPercentage, 100.0f));
}

float Paint3D_AlphaChannelCounter::GetRealRatio(bool inverse) const { return inverse ? 1.0f - AlphaRatio : AlphaRatio; }

float Paint3D_AlphaChannelCounter::GetAlphaPercentage(bool inverse) {
    Refresh();
    // The flag decides before the formula does, so a reached target reads exactly 100 even where
    // rounding would leave the formula slightly lower.
    const float p = ChannelsCalculated && m_reached
                        ? 100.0f
                        : CounterMath::AlphaPercentage(desiredPercentage, AlphaRatio, TargetPercentage, ChannelsCalculated);
    GetRequiredAplhaPercent = p;
    return inverse ? 100.0f - p : p;
}

float Paint3D_AlphaChannelCounter::GetPixelsCount(bool inverse) {
    // Before Activate this is 0 for either value of inverse, whereas GetAlphaPercentage(true)
    // gives 100 then.
    if (!ChannelsCalculated) return 0.0f;
    Refresh();
    // A counter gone with its object leaves the last known ratio.
    const int countA = pixelCounter ? pixelCounter->CountA : static_cast<int>(AlphaRatio * TotalPixels);
    const float c = m_reached ? desiredTotalPixels : CounterMath::PixelsCount(desiredTotalPixels, TotalPixels, countA);
    GetRequiredPixels = c;
    return inverse ? desiredTotalPixels - c : c;
}
