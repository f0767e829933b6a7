// The attribution stand-in: start, third-party sharing with granular options, and ad
// revenue, buffered until the start.
#include "kits/services/AttributionService.h"

#include <cmath>

#include "engine/Log.h"
#include "kits/services/ServiceHub.h"

namespace rw::services {

using nlohmann::json;

namespace {
// Turns attribution calls into event-log records. The tracking functions build a JSON record and
// hand it to Send, which counts it as sent once the service has started and queues it before that;
// Start then flushes the queue. All state sits in the hub's attribution record, so without a hub
// the calls do nothing and the queries return false, none or 0.
constexpr const char* kService = "Attribution";

void Send(detail::Hub& hub, const std::string& name, json fields) {
    auto& a = hub.attribution;
    if (!a.started) {
        fields["buffered"] = true;
        // Passes a copy, since the fields are still needed for the queue on the next line.
        hub.Record(kService, "call", name, fields);
        a.pending.emplace_back(name, std::move(fields));
        return;
    }
    ++a.sent;
    fields["sent"] = true;
    hub.Record(kService, "call", name, std::move(fields));
}
} // namespace

namespace AttributionService {

void Start(const std::string& appToken) {
    detail::Hub* hub = detail::Hub::Get();
    if (!hub) return;
    hub->Record(kService, "call", "Start", {{"token", Redact(appToken)}});
    if (appToken.empty()) {
        Log::Error("AttributionService::Start: the app token is empty; pass the app's token");
        return;
    }
    // A repeated Start is logged above but flushes and counts nothing more.
    if (hub->attribution.started) return;
    hub->attribution.started = true;
    auto pending = std::move(hub->attribution.pending);
    hub->attribution.pending.clear();
    // Goes in call order. Revenue tracked before Start thus leaves two records, "AdRevenue" marked
    // buffered and later "AdRevenue.Sent" marked sent and late, but raises the count once.
    for (auto& [name, fields] : pending) {
        fields.erase("buffered");
        fields["sent"] = true;
        fields["late"] = true;
        ++hub->attribution.sent;
        hub->Record(kService, "event", name + ".Sent", std::move(fields));
    }
}

bool IsStarted() {
    detail::Hub* hub = detail::Hub::Get();
    return hub && hub->attribution.started;
}

void TrackThirdPartySharing(const ThirdPartySharing& sharing) {
    detail::Hub* hub = detail::Hub::Get();
    if (!hub) return;
    json options = json::array();
    for (const GranularOption& g : sharing.granularOptions) {
        // A later value for the same partner and key replaces the earlier one. It is stored before
        // Send, so GranularOptionValue returns it even while the call is still queued.
        hub->attribution.granular[{g.partner, g.key}] = g.value;
        options.push_back(json{{"partner", g.partner}, {"key", g.key}, {"value", g.value}});
    }
    // An unset switch is written as null, which keeps it distinct from false.
    Send(*hub, "ThirdPartySharing",
         {{"enabled", sharing.enabled ? json(*sharing.enabled) : json(nullptr)}, {"granularOptions", options}});
}

void TrackAdRevenue(const AttributionAdRevenue& r) {
    detail::Hub* hub = detail::Hub::Get();
    if (!hub) return;
    // JSON has no number for NaN or infinity, so the record carries text instead.
    json fields{{"source", r.source}, {"revenue", std::isfinite(r.revenue) ? json(r.revenue) : json("not finite")},
                {"currency", r.currency}, {"network", r.network}, {"unit", r.unit}, {"placement", r.placement}};
    // Zero passes. The finite test is needed for NaN too, because NaN < 0 is false.
    if (!std::isfinite(r.revenue) || r.revenue < 0) {
        Log::Warning("AttributionService::TrackAdRevenue: revenue must be a finite amount >= 0");
        fields["refused"] = "bad revenue";
        // Refused revenue is logged only; it is neither queued nor counted.
        hub->Record(kService, "call", "AdRevenue", fields);
        return;
    }
    Send(*hub, "AdRevenue", std::move(fields));
}

std::optional<std::string> GranularOptionValue(const std::string& partner, const std::string& key) {
    detail::Hub* hub = detail::Hub::Get();
    if (!hub) return std::nullopt;
    auto it = hub->attribution.granular.find({partner, key});
    if (it == hub->attribution.granular.end()) return std::nullopt;
    return it->second;
}

uint64_t SentCount() {
    detail::Hub* hub = detail::Hub::Get();
    return hub ? hub->attribution.sent : 0;
}

} // namespace AttributionService

} // namespace rw::services
