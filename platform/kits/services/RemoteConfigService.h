// The remote-configuration stand-in: a fetch with user and app attributes, a
// fetch-completed event with a status, and values by key, served from a local file.
//
// Usage:
//   using namespace rw::services;
//   auto id = RemoteConfigService::FetchCompleted().AddListener([](const ConfigResponse& r) {
//       if (r.requestStatus != ConfigRequestStatus::Success) return;
//       std::string json = RemoteConfigService::GetJson("AdsSettings", "{}");
//   });
//   RemoteConfigService::FetchConfigs(nlohmann::json::object(), nlohmann::json::object());
//
// Contract:
// - FetchConfigs raises FetchCompleted once, on the main thread, after the fetch
//   latency. Success (origin Remote): the values become the served values, and are
//   cached in "remote-config-cache.json" (files on) for the next run. Failure (no
//   internet, RemoteConfigOptions::alwaysFail / failNextFetches, or a remote-config.json
//   that is not a JSON object: not JSON, nested deeper than rw::untrusted::kMaxJsonDepth,
//   larger than 4 MB, or not a regular file at all, which is never opened for a
//   blocking read): the served values stay as they were (origin Cached when there are
//   any, else Default) and `error` says why (a bad file is also one engine-log warning).
// - A cache file damaged in the same ways is ignored with one warning.
// - Fetched values: RemoteConfigOptions::values, with the members of
//   "remote-config.json" in the data directory (read at each fetch) replacing them
//   key by key.
// - Until a fetch succeeds the values cached by an earlier run are served (origin
//   Cached); with none every getter returns its default.
// - GetJson: an object or array value as compact JSON text; a string value as the
//   string itself (so a tester can serve text that is not valid JSON); a number or
//   bool as its JSON text; a missing key: the default. GetString likewise. GetInt /
//   GetLong / GetFloat / GetBool: a value of that type (or a string that parses as one
//   completely) that the type can hold; anything else (e.g. 1e20 for an int, 1e300 for
//   a float) the default.
// - Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Callback.h"

namespace rw::services {

enum class ConfigRequestStatus : int { None = 0, Pending = 1, Success = 2, Failed = 3 };
enum class ConfigOrigin : int { Default = 0, Cached = 1, Remote = 2 };
const char* ToString(ConfigRequestStatus status);
const char* ToString(ConfigOrigin origin);

struct ConfigResponse {
    ConfigRequestStatus requestStatus = ConfigRequestStatus::None;
    ConfigOrigin requestOrigin = ConfigOrigin::Default;
    std::string error;   // "" on success
};

namespace RemoteConfigService {
inline constexpr const char* kCacheFileName = "remote-config-cache.json";

void FetchConfigs(const nlohmann::json& userAttributes, const nlohmann::json& appAttributes);
rw::Callback<const ConfigResponse&>& FetchCompleted();
ConfigRequestStatus LastStatus();   // Pending while a fetch is in flight
ConfigOrigin Origin();              // where the served values came from

bool HasKey(const std::string& key);
std::vector<std::string> GetKeys();
std::string GetJson(const std::string& key, const std::string& defaultValue = "{}");
std::string GetString(const std::string& key, const std::string& defaultValue = "");
int GetInt(const std::string& key, int defaultValue = 0);
int64_t GetLong(const std::string& key, int64_t defaultValue = 0);
float GetFloat(const std::string& key, float defaultValue = 0.0f);
bool GetBool(const std::string& key, bool defaultValue = false);
} // namespace RemoteConfigService

} // namespace rw::services
