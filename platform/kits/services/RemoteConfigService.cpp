// The remote-configuration stand-in: fetches served from the options and a local
// file, a fetch-completed event, typed getters and a cache for the next run.
#include "kits/services/RemoteConfigService.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <sstream>

#include "engine/DurableFile.h"
#include "engine/Log.h"
#include "engine/UntrustedInput.h"
#include "kits/services/ServiceHub.h"

namespace rw::services {

using nlohmann::json;

// Serves configuration values from the hub's `served` object, which starts from the cache file and
// is replaced by each successful fetch. FetchConfigs settles the outcome during the call and posts
// a task that updates the state, writes the cache and then raises the completed event. The typed
// getters go through Find, which loads the cache on first use, and fall back to the caller's
// default when a key is missing or its value does not fit the type.
const char* ToString(ConfigRequestStatus status) {
    switch (status) {
    case ConfigRequestStatus::Pending: return "Pending";
    case ConfigRequestStatus::Success: return "Success";
    case ConfigRequestStatus::Failed: return "Failed";
    default: return "None";
    }
}

const char* ToString(ConfigOrigin origin) {
    switch (origin) {
    case ConfigOrigin::Cached: return "Cached";
    case ConfigOrigin::Remote: return "Remote";
    default: return "Default";
    }
}

namespace {
constexpr const char* kService = "RemoteConfig";

// Far above any real configuration; a larger file is not read.
constexpr std::size_t kMaxFileBytes = 4u << 20;

// A data-directory JSON object read without ever blocking or going deeper than the game
// accepts: nothing (and `why` empty) when the file is missing; nothing with `why` when
// it is not a regular file, too large, unreadable, not JSON or not an object.
std::optional<json> ReadObjectFile(const std::filesystem::path& file, std::string& why) {
    const rw::untrusted::FileRead read = detail::ReadDataFile(file, kMaxFileBytes, why);
    if (read.status != rw::untrusted::FileStatus::Ok) return std::nullopt;  // missing: `why` is empty
    std::string parseWhy;
    json doc = rw::untrusted::ParseJson(read.text, &parseWhy);
    if (doc.is_discarded()) {
        // `why` is worded to follow a file name, since the callers put the path or name in front
        // of it.
        why = "is " + parseWhy;
        if (parseWhy == "nested too deeply") why += " (more than " + std::to_string(rw::untrusted::kMaxJsonDepth) + " levels)";
        return std::nullopt;
    }
    if (!doc.is_object()) {
        why = "is not a JSON object";
        return std::nullopt;
    }
    return doc;
}

void ReadCache(detail::Hub& hub) {
    auto& r = hub.remote;
    if (r.cacheRead) return;
    // Set before anything can fail, so the file is tried once per hub. Reading it again later
    // would overwrite fetched values with older ones.
    r.cacheRead = true;
    if (!hub.FilesOn()) return;
    const std::filesystem::path file = hub.DataPath(RemoteConfigService::kCacheFileName);
    std::string why;
    std::optional<json> cached = ReadObjectFile(file, why);
    if (!cached) {
        // A damaged cache only costs the values of the last run; the next fetch rewrites it.
        if (!why.empty())
            Log::Warning("RemoteConfigService: the cache " + rw::untrusted::PathForLog(file) + " " + why + "; ignored");
        return;
    }
    r.served = std::move(*cached);
    r.origin = ConfigOrigin::Cached;
    hub.Record(kService, "note", "CacheRead", {{"keys", r.served.size()}});
}

detail::Hub* HubWithCache() {
    detail::Hub* hub = detail::Hub::Get();
    if (hub) ReadCache(*hub);
    return hub;
}

// The pointer leads into `served` and is valid only until that object is next replaced, so callers
// use it at once and do not keep it.
const json* Find(const std::string& key) {
    detail::Hub* hub = HubWithCache();
    if (!hub) return nullptr;
    auto it = hub->remote.served.find(key);
    return it == hub->remote.served.end() ? nullptr : &*it;
}

// Accepts a string only if the number takes up all of it: "42" passes, while "42 ", " 42", "+42"
// and an empty string fail, as does a number too large for T.
template <class T> bool ParseWhole(const std::string& s, T& out) {
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, out);
    return ec == std::errc() && p == end && !s.empty();
}
} // namespace

