// The in-game interface (the GameCanvas scene, loaded over every gameplay scene): the
// washer's controls, the progress readout, the balances, pause, the skip offers, level
// complete with its rewarded x2, the required-gun shop, the ad break, the banner's
// room and the loading screen shown while the next scene builds. And CanvasLab, the
// development scene that shows each of its states over a floor.
//
// Usage:
//   rw::SceneManager::Register(ToString(AllScenes::GameCanvas), content::BuildGameCanvas);
//   rw::SceneManager::Register("CanvasLab", content::BuildCanvasLab);
//
// Contract:
// - Root "GameCanvas": Canvas (1280 x 720 reference, match 0.5, sort order above the
//   controls), GraphicRaycaster, UIManager with every widget field set (GameCamera is
//   set by UIManager itself at Start), InGameShop (awake from the start, so it knows
//   its gun before the panel opens), GamePlayUIBanner (UIManager hands the joystick and
//   look field to the player at Start).
// - Root "FastCanvas" (UIManager::FastCanvas): a canvas of its own under the panels
//   whose GraphicRaycaster is UIManager::ControlsRaycasting, holding the washer's
//   controls (BuildWasherControls) lifted clear of the banner. It is a root canvas
//   because only a root canvas's raycaster decides presses and key input, so
//   switching ControlsRaycasting off really stops the controls.
// - Start hidden: "PausePanel", "LevelCompletePanel", "RequiredGunPanel" (with
//   "ShopPanel"), "SkipLevel_VideoAd", "SkipLevel_Btn", "AdPanel", "LoadingScreen" and
//   the aimed object's stats panel (shown while a washable is aimed at).
// - Next, Restart and both Main menu buttons show "LoadingScreen" before they call
//   the manager, so the frame drawn before the scene changes shows it.
#pragma once

#include "engine/GameObject.h"
#include "engine/SceneManager.h"

class InGameShop;
class UIManager;

namespace content {

struct GameCanvasObjects {
    rw::GameObject* root = nullptr;        // "GameCanvas"
    rw::GameObject* fastCanvas = nullptr;  // "FastCanvas"
    UIManager* ui = nullptr;
    InGameShop* shop = nullptr;
    rw::GameObject* pausePanel = nullptr;
    rw::GameObject* statsPanel = nullptr;
    rw::GameObject* loadingScreen = nullptr;
};

// Builds the interface's objects in the scene being built (or the active scene).
GameCanvasObjects BuildGameCanvasObjects();

void BuildGameCanvas(rw::Scene scene);
void BuildCanvasLab(rw::Scene scene);

} // namespace content
