// The player's washer rig: the five washer guns held in front of a first-person
// camera, each with its own jet, reach, brush, sounds and model, the gun registry, and
// the washer's part of the in-game user interface (joystick, look field, spray,
// rotate-nozzle and preview buttons, the gun switch with its nozzle buttons) with its
// desktop bindings.
//
// Usage (inside a scene builder, after the player exists):
//   auto* fp = player->AddComponent<rw::fps::FirstPersonController>();
//   content::WasherRig rig = content::BuildWasherGuns(fp->playerCamera->transform());
//   fp->moveInput = rig.ui->JoyStick;  fp->lookInput = rig.ui->TouchField;
//   wall->GetComponent<rw::BoxCollider>()->sharedMaterial = content::WasherSurface("Concrete");
//   // at level start (painting ready): SpraySwitching::Instance()->SelectedGun()->ForceToSpray();
//
// Contract:
// - cameraParent is the first-person camera's transform (the camera is taken from
//   settings.camera, else the Camera on that object or below it; none logs an error
//   and builds nothing). Under it goes "WasherRig" (SpraySwitching, SprayGuns in
//   InventoryType order) with one child per gun named after its InventoryType value
//   ("WideAngle_Gun1" ... "RotateBeam_Gun5"); only the gun of GunsInventoryData's
//   GunIndex is active, and the gun switch settles the rest before the first frame.
// - Each gun carries WM_Spray, WM_Attachment, WM_Raycast, WM_Events, WM_Nozzle,
//   WM_Sound, WM_Animation and WM_Requirement. Its water is a particle system "Jet"
//   (collisions with every layer not in settings.ignoreLayers, a SphereBrush and a
//   ParticlePaintHit hooked to the collisions, so water paints where it lands) plus a
//   "Mist" effect; its aim point is "JetTip". Fan guns turn their nozzle; beams do not.
//   What the player sees of the water is a "Stream" (JetStream: continuous streams
//   along the jet's arc to where it lands) and a "Splash" of droplets bouncing off
//   there; neither paints. Its model "Body" is the whole lance built with the modelling
//   kit (housing, grip, trigger, lance, sleeve, hose; its atlas in the skin's colours of
//   the inventory's SkinIndex) with the turning "Nozzle" / "Tip" at its end.
// - The canvas "WasherCanvas" (sort order settings.canvasSortOrder) holds UIManager
//   and the controls of BuildWasherControls (below); its widgets are named as UIManager's fields ("JoyStick",
//   "TouchField", "SprayToggleBtn" with "SprayON" / "SprayOFF", "RotateNozzleBtn",
//   "PreviewDirtBtn") and the gun switch "GunSwitch" (GunSwitch_InGame,
//   ChangeSprayNozzleUI) with "CircleSelection" (buttons "GunBtn_<InventoryType>") and
//   "RectangleSelection" ("Gun1btn", "Gun2btn"). settings.buildCanvas = false skips
//   the canvas when the scene's own in-game canvas provides UIManager.
// - Everything built wakes together at the end (or with the scene being built).
// - Water is off until the level calls ForceToSpray or the player presses spray.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Layers.h"
#include "engine/ParticleSystem.h"
#include "engine/PhysicsMaterial.h"
#include "engine/Transform.h"
#include "game/economy/ChangeSprayNozzleUI.h"
#include "game/economy/GunSwitch_InGame.h"
#include "game/economy/InventoryType.h"
#include "game/gameplay/UIManager.h"
#include "game/washing/SpraySwitching.h"
#include "game/washing/WM_Spray.h"
#include "kits/fps/DesktopBindings.h"
#include "kits/paint/ParticlePaintHit.h"
#include "kits/paint/SphereBrush.h"

