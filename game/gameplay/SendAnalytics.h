// SendAnalytics: the one place that reports level progression to analytics.
//
// Contract:
// - ReportLevelEvent(action) sends the custom event of kind GameData with the list
//   "Progression", the active mode's name, LevelsCompleted + 1, TasksCompleted + 1
//   and the action's name, e.g. {"Progression":{"Career":{"1":{"2":"Start"}}}}.
//   Without an active mode it logs a warning and sends nothing.
#pragma once

#include "game/core/GameAction.h"

class SendAnalytics {
public:
    SendAnalytics() = delete;
    static void ReportLevelEvent(GameAction action);
};