namespace RemoteConfigService {

// The attributes are only recorded; they have no influence on the values returned.
void FetchConfigs(const nlohmann::json& userAttributes, const nlohmann::json& appAttributes) {
    // Loads the cache before fetching, so that a fetch that fails still has the last run's values
    // to fall back on.
    detail::Hub* hub = HubWithCache();
    if (!hub) {
        Log::Error("RemoteConfigService::FetchConfigs: no runtime");
        return;
    }
    hub->Record(kService, "call", "FetchConfigs", {{"userAttributes", userAttributes}, {"appAttributes", appAttributes}});
    RemoteConfigOptions& o = hub->MutableOptions().remoteConfig;
    ++hub->remote.fetches;
    hub->remote.last = ConfigRequestStatus::Pending;
    std::string error;
    json values = o.values.is_object() ? o.values : json::object();
    if (!detail::InternetReachable()) {
        error = "the internet is not reachable";
    } else if (o.alwaysFail || o.failNextFetches > 0) {
        // The counter goes down only when it is the rule in force: with failNextFetches at 2, two
        // fetches fail and the third proceeds. An unreachable internet is tested earlier and uses
        // none of them.
        if (!o.alwaysFail) --o.failNextFetches;
        hub->Record(kService, "note", "FailureInjected", {{"rule", o.alwaysFail ? "alwaysFail" : "failNextFetches"}});
        error = "fetch failed (injected)";
    } else if (hub->FilesOn()) {
        const std::filesystem::path path = hub->DataPath(kRemoteConfigFileName);
        std::string why;
        // A missing file leaves `why` empty, so the fetch still succeeds with the values from the
        // options alone.
        if (std::optional<json> file = ReadObjectFile(path, why)) {
            // The file wins key by key at the top level only: {"a":{"x":1}} updated with
            // {"a":{"y":2}} becomes {"a":{"y":2}}, without x.
            values.update(*file);
        } else if (!why.empty()) {
            error = std::string(kRemoteConfigFileName) + " " + why;
            Log::Warning("RemoteConfigService: " + rw::untrusted::PathForLog(path) + " " + why + "; the fetch fails");
        }
    }
    // Carries copies of the error and values, so later option changes do not affect this fetch. If
    // several fetches overlap, the last successful task to run decides what is served.
    hub->Post(hub->Latency(o.latency), [hub, error, values] {
        auto& r = hub->remote;
        ConfigResponse response;
        if (!error.empty()) {
            r.last = ConfigRequestStatus::Failed;
            // A failure leaves the served values alone but relabels them: after one good fetch and
            // one failed one, the origin goes from Remote to Cached.
            r.origin = r.served.empty() ? ConfigOrigin::Default : ConfigOrigin::Cached;
            response = {ConfigRequestStatus::Failed, r.origin, error};
        } else {
            // Replaces the whole object, so keys absent from this fetch disappear.
            r.served = values;
            r.origin = ConfigOrigin::Remote;
            r.last = ConfigRequestStatus::Success;
            response = {ConfigRequestStatus::Success, ConfigOrigin::Remote, ""};
            if (hub->FilesOn()) {
                std::string why;
                // Values set from code may hold text that is not UTF-8: replaced, never thrown.
                const std::string text = values.dump(2, ' ', false, json::error_handler_t::replace);
                // Writes are synchronous here, so any temporary beside the cache is a
                // killed earlier write's.
                rw::DurableFile::RemoveLeftovers(hub->DataPath(kCacheFileName), {});
                // A failed write costs only the next run's cache; this fetch still reports
                // success.
                if (!rw::DurableFile::Replace(hub->DataPath(kCacheFileName), text, {}, &why))
                    Log::Warning("RemoteConfigService: could not write the cache: " + why);
            }
        }
        json keys = json::array();
        for (auto it = r.served.begin(); it != r.served.end(); ++it) keys.push_back(it.key());
        hub->Record(kService, "event", "FetchCompleted",
                    {{"status", ToString(response.requestStatus)}, {"origin", ToString(response.requestOrigin)},
                     {"error", response.error}, {"keys", keys}});
        // Raised last, so listeners that call the getters already see the new values, status and
        // origin.
        r.fetchCompleted.Invoke(response);
    });
}

rw::Callback<const ConfigResponse&>& FetchCompleted() {
    // Gives callers a valid reference when there is no hub; nothing here invokes it, so listeners
    // added to it hear nothing from a fetch.
    static rw::Callback<const ConfigResponse&> orphan;
    detail::Hub* hub = detail::Hub::Get();
    return hub ? hub->remote.fetchCompleted : orphan;
}

ConfigRequestStatus LastStatus() {
    detail::Hub* hub = detail::Hub::Get();
    return hub ? hub->remote.last : ConfigRequestStatus::None;
}

// Loads the cache first, so the answer can be Cached even before any fetch.
ConfigOrigin Origin() {
    detail::Hub* hub = HubWithCache();
    return hub ? hub->remote.origin : ConfigOrigin::Default;
}

// True also for a key whose value is JSON null, although GetJson returns the default for it.
bool HasKey(const std::string& key) { return Find(key) != nullptr; }

std::vector<std::string> GetKeys() {
    std::vector<std::string> keys;
    if (detail::Hub* hub = HubWithCache())
        for (auto it = hub->remote.served.begin(); it != hub->remote.served.end(); ++it) keys.push_back(it.key());
    return keys;
}

// Strings come back without quotes and other values as compact JSON: "hi" gives hi, and the number
// 5 gives 5.
std::string GetJson(const std::string& key, const std::string& defaultValue) {
    const json* v = Find(key);
    if (!v || v->is_null()) return defaultValue;
    if (v->is_string()) return v->get<std::string>();
    return v->dump(-1, ' ', false, json::error_handler_t::replace);
}

std::string GetString(const std::string& key, const std::string& defaultValue) { return GetJson(key, defaultValue); }

int64_t GetLong(const std::string& key, int64_t defaultValue) {
    const json* v = Find(key);
    if (!v) return defaultValue;
    // Remote values are outside input: a number that int64 cannot hold is the default,
    // never a wrapped or undefined conversion.
    if (v->is_number_unsigned()) {
        // Must be tested before is_number_integer, which is also true for unsigned values;
        // 9223372036854775808 would otherwise wrap to a negative number.
        const uint64_t u = v->get<uint64_t>();
        return u <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) ? static_cast<int64_t>(u) : defaultValue;
    }
    if (v->is_number_integer()) return v->get<int64_t>();
    if (v->is_number_float()) {
        const double d = v->get<double>();
        // 2^63 is exactly representable; anything at or past it does not fit.
        const bool fits = std::isfinite(d) && d == std::floor(d) && d >= -9223372036854775808.0 && d < 9223372036854775808.0;
        return fits ? static_cast<int64_t>(d) : defaultValue;
    }
    int64_t out = 0;
    if (v->is_string() && ParseWhole(v->get<std::string>(), out)) return out;
    return defaultValue;
}

