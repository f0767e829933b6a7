// Guarded execution of game callbacks.
#include "game/ads/SafeCallback.h"

#include <exception>
#include <string>

#include "engine/Log.h"
#include "engine/SceneManager.h"
#include "game/ads/AdConstants.h"
#include "game/ads/AnalyticsManager.h"
#include "game/ads/MonetizationLogger.h"
#include "kits/services/MetricsService.h"

namespace {

// Runs a game callback and turns whatever it throws into a report. Execute catches, and Report
// picks one destination: the engine log with scene and placement, or metrics with the description
// alone.
void Report(const std::string& message, const std::string& description) {
    if (AdConstants::UseLogs()) {
        rw::Log::Error("Dispatcher : Message = " + message + ", Scene = " + rw::SceneManager::GetActiveScene().name() +
                       ", AdPlacement = " + AnalyticsManager::PlacementName + ".\n");
        rw::Log::Error(description);
    } else {
        rw::services::MetricsService::ReportError("Dispatcher", description);
    }
}

} // namespace

void SafeCallback::Execute(const std::function<void()>& action) {
    if (!action) return;
    try {
        action();
    } catch (const std::exception& e) {
        // Catching by reference keeps the thrown type, so Describe can name it.
        Report(e.what(), MonetizationLogger::Describe(e));
    } catch (...) {
        // A thrown value such as an int has no what(), hence the fixed texts.
        Report("unknown exception", "unknown exception (not derived from std::exception)");
    }
}
