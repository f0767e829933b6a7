// LevelBase: a level object's scene load, player activation and paint activation.
#include "game/gameplay/LevelBase.h"

#include <string>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/SceneManager.h"
#include "game/gameplay/GamePlayHandler.h"
#include "game/gameplay/UIManager.h"
#include "game/washing/SpraySwitching.h"
#include "game/washing/WM_Spray.h"

// Builds one level's washing objective and feeds it to the preview, the interface and the pixel
// counters. OnSceneLoad must run first, since it creates the objective that OnPlayerActivate and
// OnPaintKit_Activation pass on. The adapter settles each washable's status, and the objects still
// to be washed become the objective's list. Awake and OnSceneLoad both look for the adapter, so
// either may come first.
void LevelBase::Awake() {
    if (!GetComponent<LevelAdapter>()) gameObject()->AddComponent<LevelAdapter>();
}

const GameplayScenario& LevelBase::CurrentScenario() const {
    if (!GameplayScenarios.empty()) return GameplayScenarios.front();
    // Static, so the returned reference stays valid after the call.
    static const GameplayScenario fallback;
    // CurrentScenario can be asked repeatedly; the mutable flag keeps this const method to one
    // error per level object.
    if (!m_warnedNoScenario) {
        m_warnedNoScenario = true;
        std::string scene = gameObject()->scene().name();
        if (scene.empty()) scene = rw::SceneManager::GetActiveScene().name();
        rw::Log::Error("LevelBase: '" + gameObject()->name() + "' in scene '" + scene +
                       "' has no GameplayScenarios; it plays with the first gun and default spray channels; give it "
                       "one scenario");
    }
    return fallback;
}

void LevelBase::OnSceneLoad() {
    LevelAdapter* adapter = GetComponent<LevelAdapter>();
    if (!adapter) adapter = gameObject()->AddComponent<LevelAdapter>();
    adapter->Initialize();
    m_LevelObjective = std::make_shared<Paint3D_OurMainObjective>();
    m_LevelObjective->m_WashingObjects = adapter->GetOnlyCleanables();
}

void LevelBase::OnPlayerActivate() {
    GamePlayHandler* gameplay = GamePlayHandler::Instance();
    Paint3D_PreviewRemainingAlpha* preview = gameplay ? gameplay->Preview_RemainingAlpha.Get() : nullptr;
    if (!preview) return;
    preview->m_WashingObjects = m_LevelObjective->m_WashingObjects;
    preview->Preview(1.0f, 1.0f);
}

void LevelBase::OnPaintKit_Activation() {
    // Added after OnSceneLoad on purpose: handlers such as Level9Handler clear the listeners
    // there, which would drop this one. The interface is looked up at completion, so none has to
    // exist yet.
    m_LevelObjective->OnComplete.AddListener([] {
        if (UIManager* ui = UIManager::Instance()) ui->LevelCompleted(true);
    });
    if (UIManager* ui = UIManager::Instance()) {
        if (Paint3D_AlphaChannelOutput* output = ui->paint3D_Output.Get()) {
            output->mainObjective = m_LevelObjective;
            output->isInitialized = true;
        }
    }
    if (SpraySwitching* guns = SpraySwitching::Instance())
        if (WM_Spray* gun = guns->SelectedGun()) gun->ForceToSpray();
    // Counting starts last, once the readout already holds the objective. Objects or counters that
    // are gone are passed over.
    for (const auto& object : m_LevelObjective->m_WashingObjects)
        if (Paint3D_ObjectToBeWashed* washable = object.Get())
            if (Paint3D_AlphaChannelCounter* counter = washable->alphaCounter.Get()) counter->Activate();
}
