// Forgetting the ads statics with their runtime.
#include "game/ads/AdsRuntimeState.h"

#include "engine/Runtime.h"
#include "game/ads/AdsManager.h"
#include "game/ads/AnalyticsManager.h"
#include "game/ads/EventAnalyticsSetup.h"
#include "game/core/RuntimeScope.h"

namespace {
bool g_scoped = false;
} // namespace

void AdsRuntimeState::Scope() {
    if (g_scoped || !rw::Runtime::TryCurrent()) return;
    g_scoped = true;
    ForgetWithRuntime([] {
        AdsManager::ResetRuntimeState();
        AnalyticsManager::ResetRuntimeState();
        EventAnalyticsSetup::ResetRuntimeState();
        g_scoped = false;
    });
}
