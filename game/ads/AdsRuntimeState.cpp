// Forgetting the ads statics with their runtime.
#include "game/ads/AdsRuntimeState.h"

#include "game/ads/AdsConfig.h"
#include "game/ads/AdsManager.h"
#include "game/ads/AnalyticsManager.h"
#include "game/ads/EventAnalyticsSetup.h"
#include "game/core/RuntimeScope.h"

namespace {
// Lives for the whole process, so repeated Scope() calls share the same flag.
bool g_scoped = false;
} // namespace

void AdsRuntimeState::Scope() {
    // The lambda captures nothing, so it can run at shutdown; an ads class that gains static state
    // needs its reset added here.
    ForgetOnceWithRuntime(g_scoped, [] {
        AdsManager::ResetRuntimeState();
        AdsConfig::ResetRuntimeState();
        AnalyticsManager::ResetRuntimeState();
        EventAnalyticsSetup::ResetRuntimeState();
    });
}
