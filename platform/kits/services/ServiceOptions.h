// How the local service stand-ins behave: fill rates, load latency, failure injection,
// the consent region and scripted answers, remote values, internet reachability.
// Testers change them without rebuilding through "services.json" in the data
// directory; the app maps its command-line flags onto the same options.
//
// Usage:
//   auto o = rw::services::CurrentOptions();           // defaults + services.json
//   o.network.interstitial.fillRate = 0.5f;
//   o.consent.answer = rw::services::ConsentAnswerScript::Accept;
//   rw::services::ApplyOptions(o);
//   rw::services::ApplyOptionAssignment("network.rewarded.failNextLoads=2");   // a flag
//   rw::services::ApplyOptionsJson(R"({"internetReachable": false})");
//
// services.json holds the same members as ServiceOptions, in the same (camelCase)
// names and nesting, any subset of them, e.g.
//   {"latency": {"min": 0.1, "max": 0.2},
//    "network": {"interstitial": {"fillRate": 0.5, "failNextLoads": 1}},
//    "mediation": {"rewarded": {"alwaysFailLoads": true}},
//    "consent": {"geography": "EEA", "answer": "accept"},
//    "remoteConfig": {"values": {"AdsSettings": {"NextInterstitialDelay": 20}}},
//    "internetReachable": false}
// Enumerations are written as their names ("EEA", "NotEEA", "Disabled"; "accept",
// "refuse", "none"; "auto", "on", "off").
//
// Contract:
// - The options belong to the current runtime's stand-ins. They start as the defaults
//   below, then services.json (read once, when the stand-ins first start on a
//   runtime), then whatever code applies. A new runtime starts from the defaults again.
// - Applying JSON or an assignment merges: members that are present replace, absent
//   ones keep their value. A malformed text, an unknown member or a value of the wrong
//   type is refused as a whole (nothing is half-applied); the error names the member.
// - Outside text is bounded: text that is not UTF-8, or JSON nested deeper than
//   rw::untrusted::kMaxJsonDepth, is refused as a whole (an assignment's value too; it
//   is then not taken as a plain string). Each refusal logs one warning.
// - Numbers must fit their option, checked before any conversion; the error names the
//   option and its range: fill rates 0..1; seconds (latencies, showSeconds,
//   answerDelay, bannerRefreshSeconds) 0..3600, bannerRefreshSeconds > 0; failNext*
//   counts whole numbers 0..1000000; revenue 0..1000 (USD); seed 0..4294967295;
//   eventRingSize 1..1000000. 1.5, 1e20 or -1 for a count is refused, never cut.
// - Changes act from the next call on (a load already in flight keeps its outcome).
// - internetReachable, when set, overrides the device's reachability (the engine's
//   DeviceInfo override) for as long as the stand-ins run on this runtime; the
//   previous override is put back when the runtime shuts down.
// - Files: with FileMode::Auto the stand-ins touch the data directory (services.json,
//   the event log file, the advertising identifier, the remote-config cache) only when
//   the runtime's preference store is file-backed, so tests with in-memory preferences
//   never write into a real data directory. On / Off force it.
// - Main thread only. Without a current runtime the calls log an error and do nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "kits/services/ConsentService.h"

namespace rw::services {

struct LatencyRange {
    float min = 0.3f;  // seconds of real time
    float max = 1.0f;
};

// One ad format of one service.
struct FormatOptions {
    float fillRate = 1.0f;        // chance that a load returns an ad (0..1)
    int failNextLoads = 0;        // the next N loads fail (counts down)
    bool alwaysFailLoads = false;
    int failNextShows = 0;        // the next N shows fail to show (full-screen formats)
    std::optional<LatencyRange> latency;  // load latency; none = the global latency
    double revenue = 0.0;         // USD per impression reported by paid/revenue events
    float showSeconds = 5.0f;     // full-screen: countdown before the close button works

