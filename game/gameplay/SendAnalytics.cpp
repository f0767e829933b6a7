// SendAnalytics: level progression events of the selected mode.
#include "game/gameplay/SendAnalytics.h"

#include <string>
#include <vector>

#include "engine/Log.h"
#include "game/ads/AnalyticsManager.h"
#include "game/ads/AnalyticsType.h"
#include "game/gameplay/LevelProgress.h"

// Turns the selected mode's zero-based counters into a one-based progression event. The counters
// come through LevelProgress, so a damaged record is repaired before it is reported. Call it
// before UIManager::UnlockNewLevel, which advances those counters and would shift the event to the
// next level.
void SendAnalytics::ReportLevelEvent(GameAction action) {
    const ModesData* mode = LevelProgress::ActiveMode();
    if (!mode) {
        rw::Log::Warning(std::string("SendAnalytics: no active mode, so the level event \"") + ToString(action) +
                         "\" is not sent");
        return;
    }
    AnalyticsManager::ReportCustomEvent(AnalyticsType::GameData,
                                        {"Progression", ToString(mode->ModeType),
                                         std::to_string(mode->LevelsCompleted + 1),
                                         std::to_string(mode->TasksCompleted + 1), ToString(action)});
}
