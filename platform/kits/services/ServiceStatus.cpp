// Snapshots of the stand-ins' state for the live view and testers.
#include "kits/services/ServiceStatus.h"

#include "kits/services/ServiceHub.h"

namespace rw::services {

using nlohmann::json;

// Gathers the state of the services behind the hub into one JSON object, and formats that object
// as short text lines for display. The line builder takes its own snapshot and looks values up by
// key, so a key or value type changed in the snapshot has to change there as well. With no hub,
// the snapshot is an empty object, the line list is empty and the start call returns false.
nlohmann::json ServiceStatusSnapshot() {
    detail::Hub* hub = detail::Hub::Get();
    if (!hub) return json::object();
    json s;
    s["options"] = OptionsToJson(hub->Options());
    const auto& n = hub->network;
    json banners = json::array();
    // The hub's list holds weak references, so an entry may have expired or point to a banner
    // already destroyed. Both are skipped, which makes the array's size the number of live
    // banners.
    for (const auto& weak : n.banners) {
        auto v = weak.lock();
        if (!v || v->IsDestroyed()) continue;
        banners.push_back(json{{"adUnit", v->AdUnitId()}, {"mrec", v->IsMediumRectangle()}, {"loaded", v->IsLoaded()},
                               {"visible", v->IsVisible()}, {"position", ToString(v->Position())}});
    }
    s["network"] = json{{"initialized", n.initialized}, {"initializing", n.initializing}, {"loads", n.loads},
                        {"fills", n.fills}, {"failures", n.failures}, {"shows", n.shows}, {"banners", banners},
                        {"underAgeTag", static_cast<int>(n.configuration.tagForUnderAgeOfConsent)}};
    const auto& m = hub->mediation;
    json units = json::object();
    // Interstitials and rewardeds go into one object keyed by unit id. An id present in both maps
    // keeps only the rewarded entry, because that loop runs second.
    for (const auto& [unit, u] : m.interstitials) units[unit] = json{{"format", "Interstitial"}, {"loaded", u.loaded}, {"loading", u.loading}};
    for (const auto& [unit, u] : m.rewardeds) units[unit] = json{{"format", "Rewarded"}, {"loaded", u.loaded}, {"loading", u.loading}};
    json mbanners = json::object();
    for (const auto& [unit, b] : m.banners)
        mbanners[unit] = json{{"visible", b.visible}, {"loaded", b.loaded}, {"loading", b.loading},
                              {"autoRefresh", b.autoRefresh}, {"position", ToString(b.position)}, {"network", b.info.networkName}};
    // "started" needs an answer that was also a success. A failed start therefore shows answered
    // true with started false, while one still waiting shows both false.
    s["mediation"] = json{{"started", m.answered && m.success}, {"answered", m.answered}, {"ageRestricted", m.ageRestricted},
                          {"hasConsent", m.hasConsent}, {"loads", m.loads}, {"fills", m.fills}, {"failures", m.failures},
                          {"shows", m.shows}, {"units", units}, {"banners", mbanners}};
    const auto& c = hub->consent;
    // inEEA counts only once an update has happened; until then the region is "unknown" rather
    // than "NotEEA".
    s["consent"] = json{{"status", ToString(c.status)}, {"region", c.updated ? (c.inEEA ? "EEA" : "NotEEA") : "unknown"},
                        {"formShowing", ConsentService::IsFormShowing()}, {"updates", c.updates},
                        {"privacyOptions", ToString(ConsentService::GetPrivacyOptionsRequirementStatus())}};
    const auto& a = hub->analytics;
    json consent = json::object();
    for (const auto& [type, status] : a.consent) consent[ToString(type)] = ToString(status);
    s["analytics"] = json{{"available", a.available}, {"collection", a.collection}, {"logged", a.logged},
                          {"dropped", a.dropped}, {"consent", consent}};
    s["metrics"] = json{{"initialized", hub->metrics.initialized}, {"sent", hub->metrics.sent}, {"pending", hub->metrics.pending.size()}};
    s["attribution"] = json{{"started", hub->attribution.started}, {"sent", hub->attribution.sent}, {"pending", hub->attribution.pending.size()}};
    s["remoteConfig"] = json{{"last", ToString(hub->remote.last)}, {"origin", ToString(hub->remote.origin)},
                             {"keys", hub->remote.served.size()}, {"fetches", hub->remote.fetches}};
    s["device"] = json{{"advertisingId", !hub->device.advertisingId.empty()}, {"toasts", hub->device.toasts},
                       {"urlsOpened", hub->device.urlsOpened}, {"urlsRefused", hub->device.urlsRefused},
                       {"internetReachable", detail::InternetReachable()}};
    AdPanel* panel = hub->Panel();
    ToastPanel* toast = hub->Toasts();
    // Null stands for a panel that is absent or not showing anything. The && tests stop before a
    // null panel is read, and both arms are built as json so that the conditional has a single
    // type.
    s["panels"] = json{{"ad", panel && panel->IsOpen() ? json{{"format", panel->GetContent().format},
                                                              {"service", panel->GetContent().service},
                                                              {"remaining", panel->RemainingSeconds()}}
                                                        : json(nullptr)},
                       {"toast", toast && toast->IsShowing() ? json(toast->CurrentText()) : json(nullptr)},
                       {"pendingEvents", hub->PendingCount()}};
    s["events"] = hub->recordedTotal;
    return s;
}

// Formats all lines from a single snapshot, so they agree with each other. Counters go through
// dump(), which prints a number as bare digits but would put quotes around a string; names are
// therefore read with get<std::string>().
std::vector<std::string> ServiceStatusLines() {
    std::vector<std::string> out;
    // Because s is const, operator[] cannot add a missing key and looking one up is undefined
    // behaviour. Every key read below must be set by the snapshot.
    const json s = ServiceStatusSnapshot();
    // This has to come before the lookups, since the object has no keys when there is no hub.
    if (s.empty()) return out;
    auto yes = [](const json& v) { return v.get<bool>() ? "yes" : "no"; };
    const json& n = s["network"];
    // The std::string wrapper is needed because yes returns a const char*, and a literal plus a
    // pointer does not compile.
    out.push_back(std::string("Ad network: started ") + yes(n["initialized"]) + ", loads " + n["loads"].dump() + ", fills " +
                  n["fills"].dump() + ", shows " + n["shows"].dump() + ", banners " + std::to_string(n["banners"].size()));
    const json& m = s["mediation"];
    out.push_back(std::string("Mediation: started ") + yes(m["started"]) + ", consent " + yes(m["hasConsent"]) + ", loads " +
                  m["loads"].dump() + ", fills " + m["fills"].dump() + ", shows " + m["shows"].dump());
    const json& c = s["consent"];
    out.push_back("Consent: " + c["status"].get<std::string>() + ", region " + c["region"].get<std::string>() +
                  ", form " + (c["formShowing"].get<bool>() ? "showing" : "closed"));
    const json& a = s["analytics"];
    out.push_back(std::string("Analytics: available ") + yes(a["available"]) + ", collection " + yes(a["collection"]) +
                  ", events " + a["logged"].dump() + " (dropped " + a["dropped"].dump() + ")");
    // Metrics and attribution share one line, so a line's index does not match a service's place
    // in the snapshot.
    out.push_back(std::string("Metrics: started ") + yes(s["metrics"]["initialized"]) + ", sent " + s["metrics"]["sent"].dump() +
                  "; Attribution: started " + yes(s["attribution"]["started"]) + ", sent " + s["attribution"]["sent"].dump());
    out.push_back("Remote config: " + s["remoteConfig"]["last"].get<std::string>() + " (" +
                  s["remoteConfig"]["origin"].get<std::string>() + "), keys " + s["remoteConfig"]["keys"].dump());
    const json& d = s["device"];
    out.push_back(std::string("Device: internet ") + yes(d["internetReachable"]) + ", advertising id " +
                  (d["advertisingId"].get<bool>() ? "set" : "not read") +
                  ", toasts " + d["toasts"].dump() + ", links " + d["urlsOpened"].dump() + " opened / " +
                  d["urlsRefused"].dump() + " refused");
    const json& p = s["panels"];
    // With no ad and a toast reading Hi, this gives: On screen: no ad, toast "Hi". A null toast
    // adds nothing to the line.
    out.push_back("On screen: " + (p["ad"].is_null() ? std::string("no ad") : p["ad"]["format"].get<std::string>() + " ad") +
                  (p["toast"].is_null() ? std::string() : ", toast \"" + p["toast"].get<std::string>() + "\""));
    return out;
}

// True means that a hub was there and EnsureHost was called on it; no result of that call is
// checked.
bool EnsureServicesStarted() {
    detail::Hub* hub = detail::Hub::Get();
    if (!hub) return false;
    hub->EnsureHost();
    return true;
}

} // namespace rw::services
