// NewAlphaCounter: per-object progress that activates itself.
#include "game/washing/NewAlphaCounter.h"

#include "engine/GameObject.h"
#include "game/washing/CounterMath.h"

// Turns the alpha count of the pixel counter on the same object into a remaining ratio, a washed
// percentage and progress toward a target. Start launches a coroutine that waits for that
// counter's capture and stores the totals; from then on Update derives the ratio from the live
// count. The percent getter works from the ratio of the last Update, while the pixel getter reads
// the count itself.
void NewAlphaCounter::Start() { StartCoroutine(AssignCounter()); }

rw::Routine NewAlphaCounter::AssignCounter() {
    if (!pixelCounter) pixelCounter = GetComponent<ChannelCounter_Optimized>();
    rw::WaitUntil ready{[this] { return pixelCounter && pixelCounter->isInitialized; }};
    co_await ready;
    // TargetPercentage enters the totals only here, so changing it later does not move them. With
    // 2000 captured pixels and a target of 80, desiredTotalPixels is 1600 and desiredPercentage
    // 125.
    const CounterMath::Totals t = CounterMath::Capture(pixelCounter->TotalAlpha, TargetPercentage);
    TotalPixels = t.TotalPixels;
    desiredTotalPixels = t.desiredTotalPixels;
    desiredPercentage = t.desiredPercentage;
    Counter_HasAssigned = true;
}

void NewAlphaCounter::Update() {
    if (Counter_HasAssigned && pixelCounter) {
        AlphaRatio = CounterMath::AlphaRatio(pixelCounter->CountA, TotalPixels);
        WashedPercentage = (1.0f - AlphaRatio) * 100.0f;
    } else if (!Counter_HasAssigned) {
        AlphaRatio = 1.0f;
    }
}

float NewAlphaCounter::GetRealRatio(bool inverse) const { return inverse ? 1.0f - AlphaRatio : AlphaRatio; }

float NewAlphaCounter::GetAlphaPercentage(bool inverse) {
    // For a target of 80 (desiredPercentage 125), a ratio of 0.6 gives 125 - 75 = 50, and a ratio
    // of 0.2 or less gives 100.
    const float p = CounterMath::AlphaPercentage(desiredPercentage, AlphaRatio, TargetPercentage, Counter_HasAssigned);
    GetRequiredAplhaPercent = p;
    return inverse ? 100.0f - p : p;
}

float NewAlphaCounter::GetPixelsCount(bool inverse) {
    if (!Counter_HasAssigned) return 0.0f;
    // A counter gone with its object leaves the last known ratio.
    const int countA = pixelCounter ? pixelCounter->CountA : static_cast<int>(AlphaRatio * TotalPixels);
    const float c = CounterMath::PixelsCount(desiredTotalPixels, TotalPixels, countA);
    GetRequiredPixels = c;
    return inverse ? desiredTotalPixels - c : c;
}
