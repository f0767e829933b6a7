// Paint3D_OurMainObjective: the level's overall percentage and its thresholds.
#include "game/washing/Paint3D_OurMainObjective.h"

#include <algorithm>

#include "engine/Log.h"

// Weighs every live counter by its desired pixels, so 300 of 400 and 100 of 600 give 400 / 1000 =
// 40, not the mean of the two shares. The result then runs through three latched thresholds, and
// one call that jumps from 40 to 100 fires them all in order.
float Paint3D_OurMainObjective::Overall_Percentage() {
    totalFilled = 0.0f;
    totalPercent = 0.0f;
    bool ready = true;
    int counted = 0;
    for (const rw::Ref<Paint3D_ObjectToBeWashed>& ref : m_WashingObjects) {
        Paint3D_ObjectToBeWashed* obj = ref.Get();
        Paint3D_AlphaChannelCounter* counter = obj ? obj->alphaCounter.Get() : nullptr;
        if (!counter) continue;
        if (!counter->ChannelsCalculated) ready = false;
        totalFilled += counter->GetPixelsCount(false);
        totalPercent += counter->desiredTotalPixels;
        ++counted;
    }

    if (counted == 0 && !m_warnedEmpty) {
        m_warnedEmpty = true;
        rw::Log::Warning("Paint3D_OurMainObjective: no objects to wash, so the level cannot be completed; list "
                         "the level's NeedsToBeWashed objects in m_WashingObjects");
    }
    // 0 over 0 (nothing activated, nothing listed) is "not started", never "done".
    if (!ready || totalPercent <= 0.0f) {
        finalPercent = 0.0f;
        return finalPercent;
    }
    // The clamp tops out at exactly 1, so a level filled to or beyond its target reads exactly 100
    // and meets the completion test below.
    finalPercent = std::clamp(totalFilled / totalPercent, 0.0f, 1.0f) * 100.0f;

    if (!OnWatchVideo && finalPercent > 50.0f) {
        // Latched before the call, so a listener that reads the percentage again does not fire
        // this event twice.
        OnWatchVideo = true;
        if (OnWatchVideoToSkip.HasListeners()) OnWatchVideoToSkip.Invoke();
    }
    if (!OnTapSkip && finalPercent > 80.0f) {
        OnTapSkip = true;
        OnTapToSkip.Invoke();
    }
    if (!isCompleted && finalPercent >= 100.0f) {
        isCompleted = true;
        OnComplete.Invoke();
    }
    return finalPercent;
}
