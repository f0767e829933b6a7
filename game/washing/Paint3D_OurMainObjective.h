// Paint3D_OurMainObjective: a level's objective (a plain object the level script owns).
// Its overall percentage weighs every object that needs washing by the pixels its
// target asks for, and three one-shot thresholds tell the rest of the game how far the
// level has come.
//
// Usage:
//   Paint3D_OurMainObjective objective;
//   objective.m_WashingObjects = adapter->GetOnlyCleanables();
//   objective.OnComplete.AddListener([] { ... });
//   float pct = objective.Overall_Percentage();      // recomputes and fires thresholds
//
// Contract:
// - Overall_Percentage() recomputes on each read (nothing in between): totalFilled =
//   sum of GetPixelsCount(false), totalPercent = sum of desiredTotalPixels, finalPercent
//   = clamp(totalFilled / totalPercent, 0, 1) x 100. Then, each at most once and in this
//   order: above 50 sets OnWatchVideo and invokes OnWatchVideoToSkip, above 80 sets
//   OnTapSkip and invokes OnTapToSkip, at 100 sets isCompleted and invokes OnComplete.
// - Objects (or counters) that no longer exist are left out of both sums.
// - Not ready reads 0 and fires nothing: while any listed object's counter is not yet
//   activated (so a half-activated level cannot complete on the objects counted so
//   far), and when nothing is left to count (no objects: logged once as a warning,
//   since such a level could never be finished and must not pay out for nothing).
// - ThereIsMuchLeft() is finalPercent < 95 as of the last read.
// - Main thread only.
#pragma once

#include <vector>

#include "engine/Callback.h"
#include "engine/Object.h"
#include "game/washing/Paint3D_ObjectToBeWashed.h"

class Paint3D_OurMainObjective {
public:
    std::vector<rw::Ref<Paint3D_ObjectToBeWashed>> m_WashingObjects;
    rw::Callback<> OnComplete;
    rw::Callback<> OnWatchVideoToSkip;
    rw::Callback<> OnTapToSkip;
    float totalFilled = 0.0f;
    float totalPercent = 0.0f;
    float finalPercent = 0.0f;
    bool isCompleted = false;
    bool OnWatchVideo = false;
    bool OnTapSkip = false;

    float Overall_Percentage();
    bool ThereIsMuchLeft() const { return finalPercent < 95.0f; }

private:
    bool m_warnedEmpty = false;
};
