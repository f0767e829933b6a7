// The first-launch diagnostics overlay and its hidden gesture.
#include "game/ads/MonetizationDebugger.h"

#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/ads/AdConstants.h"

// Builds an invisible tap target in the top-right screen corner and turns on ad logging after
// enough quick taps. Awake creates the canvas and button in code and routes clicks to RegisterTap,
// while Update ages the object and destroys it after LifeSeconds. Both time limits run on clocks
// that ignore time scale, so pausing the game stretches neither.
void MonetizationDebugger::Awake() {
    rw::GameObject* canvasObject = rw::GameObject::Create("MonetizationDebuggerCanvas", transform());
    auto* canvas = canvasObject->AddComponent<rw::Canvas>();
    canvas->referenceResolution = {1280.0f, 720.0f};
    canvas->matchWidthOrHeight = 0.5f;
    canvas->sortOrder = 32000;
    canvasObject->AddComponent<rw::GraphicRaycaster>();

    rw::GameObject* corner = rw::GameObject::Create("HiddenCorner", canvasObject->transform());
    auto* rect = corner->AddComponent<rw::RectTransform>();
    // Anchors and pivot share the corner (1, 1), so the square extends left and down from it and
    // stays on screen.
    rect->anchorMin = rect->anchorMax = {1.0f, 1.0f};
    rect->pivot = {1.0f, 1.0f};
    rect->anchoredPosition = {0.0f, 0.0f};
    rect->sizeDelta = {CornerSize, CornerSize};
    auto* image = corner->AddComponent<rw::Image>();
    image->color = {0.0f, 0.0f, 0.0f, 0.0f};  // invisible, still hit
    auto* button = corner->AddComponent<rw::Button>();
    button->transition = rw::Selectable::Transition::None;
    const rw::Ref<MonetizationDebugger> self(this);
    button->onClick.AddListener([self] {
        if (self) self->RegisterTap();
    });
    CornerButton = button;
}

void MonetizationDebugger::Update() {
    m_age += rw::Time::unscaledDeltaTime();
    if (m_age >= LifeSeconds && !gameObject()->IsDestroying()) rw::Object::Destroy(gameObject());
}

void MonetizationDebugger::RegisterTap() {
    if (m_enabled) return;
    const float now = rw::Time::realtimeSinceStartup();
    m_taps.push_back(now);
    // The window slides with each tap: older entries drop out, so only taps within
    // TapWindowSeconds of the newest count together.
    std::erase_if(m_taps, [&](float t) { return now - t > TapWindowSeconds; });
    if (static_cast<int>(m_taps.size()) >= TapsNeeded) {
        m_enabled = true;
        m_taps.clear();
        AdConstants::EnableLogs();
    }
}
