// Fetches the remote ad settings ("AdsSettings") from remote configuration and hands
// a valid record to AdsManager::RemoteSettings, which stores it for the next launch.
//
// Usage:
//   remoteConfig->Initialize();          // from the ads start-up routine
//
// Contract:
// - Initialize subscribes to the fetch-completed event (once) and starts a fetch with
//   empty user and app attributes. Only a successful fetch is looked at: its
//   "AdsSettings" JSON (default "{}") goes to ParseData.
// - ParseData ignores texts shorter than 3 characters; any other text is parsed as a
//   whole (AdsRemoteSettings::FromJson) and, only when valid, replaces the settings.
//   An invalid text is logged as a warning and the settings in force stay.
// - Destroying the component after Initialize unsubscribes.
#pragma once

#include <string>

#include "engine/Behaviour.h"
#include "engine/Callback.h"
#include "kits/services/RemoteConfigService.h"

class FetchAdsRemoteSettings : public rw::Behaviour {
public:
    static constexpr const char* SettingsKey = "AdsSettings";

    bool hasInitialized = false;

    void Initialize();
    void OnFetchCompleted(const rw::services::ConfigResponse& response);
    // True when the text was applied.
    bool ParseData(const std::string& data);

    void OnDestroy() override;

private:
    rw::ListenerId m_listener = rw::kNoListener;
};
