// What the autoplay bot reads of a level: the objects to wash with their cleaned
// percentages, where dirt is left on them, the objective's overall percentage, and
// the controls a player touches. Nothing here changes game state.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/Object.h"

namespace rw {
class Behaviour;
class Button;
class Camera;
class GameObject;
} // namespace rw
namespace rw::paint {
class ParticlePaintHit;
} // namespace rw::paint
namespace rw::fps {
class FirstPersonController;
class FixedJoystick;
class TouchPad;
class TouchButton;
} // namespace rw::fps
class Paint3D_ObjectToBeWashed;
class Paint3D_OurMainObjective;
class WM_Spray;
namespace content {
class WashYardLevel;
}

namespace app {

struct ObjectView {
    std::string name;
    float percent = 0.0f;  // cleaned, 0..100
    float target = 100.0f;
    bool done = false;
    Paint3D_ObjectToBeWashed* object = nullptr;
};

// A gun switch button on screen and the gun a press on it selects.
struct GunButtonView {
    rw::Button* button = nullptr;
    int gun = 0;
};

struct Controls {
    rw::Camera* camera = nullptr;
    rw::GameObject* body = nullptr;
    rw::fps::FixedJoystick* joystick = nullptr;
    rw::fps::TouchPad* lookPad = nullptr;
    rw::fps::TouchButton* sprayButton = nullptr;
    bool sprayShowsOn = false;  // the spray button shows the water running
    // Where the held gun's water lands, as the splashes show it (none: not seen yet).
    const rw::paint::ParticlePaintHit* water = nullptr;
    float reach = 3.0f;         // metres the held gun's water carries tilted, as a player learns it
    // The gun switch: the buttons shown (pressing one selects its gun) and the gun held.
    std::vector<GunButtonView> gunButtons;
    int selectedGun = -1;
    float walkSpeed = 5.0f;
    float horizontalSensitivity = 0.2f;
    float verticalSensitivity = 0.2f;
};

struct LevelView {
    std::vector<ObjectView> objects;
    float overall = 0.0f;
    bool complete = false;
    Controls controls;
};

struct DirtSpot {
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f};        // outward, when it was seen; else zero
    glm::vec3 objectCenter{0.0f};
    rw::Ref<Paint3D_ObjectToBeWashed> object;
};

// What ReadLevel found in the scene, kept so that it searches the scene again only
// when one of them is gone (or, for the water, when another gun is held).
struct LevelFinds {
    // The level's objective: the gameplay controller's current level's, else the dev
    // yard's. Shared, since a level replaces its objective when it loads.
    std::shared_ptr<const Paint3D_OurMainObjective> objective;
    rw::Ref<content::WashYardLevel> yard;
    rw::Ref<rw::fps::FirstPersonController> player;
    rw::Ref<WM_Spray> gun;
    rw::Ref<rw::paint::ParticlePaintHit> water;
};

// The screens that stand between the bot and the washing, as a player sees them.
// Buttons are only set while they are shown (active in the hierarchy).
struct PanelsView {
    // A full-screen advert (the ad services' panel): its close button works once the
    // countdown has run out.
    bool advertOpen = false;
    bool advertCanClose = false;
    rw::Button* advertClose = nullptr;
    // The required-gun panel ("RequiredGunPanel"): the gun's price, and "ShopPanel"
    // shown over it when the coins do not suffice.
    bool gunPanel = false;
    rw::Button* buyGun = nullptr;
    rw::Button* tryGun = nullptr;
    bool notEnoughCoins = false;
    int gunPrice = 0;
    // The level-complete panel ("LevelCompletePanel"); hasCompletePanel: the interface
    // has one at all (the dev yard's has none).
    bool hasCompletePanel = false;
    bool levelComplete = false;
    rw::Button* next = nullptr;
    rw::Button* mainMenu = nullptr;
    rw::Button* doubleReward = nullptr;
};

void ReadPanels(PanelsView& panels);
// The first object named `name` at or under `root` that carries a Button, shown or not.
rw::Button* FindButton(rw::GameObject* root, std::string_view name);
// Whether a widget is on screen: its object active in the hierarchy.
bool Shown(const rw::Behaviour* widget);

// False (with what is missing) when the scene has no objective, no washable objects
// or no controls the bot can touch. `level` is refilled (its storage reused).
bool ReadLevel(LevelView& level, std::string& missing, LevelFinds& finds);
// Dirt points (on the grid CollectDirt looks at, twice as fine) within `radius` of the spot.
int DirtNear(const DirtSpot& spot, float radius);
// Every dirt point left on the objects that still need washing (every 16th texel),
// in no order; `out` is refilled.
void CollectDirt(const LevelView& level, std::vector<DirtSpot>& out);
// Whether the ray from `eye` to `point` meets `object` there (within `tolerance`
// metres) on a face turned towards the eye (cosine at least `facing`); the face's
// normal in `normal`.
bool SeesPoint(const glm::vec3& eye, const glm::vec3& point, const Paint3D_ObjectToBeWashed* object, float tolerance,
               float facing, glm::vec3* normal = nullptr);

// Where a finger goes to press `widget`: the middle of its rectangle on screen, or,
// when something drawn over it takes presses there, the first point of it that shows
// (a player presses what they see). With nothing of it showing, the middle: the press
// then lands on whatever covers it, as a finger's would.
glm::vec2 PressPoint(const rw::Behaviour* widget);
glm::vec2 WidgetCenter(const rw::Behaviour* widget);
float WidgetRadius(const rw::Behaviour* widget);  // half the smaller side, pixels

} // namespace app