// Narrows GetLong's result: 3000000000 fits int64_t but not int, so the default is returned.
int GetInt(const std::string& key, int defaultValue) {
    const int64_t v = GetLong(key, defaultValue);
    return v < INT32_MIN || v > INT32_MAX ? defaultValue : static_cast<int>(v);
}

float GetFloat(const std::string& key, float defaultValue) {
    const json* v = Find(key);
    if (!v) return defaultValue;
    double d = 0.0;
    bool parsed = false;
    if (v->is_number()) {
        d = v->get<double>();
        parsed = true;
    } else if (v->is_string()) {
        const std::string s = v->get<std::string>();
        std::istringstream in(s);
        // The number must reach the end of the string: "1.5x" and "1.5 " fail. Unlike ParseWhole,
        // leading spaces are skipped.
        parsed = static_cast<bool>(in >> d) && in.peek() == EOF;
    }
    // Past float's range the value is the default, not an undefined narrowing.
    if (!parsed || !std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) return defaultValue;
    return static_cast<float>(d);
}

// Accepts JSON booleans and the exact strings "true" and "false"; the number 1 or the string
// "True" gives the default.
bool GetBool(const std::string& key, bool defaultValue) {
    const json* v = Find(key);
    if (!v) return defaultValue;
    if (v->is_boolean()) return v->get<bool>();
    if (v->is_string()) {
        const std::string s = v->get<std::string>();
        if (s == "true") return true;
        if (s == "false") return false;
    }
    return defaultValue;
}

} // namespace RemoteConfigService

} // namespace rw::services
