// Runs a game callback (a reward) so that a failing one never breaks the ad flow.
//
// Usage:
//   SafeCallback::Execute(OnRewardComplete);
//
// Contract: an empty callback does nothing. An exception thrown by the callback is
// caught and never propagates: with logs on (AdConstants::UseLogs) it is logged as an
// error "Dispatcher : Message = <what>, Scene = <active scene>, AdPlacement =
// <AnalyticsManager::PlacementName>.\n" followed by the exception itself; with logs
// off it is reported to metrics as an error with the condition "Dispatcher".
#pragma once

#include <functional>

class SafeCallback {
public:
    SafeCallback() = delete;
    static void Execute(const std::function<void()>& action);
};
