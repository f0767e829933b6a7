// The metrics stand-in: custom events with a JSON text, errors and ad revenue,
// buffered until the service is initialized.
#include "kits/services/MetricsService.h"

#include <cmath>

#include "engine/Log.h"
#include "engine/UntrustedInput.h"
#include "kits/services/ServiceHub.h"

namespace rw::services {

using nlohmann::json;

// Takes in custom events, errors and ad revenue and records them through the hub. Accepted reports
// pass through Send, which counts them as sent once the service is initialized and until then
// queues them; Initialize drains that queue in order. Refused reports are recorded too but bypass
// Send, so they appear in neither the sent nor the pending count. All state lives in the hub's
// metrics member.
const char* ToString(MetricsAdType type) {
    switch (type) {
    case MetricsAdType::Banner: return "banner";
    case MetricsAdType::MREC: return "MREC";
    case MetricsAdType::Interstitial: return "interstitial";
    case MetricsAdType::Rewarded: return "rewarded";
    case MetricsAdType::Native: return "native";
    default: return "other";
    }
}

namespace {
constexpr const char* kService = "Metrics";

// A report made early is recorded twice: here as a buffered call, and again as an event when
// Initialize sends it.
void Send(detail::Hub& hub, const std::string& name, json fields) {
    auto& m = hub.metrics;
    if (!m.initialized) {
        fields["buffered"] = true;
        // Must come before the next line, which moves `fields` into the queue.
        hub.Record(kService, "call", name, fields);
        m.pending.emplace_back(name, std::move(fields));
        return;
    }
    ++m.sent;
    fields["sent"] = true;
    hub.Record(kService, "call", name, std::move(fields));
}
} // namespace

namespace MetricsService {

void Initialize(const std::string& key) {
    detail::Hub* hub = detail::Hub::Get();
    if (!hub) return;
    hub->Record(kService, "call", "Initialize", {{"key", Redact(key)}});
    // Refused before the flag is set, so the queue stays intact for a later call with a key.
    if (key.empty()) {
        Log::Error("MetricsService::Initialize: the key is empty; pass the project key");
        return;
    }
    if (hub->metrics.initialized) return;
    hub->metrics.initialized = true;
    auto pending = std::move(hub->metrics.pending);
    // A moved-from container is valid but its content is unspecified, so it is emptied explicitly.
    hub->metrics.pending.clear();
    for (auto& [name, fields] : pending) {
        // Turns the queued form into the sent one: an "Error" with buffered=true goes out as
        // "Error.Sent" with sent=true and late=true.
        fields.erase("buffered");
        fields["sent"] = true;
        fields["late"] = true;
        ++hub->metrics.sent;
        hub->Record(kService, "event", name + ".Sent", std::move(fields));
    }
}

bool IsInitialized() {
    detail::Hub* hub = detail::Hub::Get();
    return hub && hub->metrics.initialized;
}

void ReportCustomEvent(const std::string& name, const std::string& jsonText) {
    detail::Hub* hub = detail::Hub::Get();
    if (!hub) return;
    if (name.empty()) {
        Log::Warning("MetricsService::ReportCustomEvent: the event name is empty; name the event");
        hub->Record(kService, "call", "CustomEvent", {{"refused", "empty name"}, {"data", jsonText}});
        return;
    }
    if (!rw::untrusted::JsonDepthWithin(jsonText)) {
        // Refused whole: a tree that deep would only be a risk to whoever reads it.
        Log::Warning("MetricsService::ReportCustomEvent(" + std::string(name) +
                     "): the data is nested deeper than " + std::to_string(rw::untrusted::kMaxJsonDepth) +
                     " levels; not sent");
        // Records only the size of the refused text, not the text itself.
        hub->Record(kService, "call", "CustomEvent",
                    {{"event", name}, {"refused", "data nested too deeply"}, {"bytes", jsonText.size()}});
        return;
    }
    json fields{{"event", name}, {"data", jsonText}};
    json parsed = rw::untrusted::ParseJson(jsonText);
    // Text such as {"a":1 with its closing brace missing is still sent, with the raw text in
    // "data" and validJson=false.
    if (parsed.is_discarded()) fields["validJson"] = false;
    else fields["json"] = std::move(parsed);
    Send(*hub, "CustomEvent", std::move(fields));
}

void ReportError(const std::string& message, const std::string& details) {
    detail::Hub* hub = detail::Hub::Get();
    if (!hub) return;
    Send(*hub, "Error", {{"message", message}, {"details", details}});
}

void ReportAdRevenue(const AdRevenueRecord& r) {
    detail::Hub* hub = detail::Hub::Get();
    if (!hub) return;
    json fields{{"adNetwork", r.adNetwork}, {"adUnitId", r.adUnitId}, {"placement", r.placement},
                {"adType", ToString(r.adType)}, {"revenue", r.revenue}, {"currency", r.currency}, {"precision", r.precision}};
    // The finite test is needed besides the sign test because NaN < 0 is false. Zero is accepted.
    if (!std::isfinite(r.revenue) || r.revenue < 0) {
        Log::Warning("MetricsService::ReportAdRevenue: revenue must be a finite amount >= 0");
        // JSON has no NaN or infinity, so a text stands in for them; a negative amount is kept as
        // a number.
        fields["revenue"] = std::isfinite(r.revenue) ? json(r.revenue) : json("not finite");
        fields["refused"] = "bad revenue";
        hub->Record(kService, "call", "AdRevenue", fields);
        return;
    }
    Send(*hub, "AdRevenue", std::move(fields));
}

uint64_t SentCount() {
    detail::Hub* hub = detail::Hub::Get();
    return hub ? hub->metrics.sent : 0;
}

// Drops to 0 after a successful Initialize, since Send no longer queues from then on.
uint64_t PendingCount() {
    detail::Hub* hub = detail::Hub::Get();
    return hub ? hub->metrics.pending.size() : 0;
}

} // namespace MetricsService

} // namespace rw::services
