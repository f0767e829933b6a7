// Event-analytics start-up and consent.
#include "game/ads/EventAnalyticsSetup.h"

#include "engine/Log.h"
#include "engine/Runtime.h"
#include "game/ads/AdmobConsentController.h"
#include "game/ads/AdsRuntimeState.h"
#include "kits/services/EventAnalyticsService.h"

// Brings event analytics up in two stages: Initialize sets the log level and asks for a dependency
// check, and the callback finishes the work if the answer is Available. hasInitialized is raised
// last, so code that sees it true can count on collection and consent having been set.
// UpdateConsentStatus also works alone, for when the consent choice changes later.
void EventAnalyticsSetup::Initialize() {
    using namespace rw::services;
    AdsRuntimeState::Scope();
    // Cleared before the check so that a repeated call counts as not ready until its own answer
    // arrives.
    hasInitialized = false;
    EventAnalyticsService::SetLogLevel(AnalyticsLogLevel::Error);
    // A check that answers after this runtime is gone must not touch the next one.
    rw::Runtime* owner = rw::Runtime::TryCurrent();
    EventAnalyticsService::CheckAndFixDependenciesAsync([owner](DependencyStatus status) {
        if (rw::Runtime::TryCurrent() != owner) return;
        if (status != DependencyStatus::Available) {
            rw::Log::Warning(std::string("Event analytics is not available: ") + ToString(status));
            return;
        }
        rw::Log::Info("Event analytics is available: enabling data collection");
        EventAnalyticsService::SetAnalyticsCollectionEnabled(true);
        UpdateConsentStatus();
        hasInitialized = true;
    });
}

void EventAnalyticsSetup::UpdateConsentStatus() {
    using namespace rw::services;
    // One personalization answer decides all four types, so a refusal also denies
    // AnalyticsStorage, not just the ad types.
    const AnalyticsConsentStatus status =
        AdmobConsentController::isPersonalized() ? AnalyticsConsentStatus::Granted : AnalyticsConsentStatus::Denied;
    EventAnalyticsService::SetConsent({{AnalyticsConsentType::AdStorage, status},
                                       {AnalyticsConsentType::AnalyticsStorage, status},
                                       {AnalyticsConsentType::AdUserData, status},
                                       {AnalyticsConsentType::AdPersonalization, status}});
}

void EventAnalyticsSetup::ResetRuntimeState() { hasInitialized = false; }
