// The no-internet popup's manager.
#include "game/ads/InternetPanelManager.h"

#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/SceneManager.h"
#include "game/ads/AdConstants.h"
#include "game/ads/AdsManager.h"
#include "game/ads/CheckInternetOverTime.h"

// Keeps the no-internet popup in step with reachability. Depending on Visibility, a scene-change
// listener or a once-a-second checker feeds Hide, which creates or destroys the object held in
// Panel. The listener lives from enable to disable, while the checker, once added by Initialize,
// stays on the game object.
void InternetPanelManager::OnEnable() {
    if (Visibility != PopupStatus::OnSceneChange || m_sceneListener != rw::kNoListener) return;
    const rw::Ref<InternetPanelManager> self(this);
    m_sceneListener = rw::SceneManager::activeSceneChanged().AddListener([self](rw::Scene, rw::Scene) {
        if (self) self->Hide(AdConstants::InternetAvailable());
    });
}

void InternetPanelManager::OnDisable() {
    if (m_sceneListener == rw::kNoListener) return;
    rw::SceneManager::activeSceneChanged().RemoveListener(m_sceneListener);
    m_sceneListener = rw::kNoListener;
}

void InternetPanelManager::Initialize() {
    if (Visibility != PopupStatus::OnUpdateLoop || m_checkerAdded) return;
    m_checkerAdded = true;
    auto* checker = gameObject()->AddComponent<CheckInternetOverTime>();
    const rw::Ref<InternetPanelManager> self(this);
    checker->SetCallback([self](bool status) {
        if (self) self->Hide(status);
    });
}

void InternetPanelManager::Hide(bool internetStatus) {
    if (internetStatus) {
        if (Panel) {
            rw::Object::Destroy(Panel.Get());
            // Dropping the reference at once lets a following Hide(false) create a new popup even
            // if the destroyed object has not gone yet.
            Panel.Reset();
        }
        return;
    }
    if (!AdsManager::RemoteSettings().ShowInternetPopup || Panel) return;
    auto prefab = rw::Resources::Load<rw::Prefab>(resourcePath);
    if (!prefab) {
        // Hide can run on every scene change, so the flag keeps a missing template from filling
        // the log; the load itself is still retried each time.
        if (!m_reportedMissingTemplate)
            rw::Log::Warning("InternetPanelManager: no popup template at \"" + resourcePath +
                             "\"; register one (content::RegisterAdsPrefabs) or fix resourcePath");
        m_reportedMissingTemplate = true;
        return;
    }
    rw::GameObject* popup = prefab->Instantiate();
    if (!popup) return;
    rw::Object::DontDestroyOnLoad(popup);
    Panel = popup;
}