namespace content {

// The surfaces the washer's sound knows: "Concrete", "Metal", "Wood", "Glass",
// "Plastic", "Ground". Shared materials (compared by identity): give a washable
// collider one of these so the washer counts it as in range and plays its sound.
// An unknown name logs a warning and returns null.
std::shared_ptr<rw::PhysicsMaterial> WasherSurface(std::string_view name);
const std::vector<std::string>& WasherSurfaceNames();

// What makes one gun itself (content values; the components get them at build).
struct WasherGunSpec {
    InventoryType type;
    rw::ParticleShapeType shape;
    float angle;            // half-angle of the spray, degrees
    float emitterRadius;    // of the disc or line the water leaves from
    float speed;            // water speed, units per second
    float rate;             // particles per second
    float brushRadius;      // SphereBrush radius where a drop lands
    glm::vec2 reach;        // WM_Raycast::m_ParticleLengthByAngle (tilted, level)
    const char* machineClip; // content::Sounds clip of the machine loop (fans' motor, beams' pump)
    float machinePitch;     // the machine loop's pitch, fine-tuning the clip
    const char* sprayClip;  // content::Sounds clip of the water on a surface
    float surfacePitch;     // factor on every surface's pitch
    bool canRotate;         // flat fans turn their nozzle
    bool spins;             // the beam circles round the aim
    glm::vec4 color;        // the gun's body colour and icon
    const char* label;      // its switch button's text
    // How its water looks (content/JetStream.h): streams across the spray, the core's
    // width at the nozzle and its colour.
    int streams;
    float jetWidth;
    glm::vec4 jetCore;
};
const WasherGunSpec& WasherGunSpecFor(InventoryType type);

// The colours of a gun's three skins (the inventory's SkinIndex picks one when the rig
// is built): the housing, the grip and sleeve, the trigger; and the housing's gloss.
// An index out of range gives skin 0.
struct WasherGunSkin {
    glm::vec4 body;
    glm::vec4 grip;
    glm::vec4 accent;
    float gloss;
};
const WasherGunSkin& WasherGunSkinFor(InventoryType type, int skin);

struct WasherGunsSettings {
    rw::Camera* camera = nullptr;
    // Layers the aim ray and the water pass through (the player's own body).
    uint32_t ignoreLayers = rw::LayerMask::GetMask({"Player"});
    bool holdToSpray = false;           // false: a press toggles the water (the game's scheme)
    bool buildCanvas = true;
    int canvasSortOrder = 10;
};

class JetStream;

struct WasherGunParts {
    WM_Spray* spray = nullptr;
    rw::ParticleSystem* jet = nullptr;
    JetStream* stream = nullptr;          // the drawn stream along the jet ("Stream")
    rw::ParticleSystem* splash = nullptr; // droplets off the surface it strikes ("Splash")
    rw::paint::ParticlePaintHit* paintHit = nullptr;
    rw::paint::SphereBrush* brush = nullptr;
};

struct WasherRig {
    rw::GameObject* rig = nullptr;
    SpraySwitching* switching = nullptr;
    std::array<WasherGunParts, 5> guns{};
    // Null when the canvas was not built.
    rw::GameObject* canvas = nullptr;
    UIManager* ui = nullptr;
    GunSwitch_InGame* gunSwitch = nullptr;
    ChangeSprayNozzleUI* nozzleUi = nullptr;
    rw::fps::DesktopBindings* bindings = nullptr;
};

WasherRig BuildWasherGuns(rw::Transform* cameraParent, const WasherGunsSettings& settings = {});

// How the washer's controls sit on their canvas (the defaults are the dev scenes' look).
struct WasherControlsStyle {
    float bottomInset = 0.0f;   // canvas units kept free below the controls (a banner's room)
    glm::vec2 gunSwitchPosition{-170.0f, -170.0f};  // its centre from the top-right corner
    float gunButtonSize = 56.0f;
    int gunLabelSize = 12;
    float gunLabelWidth = 0.0f; // > 0: gun labels one line this wide, centred on the button
};

struct WasherControls {
    rw::GameObject* panel = nullptr;  // "ControlsPanel"
    GunSwitch_InGame* gunSwitch = nullptr;
    ChangeSprayNozzleUI* nozzleUi = nullptr;
    rw::fps::DesktopBindings* bindings = nullptr;
};

// The washer's controls under `parent` (a canvas object or below one) for `ui`:
// "ControlsPanel" (stretched over the parent, lifted by bottomInset) with "TouchField",
// "JoyStick", "SprayToggleBtn" ("SprayOFF" / "SprayON"), "RotateNozzleBtn" and
// "PreviewDirtBtn"; the gun switch "GunSwitch" beside it; DesktopBindings on the
// parent's object. Sets ui's ControlsPanel, JoyStick, TouchField, the three touch
// buttons and SprayON / SprayOFF (idle look shown). Null parent or ui logs an error
// and builds nothing. The caller wakes what is built (a wake batch or the scene).
WasherControls BuildWasherControls(rw::Transform* parent, UIManager* ui, const WasherControlsStyle& style = {});

} // namespace content