    static FormatOptions With(double revenue, float showSeconds = 5.0f) {
        FormatOptions f;
        f.revenue = revenue;
        f.showSeconds = showSeconds;
        return f;
    }
};

struct NetworkOptions {
    FormatOptions banner = FormatOptions::With(0.0005);
    FormatOptions mrec = FormatOptions::With(0.001);
    FormatOptions interstitial = FormatOptions::With(0.01, 5.0f);
    FormatOptions rewarded = FormatOptions::With(0.02, 10.0f);
    FormatOptions appOpen = FormatOptions::With(0.005, 3.0f);
};

struct MediationOptions {
    FormatOptions banner = FormatOptions::With(0.0006);
    FormatOptions interstitial = FormatOptions::With(0.012, 5.0f);
    FormatOptions rewarded = FormatOptions::With(0.025, 10.0f);
    float bannerRefreshSeconds = 15.0f;   // a self-refreshing banner reloads this often
    bool initFails = false;               // the start reports failure; every load fails
    // The serving networks a successful load picks from (their names ride on events).
    std::vector<std::string> networks = {"HouseExchange", "TestBidderA", "TestBidderB"};
};

enum class ConsentAnswerScript { None, Accept, Refuse };

struct ConsentOptions {
    // Disabled: the machine counts as outside the EEA unless a request's debug
    // settings name this device with a geography. EEA / NotEEA force the region.
    DebugGeography geography = DebugGeography::Disabled;
    // None: the form waits for a button (or ConsentService::AnswerForm).
    ConsentAnswerScript answer = ConsentAnswerScript::None;
    float answerDelay = 0.5f;                       // seconds the scripted form stays up
    std::string acceptedPurposes = "1111111111";    // written on Accept (purpose 1 first)
    std::string refusedPurposes = "0000000000";     // written on Refuse
    int failNextUpdates = 0;
    bool alwaysFailUpdates = false;
    int failNextForms = 0;                          // the next N form shows fail
    LatencyRange updateLatency{0.2f, 0.6f};
    LatencyRange formLatency{0.3f, 0.8f};
};

struct AnalyticsOptions {
    bool available = true;        // the dependency check answers Available
    LatencyRange checkLatency{0.2f, 0.5f};
};

struct RemoteConfigOptions {
    // Values served by a fetch; the members of "remote-config.json" in the data
    // directory (read at each fetch, when present) replace these key by key.
    nlohmann::json values = nlohmann::json::object();
    bool alwaysFail = false;
    int failNextFetches = 0;
    LatencyRange latency{0.3f, 1.0f};
};

struct DeviceOptions {
    bool advertisingIdAvailable = true;   // false: GetAdvertisingIdentifier answers ""
    // Really start the browser / network settings. Off by default so tests and
    // headless runs never launch anything; the windowed app turns it on.
    bool allowExternalLaunch = false;
};

enum class FileMode { Auto, On, Off };

struct ServiceOptions {
    uint32_t seed = 1;            // the stand-ins' own generator (fill, latency, networks)
    LatencyRange latency;         // default load / start latency
    NetworkOptions network;
    MediationOptions mediation;
    ConsentOptions consent;
    AnalyticsOptions analytics;
    RemoteConfigOptions remoteConfig;
    DeviceOptions device;
    std::optional<bool> internetReachable;   // none = the device's own answer
    bool autoCloseAds = false;    // close a full-screen ad as soon as its countdown ends
    // Focus changes caused by the stand-ins' own ad panels also raise app-state events
    // (off: like a real device, only the window going away and back does).
    bool appStateFromAdPanels = false;
    std::size_t eventRingSize = 512;          // events kept in memory
    FileMode files = FileMode::Auto;
};

const ServiceOptions& CurrentOptions();
void ApplyOptions(const ServiceOptions& options);
// Merges a JSON object of options (the services.json form) onto the current options.
bool ApplyOptionsJson(std::string_view jsonText, std::string* error = nullptr);
// "a.b.c=value": value is JSON (numbers, true/false, "text", {..}) or, when it does
// not parse as JSON, a plain string ("consent.geography=EEA").
bool ApplyOptionAssignment(std::string_view assignment, std::string* error = nullptr);

nlohmann::json OptionsToJson(const ServiceOptions& options);
// Merges `json` onto `inOut`; on false `inOut` is unchanged and *error says why.
bool OptionsFromJson(const nlohmann::json& json, ServiceOptions& inOut, std::string* error = nullptr);

// Reads services.json again (when files are on) and merges it onto the current options.
// A missing file is no error (*present = false). A file that is not a regular file (a
// pipe, device, socket or directory: never opened for a blocking read), too large, not
// UTF-8, not JSON, nested too deeply or holding a bad option is refused as a whole
// with one warning in the engine log that names the file and what it is.
bool ReloadOptionsFile(std::string* error = nullptr, bool* present = nullptr);
// Whether the stand-ins read and write files in the data directory on this runtime.
bool FilesEnabled();
// <data directory>/<name>.
std::filesystem::path DataFile(std::string_view name);

inline constexpr const char* kOptionsFileName = "services.json";
inline constexpr const char* kEventLogFileName = "services-events.jsonl";
inline constexpr const char* kRemoteConfigFileName = "remote-config.json";

} // namespace rw::services
