// The event-analytics stand-in: an asynchronous dependency check, collection on or
// off, four consent types, and events with string, integer and double parameters.
//
// Usage:
//   using namespace rw::services;
//   EventAnalyticsService::CheckAndFixDependenciesAsync([](DependencyStatus s) {
//       if (s != DependencyStatus::Available) return;
//       EventAnalyticsService::SetAnalyticsCollectionEnabled(true);
//   });
//   EventAnalyticsService::SetConsent({{AnalyticsConsentType::AdStorage, AnalyticsConsentStatus::Granted}, ...});
//   EventAnalyticsService::LogEvent("ad_impression", {{"ad_platform", "Network"}, {"value", 0.25}});
//
// Contract:
// - The dependency check answers once per call, on the main thread, after its latency:
//   Available, or UnavailableMissing when AnalyticsOptions::available is off.
// - Collection starts off. LogEvent while it is off, or before an Available answer,
//   is recorded as dropped. An event name must be 1..40 characters of letters, digits
//   and '_' starting with a letter; a parameter name 1..40 of the same; at most 25
//   parameters; a string value at most 100 characters. A bad event is dropped (logged
//   as a warning naming the rule), a bad parameter is dropped alone.
// - Parameters keep their order and type in the event log.
// - Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <variant>
#include <vector>

namespace rw::services {

enum class DependencyStatus : int { Available = 0, UnavailableDisabled = 1, UnavailableMissing = 2, UnavailableOther = 3 };
const char* ToString(DependencyStatus status);

enum class AnalyticsConsentType : int { AnalyticsStorage = 0, AdStorage = 1, AdUserData = 2, AdPersonalization = 3 };
enum class AnalyticsConsentStatus : int { Granted = 0, Denied = 1 };
const char* ToString(AnalyticsConsentType type);
const char* ToString(AnalyticsConsentStatus status);

enum class AnalyticsLogLevel : int { Verbose = 0, Debug = 1, Info = 2, Warning = 3, Error = 4, Assert = 5 };

struct AnalyticsParameter {
    using Value = std::variant<std::string, int64_t, double>;
    std::string name;
    Value value;
    AnalyticsParameter(std::string n, std::string v) : name(std::move(n)), value(std::move(v)) {}
    AnalyticsParameter(std::string n, const char* v) : name(std::move(n)), value(std::string(v)) {}
    AnalyticsParameter(std::string n, int v) : name(std::move(n)), value(static_cast<int64_t>(v)) {}
    AnalyticsParameter(std::string n, int64_t v) : name(std::move(n)), value(v) {}
    AnalyticsParameter(std::string n, double v) : name(std::move(n)), value(v) {}
};

namespace EventAnalyticsService {
void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> completion);
void SetLogLevel(AnalyticsLogLevel level);
void SetAnalyticsCollectionEnabled(bool enabled);
bool IsCollectionEnabled();
bool IsAvailable();   // a check has answered Available
void SetConsent(const std::map<AnalyticsConsentType, AnalyticsConsentStatus>& consent);
std::map<AnalyticsConsentType, AnalyticsConsentStatus> GetConsent();
void LogEvent(const std::string& name, const std::vector<AnalyticsParameter>& parameters = {});
// Events accepted since start (dropped ones do not count).
uint64_t LoggedEventCount();
} // namespace EventAnalyticsService

} // namespace rw::services
