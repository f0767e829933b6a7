// The event-analytics stand-in: dependency check, collection switch, consent types
// and validated events.
#include "kits/services/EventAnalyticsService.h"

#include <cctype>

#include "engine/Log.h"
#include "engine/UntrustedInput.h"
#include "kits/services/ServiceHub.h"

namespace rw::services {

using nlohmann::json;

// Decides which events count as logged, with all state in the shared hub. A posted dependency
// check turns on the available flag and SetAnalyticsCollectionEnabled sets the collection flag;
// LogEvent needs both, plus a valid name. Parameters are screened one by one, so a bad one does
// not sink its event. Consent is stored and recorded but does not affect LogEvent. Without a hub,
// setters do nothing and getters return false, zero or an empty map.
const char* ToString(DependencyStatus status) {
    switch (status) {
    case DependencyStatus::Available: return "Available";
    case DependencyStatus::UnavailableDisabled: return "UnavailableDisabled";
    case DependencyStatus::UnavailableMissing: return "UnavailableMissing";
    default: return "UnavailableOther";
    }
}

const char* ToString(AnalyticsConsentType type) {
    switch (type) {
    case AnalyticsConsentType::AnalyticsStorage: return "AnalyticsStorage";
    case AnalyticsConsentType::AdStorage: return "AdStorage";
    case AnalyticsConsentType::AdUserData: return "AdUserData";
    case AnalyticsConsentType::AdPersonalization: return "AdPersonalization";
    }
    // Reached only by a value outside the four enumerators. With no default case, compilers can
    // warn when an enumerator is added but not handled.
    return "Unknown";
}

const char* ToString(AnalyticsConsentStatus status) { return status == AnalyticsConsentStatus::Granted ? "Granted" : "Denied"; }

namespace {
constexpr const char* kService = "EventAnalytics";

// Serves event and parameter names alike: "ad_impression" passes, "_ad" and "2nd" fail on the
// first character. The emptiness test must come before name[0] is judged.
bool ValidName(const std::string& name) {
    if (name.empty() || name.size() > 40 || !std::isalpha(static_cast<unsigned char>(name[0]))) return false;
    for (unsigned char c : name)
        if (!std::isalnum(c) && c != '_') return false;
    return true;
}

json ValueJson(const AnalyticsParameter::Value& v) {
    // Visiting keeps the held type, so an integer stays an integer in the event log and 0.25 a
    // double.
    return std::visit([](const auto& x) { return json(x); }, v);
}
const char* TypeName(const AnalyticsParameter::Value& v) {
    // The numbers follow the order of alternatives in AnalyticsParameter::Value; reordering the
    // variant means changing these cases too.
    switch (v.index()) {
    case 0: return "string";
    case 1: return "int";
    default: return "double";
    }
}
} // namespace

namespace EventAnalyticsService {

void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> completion) {
    detail::Hub* hub = detail::Hub::Get();
    // With no hub there is no queue to post to, so the completion does not run and the log line is
    // the only sign.
    if (!hub) {
        Log::Error("EventAnalyticsService::CheckAndFixDependenciesAsync: no runtime");
        return;
    }
    hub->Record(kService, "call", "CheckAndFixDependencies");
    // Settled at the time of the call: changing the option during the latency does not alter this
    // answer.
    const DependencyStatus status =
        hub->Options().analytics.available ? DependencyStatus::Available : DependencyStatus::UnavailableMissing;
    hub->Post(hub->Latency(hub->Options().analytics.checkLatency), [hub, status, completion] {
        // Set before the completion runs, so events logged inside it already pass the availability
        // test. A later check that answers otherwise does not clear it.
        if (status == DependencyStatus::Available) hub->analytics.available = true;
        hub->Record(kService, "event", "DependencyStatus", {{"status", ToString(status)}});
        if (completion) completion(status);
    });
}

void SetLogLevel(AnalyticsLogLevel level) {
    detail::Hub* hub = detail::Hub::Get();
    if (!hub) return;
    hub->analytics.level = level;
    hub->Record(kService, "call", "SetLogLevel", {{"level", static_cast<int>(level)}});
}

void SetAnalyticsCollectionEnabled(bool enabled) {
    detail::Hub* hub = detail::Hub::Get();
    if (!hub) return;
    hub->analytics.collection = enabled;
    hub->Record(kService, "call", "SetAnalyticsCollectionEnabled", {{"enabled", enabled}});
}

bool IsCollectionEnabled() {
    detail::Hub* hub = detail::Hub::Get();
    return hub && hub->analytics.collection;
}

bool IsAvailable() {
    detail::Hub* hub = detail::Hub::Get();
    return hub && hub->analytics.available;
}

void SetConsent(const std::map<AnalyticsConsentType, AnalyticsConsentStatus>& consent) {
    detail::Hub* hub = detail::Hub::Get();
    if (!hub) return;
    json fields = json::object();
    for (const auto& [type, status] : consent) {
        // Merges into the stored map: types not named in this call keep their earlier status.
        hub->analytics.consent[type] = status;
        fields[ToString(type)] = ToString(status);
    }
    hub->Record(kService, "call", "SetConsent", fields);
}

std::map<AnalyticsConsentType, AnalyticsConsentStatus> GetConsent() {
    detail::Hub* hub = detail::Hub::Get();
    return hub ? hub->analytics.consent : std::map<AnalyticsConsentType, AnalyticsConsentStatus>{};
}

void LogEvent(const std::string& name, const std::vector<AnalyticsParameter>& parameters) {
    detail::Hub* hub = detail::Hub::Get();
    if (!hub) return;
    auto& a = hub->analytics;
    json params = json::array();
    json droppedParams = json::array();
    for (const AnalyticsParameter& p : parameters) {
        // The index test must come first, since std::get throws when another type is held. size()
        // counts bytes: 100 pass, 101 do not.
        const bool tooLong = p.value.index() == 0 && std::get<std::string>(p.value).size() > 100;
        // params holds only what was kept, so a bad parameter uses up no slot. Of 30 good ones the
        // first 25 stay and the other five are listed as dropped.
        if (!ValidName(p.name) || tooLong || params.size() >= 25) {
            droppedParams.push_back(p.name);
            continue;
        }
        params.push_back(json{{"name", p.name}, {"type", TypeName(p.value)}, {"value", ValueJson(p.value)}});
    }
    json fields{{"event", name}, {"parameters", params}};
    if (!droppedParams.empty()) {
        fields["droppedParameters"] = droppedParams;
        Log::Warning("EventAnalyticsService::LogEvent(" + std::string(name) +
                     "): parameters dropped (names are 1..40 letters, digits or '_' starting with a letter; "
                     "at most 25; texts at most 100 characters)");
    }
    // Only the first failing rule is reported, the name ahead of the two switches.
    std::string reason;
    if (!ValidName(name)) reason = "bad event name: use 1..40 letters, digits or '_' starting with a letter";
    else if (!a.available) reason = "the dependency check has not answered Available";
    else if (!a.collection) reason = "collection is off";
    if (!reason.empty()) {
        ++a.dropped;
        fields["dropped"] = reason;
        // Only a bad name is worth a warning; an unanswered check or collection being off is an
        // ordinary state and is just recorded.
        if (!ValidName(name))
            Log::Warning("EventAnalyticsService::LogEvent: event '" + std::string(name) + "' dropped: " + reason);
        // Dropped events are recorded too, with their kept parameters and the reason.
        hub->Record(kService, "call", "LogEvent", fields);
        return;
    }
    ++a.logged;
    hub->Record(kService, "call", "LogEvent", fields);
}

uint64_t LoggedEventCount() {
    detail::Hub* hub = detail::Hub::Get();
    return hub ? hub->analytics.logged : 0;
}

} // namespace EventAnalyticsService

} // namespace rw::services
