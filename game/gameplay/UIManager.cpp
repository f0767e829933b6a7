// UIManager: the singleton and the washer-facing widget operations.
#include "game/gameplay/UIManager.h"

#include "engine/Runtime.h"
#include "game/core/RuntimeScope.h"
#include "game/washing/Paint3D_ObjectToBeWashed.h"

namespace {
rw::Ref<UIManager> s_instance;
bool s_resetHooked = false;
} // namespace

void UIManager::Register(UIManager* manager) {
    s_instance = manager;
    ForgetOnceWithRuntime(s_resetHooked, [] { s_instance.Reset(); });
}

UIManager* UIManager::Instance() {
    if (UIManager* live = s_instance.Get()) return live;
    UIManager* found = rw::FindObjectOfType<UIManager>();
    if (found) Register(found);
    return found;
}

void UIManager::Awake() {
    if (!s_instance) Register(this);
}

void UIManager::ChangeSpraySprite(bool defaultSP) {
    rw::GameObject* on = SprayON.Get();
    rw::GameObject* off = SprayOFF.Get();
    if (!on || !off) return;
    off->SetActive(defaultSP);
    on->SetActive(!defaultSP);
}

void UIManager::StopTouchInput() {
    if (JoyStick) JoyStick->OnPointerUp(nullptr);
    if (TouchField) TouchField->OnPointerUp(nullptr);
}

void UIManager::SetObjectToBeWashed(bool activatePanel, Paint3D_ObjectToBeWashed* targetObj) {
    m_aimed = rw::Ref<Paint3D_ObjectToBeWashed>(targetObj);
    m_aimPanel = activatePanel && targetObj;
    OnObjectToBeWashed.Invoke(activatePanel, targetObj);
}

void UIManager::ShowInGameAd() { OnShowInGameAd.Invoke(); }

Paint3D_ObjectToBeWashed* UIManager::AimedObject() const { return m_aimPanel ? m_aimed.Get() : nullptr; }

void UIManager::Start() {}
