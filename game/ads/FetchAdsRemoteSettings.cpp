// Remote ad settings: fetch, validate, apply.
#include "game/ads/FetchAdsRemoteSettings.h"

#include <nlohmann/json.hpp>

#include "engine/Log.h"
#include "engine/Object.h"
#include "game/ads/AdsManager.h"
#include "game/ads/AdsRemoteSettings.h"

// Subscribes to the remote-config completion event and carries a successful response through JSON
// lookup and validation to the ads manager. Data moves from OnFetchCompleted to ParseData, and a
// failure at either step leaves the current settings untouched. m_listener holds the subscription
// from the first Initialize until OnDestroy releases it.
void FetchAdsRemoteSettings::Initialize() {
    using namespace rw::services;
    hasInitialized = true;
    // A repeated call starts another fetch but must not add a second listener, or each completion
    // would be parsed twice.
    if (m_listener == rw::kNoListener) {
        const rw::Ref<FetchAdsRemoteSettings> self(this);
        m_listener = RemoteConfigService::FetchCompleted().AddListener([self](const ConfigResponse& response) {
            if (self) self->OnFetchCompleted(response);
        });
    }
    RemoteConfigService::FetchConfigs(nlohmann::json::object(), nlohmann::json::object());
}

void FetchAdsRemoteSettings::OnFetchCompleted(const rw::services::ConfigResponse& response) {
    using namespace rw::services;
    if (response.requestStatus != ConfigRequestStatus::Success) {
        if (!response.error.empty()) rw::Log::Info("Remote ad settings were not fetched: " + response.error);
        return;
    }
    ParseData(RemoteConfigService::GetJson(SettingsKey, "{}"));
}

bool FetchAdsRemoteSettings::ParseData(const std::string& data) {
    // The default "{}" has two characters, so a missing key ends here quietly instead of being
    // logged as refused.
    if (data.size() < 3) return false;
    std::string why;
    std::optional<AdsRemoteSettings> parsed = AdsRemoteSettings::FromJson(data, &why);
    if (!parsed) {
        rw::Log::Warning("Remote \"AdsSettings\" refused (" + why + "); the settings in force stay");
        return false;
    }
    AdsManager::RemoteSettings(*parsed);
    return true;
}

void FetchAdsRemoteSettings::OnDestroy() {
    if (m_listener != rw::kNoListener) {
        rw::services::RemoteConfigService::FetchCompleted().RemoveListener(m_listener);
        m_listener = rw::kNoListener;
    }
}
