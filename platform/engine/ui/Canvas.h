// Canvas: the root of a screen-space user interface. It scales its reference
// resolution to the screen and draws its objects' graphics in hierarchy order.
//
// Usage:
//   rw::GameObject* ui = rw::GameObject::Create("HUD");
//   auto* canvas = ui->AddComponent<rw::Canvas>();
//   canvas->referenceResolution = {1920, 1080};
//   canvas->matchWidthOrHeight = 0.5f;           // blend of width and height
//   canvas->sortOrder = 10;                      // above canvases with lower orders
//   ui->AddComponent<rw::GraphicRaycaster>();    // so its widgets receive presses
//   rw::GameObject* img = rw::GameObject::Create("Bar", ui->transform());
//   img->AddComponent<rw::Image>()->color = {1, 0, 0, 1};
//   canvas->SetEnabled(false);                   // hides it and its presses
//
// Contract:
// - Size in pixels is rw::Screen::width() x height() (the render resolution).
//   scaleFactor (pixels per canvas unit): ScaleWithScreenSize blends the width and
//   height ratios to the reference resolution in log space by matchWidthOrHeight
//   (0 = width, 1 = height); ConstantPixelSize uses constantScaleFactor.
// - A root canvas (no Canvas above it) registers a 2D draw-list producer at its
//   sortOrder while it is active and enabled; ties keep the order canvases were
//   enabled (a canvas whose sortOrder changes moves behind its new equals at the end
//   of that frame). Its graphics draw depth-first in hierarchy order (later siblings
//   on top), components in attachment order, colours multiplied by CanvasGroup alphas.
// - A Canvas below another canvas draws with its root (its sortOrder and scaler are
//   not used); disabling it hides its subtree.
// - Inactive objects and disabled graphics draw nothing and are not hit.
#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "engine/Behaviour.h"
#include "engine/DrawList2D.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIRect.h"

namespace rw {

class Graphic;

// The top-most raycast target under a point in one canvas.
struct UIRaycastHit {
    Graphic* graphic = nullptr;
    int depth = -1;  // draw index within the canvas
    bool interactable = true;  // CanvasGroups above allow interaction
};

class Canvas final : public Behaviour {
public:
    enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };

    ScaleMode uiScaleMode = ScaleMode::ScaleWithScreenSize;
    glm::vec2 referenceResolution{800.0f, 600.0f};
    float matchWidthOrHeight = 0.0f;
    float constantScaleFactor = 1.0f;
    int sortOrder = 0;

    float scaleFactor() const;          // of the root canvas for a nested one
    glm::vec2 size() const;             // in canvas units
    UIRect pixelRect() const { return {0.0f, 0.0f, static_cast<float>(ScreenW()), static_cast<float>(ScreenH())}; }
    UILayout RootLayout() const;
    bool isRootCanvas() const;
    Canvas* rootCanvas() const;

    // Draws this canvas's graphics (what its producer does each frame).
    void Populate(DrawList2D& out) const;
    // The top-most graphic under `pixel` that is a raycast target (raycastTarget, not
    // below a CanvasGroup that stops raycasts, passing its own hit test).
    bool Raycast(glm::vec2 pixel, UIRaycastHit& hit) const;

    // Active and enabled root canvases, bottom first (the order they draw).
    static void RootCanvasesInDrawOrder(std::vector<Canvas*>& out);
    // Brings producers in line with sortOrder and root-ness (the UI system runs it
    // every frame).
    static void SyncAll();

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    static int ScreenW();
    static int ScreenH();
    void Register();
    void Unregister();

    int m_producer = 0;
    int m_registeredOrder = 0;
    uint64_t m_drawSequence = 0;
};

} // namespace rw
