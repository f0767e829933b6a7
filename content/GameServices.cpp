// The process-wide services the start-up scene will carry.
#include "content/GameServices.h"

#include "content/AdsLab.h"
#include "content/Sounds.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/Runtime.h"
#include "game/ads/AdNetworkAdmob.h"
#include "game/ads/AdNetworkAppLovin.h"
#include "game/ads/AdmobConsentController.h"
#include "game/ads/AdsManager.h"
#include "game/ads/FetchAdsRemoteSettings.h"
#include "game/ads/InternetPanelManager.h"
#include "game/core/PerformanceSettings.h"
#include "game/presentation/AudioClipSources.h"
#include "game/presentation/AudioManager.h"

namespace content {

// Creates two long-lived sets of services, audio with performance settings and the ads stack, each
// only if its manager has no live instance yet. StartGameServices builds both inside one wake
// batch, while EnsureAdsStack can also be called alone and then opens no batch itself. The ads
// components all sit on one object, and AdsManager is handed a pointer to each of the others.
void EnsureAdsStack() {
    if (AdsManager::Instance()) return;
    RegisterAdsPrefabs();
    rw::GameObject* go = rw::GameObject::Create("AdsManager");
    auto* m = go->AddComponent<AdsManager>();
    m->TestAds = true;  // consent in debug mode (EEA), test ads, this machine a test device
    m->Admob = go->AddComponent<AdNetworkAdmob>();
    m->Applovin = go->AddComponent<AdNetworkAppLovin>();
    m->ConsentSettings = go->AddComponent<AdmobConsentController>();
    auto* popup = go->AddComponent<InternetPanelManager>();
    popup->Visibility = PopupStatus::OnUpdateLoop;  // going offline shows it within a second
    m->InternetPanel = popup;
    m->RemoteConfig = go->AddComponent<FetchAdsRemoteSettings>();
}

void StartGameServices() {
    rw::Runtime& runtime = rw::Runtime::Current();
    runtime.BeginWakeBatch();
    // AudioManager stands for the whole object: while one is alive, the performance settings and
    // the clip bank are not made again either.
    if (!AudioManager::Instance()) {
        rw::GameObject* go = rw::GameObject::Create("GameServices");
        rw::Object::DontDestroyOnLoad(go);
        go->AddComponent<PerformanceSettings>();
        auto* bank = go->AddComponent<AudioClipSources>();
        bank->CoinsAddition = Sounds::Get("Coin");
        bank->Victory = Sounds::Get("Fanfare");
        bank->FireWorks = Sounds::Get("Fireworks");
        bank->UIClick = Sounds::Get("Click");
        bank->LevelComplete = Sounds::Get("Fanfare");
        bank->ObjectiveComplete = Sounds::Get("Fanfare");
        // A track that Sounds::Get returns as null is left out, so Tracks holds only real clips
        // and may end up shorter than this list, or empty.
        for (const char* track : {"MusicYard", "MusicBreeze"})
            if (auto clip = Sounds::Get(track)) bank->Tracks.push_back(clip);
        go->AddComponent<AudioManager>();
    }
    EnsureAdsStack();
    runtime.EndWakeBatch();
}

} // namespace content
