// A view of the stand-ins' state for a live view (the AdsLab scene) and for testers:
// what each service has started, loaded, shown and been told.
//
// Usage:
//   for (const std::string& line : rw::services::ServiceStatusLines()) label->text += line + "\n";
//   nlohmann::json state = rw::services::ServiceStatusSnapshot();
//   rw::services::EnsureServicesStarted();   // make the survivor object and panels now
//
// Contract: read-only snapshots, cheap enough to build every frame; of a secret (the
// advertising identifier, keys) only whether it is set appears. Main thread only.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace rw::services {

// {"options":{...},"network":{...},"mediation":{...},"consent":{...},"analytics":{...},
//  "metrics":{...},"attribution":{...},"remoteConfig":{...},"device":{...},"panels":{...}}
nlohmann::json ServiceStatusSnapshot();
// One short line per service.
std::vector<std::string> ServiceStatusLines();
// Starts the stand-ins on the current runtime (otherwise they start on first use) and
// creates their survivor object and panels at once. False without a runtime.
bool EnsureServicesStarted();

} // namespace rw::services
