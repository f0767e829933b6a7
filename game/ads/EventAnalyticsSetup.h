// Start of the event-analytics service with the consent flags.
//
// Usage:
//   EventAnalyticsSetup::Initialize();          // from the ads start-up routine
//   EventAnalyticsSetup::UpdateConsentStatus(); // after the privacy options changed
//
// Contract:
// - Initialize: hasInitialized false; log level errors only; an asynchronous
//   dependency check. Only an "available" answer turns collection on, passes the
//   consent and sets hasInitialized. Any other answer leaves analytics off.
// - UpdateConsentStatus: the four consent types all granted when personalized ads are
//   allowed (AdmobConsentController::isPersonalized), all denied otherwise.
// - hasInitialized returns to false with each new runtime.
#pragma once

class EventAnalyticsSetup {
public:
    EventAnalyticsSetup() = delete;

    inline static bool hasInitialized = false;

    static void Initialize();
    static void UpdateConsentStatus();
    static void ResetRuntimeState();
};
