// The stand-ins' event log: every call the game makes into a service and every event a
// service raises, so a tester (or a test) can see exactly what the game asked for.
//
// Usage:
//   for (const auto& e : rw::services::EventLog::Recent()) draw(e.ToJsonLine());
//   size_t shown = rw::services::EventLog::Count("AdNetwork", "Interstitial.Show");
//   auto id = rw::services::EventLog::Recorded().AddListener([](const ServiceEvent& e) {...});
//
// Each record is one JSON line appended to "services-events.jsonl" in the data
// directory (when files are enabled, see ServiceOptions.h) and kept in a ring of the
// last ServiceOptions::eventRingSize records:
//   {"seq":17,"t":3.25,"frame":195,"wall":"2025-01-31T10:00:00.123Z",
//    "service":"AdNetwork","kind":"call","name":"Interstitial.Load",
//    "fields":{"adUnit":"...","extras":{"npa":"1"}}}
// kind is "call" (the game asked), "event" (the service answered or raised something)
// or "note" (the stand-in's own remark: options applied, a failure injected).
// t is real time since start-up (Time::realtimeSinceStartup), frame the frame count.
//
// Contract:
// - Nothing derived from a secret (the advertising identifier, the hashed device id,
//   consent strings, keys and tokens) is recorded: not the value, not a hash of it,
//   not its length. Redact() says only that a value was set. A hash would not do: a
//   ten-character 0/1 purpose text has 1,024 values, tried in no time.
// - Every text in a record is valid UTF-8 (invalid bytes become U+FFFD, also in the
//   ring) and its nesting is bounded, so a record always dumps.
// - Record() appends at once (one write per line, nothing buffered, so a crash keeps
//   every line written before it). The file is opened without blocking and only when
//   it is a regular file; one that cannot be written (or is a pipe, a device, a socket
//   or a directory) is reported once in the engine log; the in-memory ring goes on.
// - Recorded() listeners run synchronously inside Record(), on the main thread.
// - Records belong to the current runtime's stand-ins; a new runtime starts empty
//   (the file keeps growing across runs; a file over 8 MB is rotated to ".1" at start).
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Callback.h"

namespace rw::services {

struct ServiceEvent {
    uint64_t seq = 0;          // 1, 2, ... in recording order
    double time = 0.0;         // real time since start-up, seconds
    uint64_t frame = 0;
    std::string wallClock;     // ISO 8601, UTC
    std::string service;       // "AdNetwork", "AdMediation", "Consent", "EventAnalytics",
                               // "Metrics", "Attribution", "RemoteConfig", "Device", "Services"
    std::string kind;          // "call", "event", "note"
    std::string name;          // e.g. "Interstitial.Load", "Interstitial.Loaded"
    nlohmann::json fields = nlohmann::json::object();

    std::string ToJsonLine() const;   // one line, no trailing newline
};

namespace EventLog {
void Record(std::string_view service, std::string_view kind, std::string_view name,
            nlohmann::json fields = nlohmann::json::object());
inline void Call(std::string_view service, std::string_view name, nlohmann::json fields = nlohmann::json::object()) {
    Record(service, "call", name, std::move(fields));
}
inline void Event(std::string_view service, std::string_view name, nlohmann::json fields = nlohmann::json::object()) {
    Record(service, "event", name, std::move(fields));
}
inline void Note(std::string_view service, std::string_view name, nlohmann::json fields = nlohmann::json::object()) {
    Record(service, "note", name, std::move(fields));
}

// The ring, oldest first.
const std::deque<ServiceEvent>& Recent();
// Records in the ring matching service (and name when not empty), oldest first.
std::vector<ServiceEvent> Find(std::string_view service, std::string_view name = {});
std::size_t Count(std::string_view service, std::string_view name = {});
// The newest matching record, or null.
const ServiceEvent* Last(std::string_view service, std::string_view name = {});
uint64_t TotalRecorded();
// Empties the ring (the live view's "clear"); the file is kept.
void ClearRecent();
rw::Callback<const ServiceEvent&>& Recorded();
// The file the records go to (empty when files are off).
std::string FilePath();
} // namespace EventLog

// kRedacted for a value that is set, "" for none: what a log may say about a secret.
inline constexpr const char* kRedacted = "(set)";
std::string Redact(std::string_view secret);

} // namespace rw::services
