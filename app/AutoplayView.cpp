// The bot's eyes: reads the level's washable objects, their dirt and the controls.
#include "app/AutoplayView.h"

#include <algorithm>

#include "content/WashYard.h"
#include "engine/Camera.h"
#include "engine/Collider.h"
#include "engine/GameObject.h"
#include "engine/Layers.h"
#include "engine/Physics.h"
#include "engine/Runtime.h"
#include "engine/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "game/economy/GunSwitch_InGame.h"
#include "game/economy/InGameShop.h"
#include "game/core/GameData.h"
#include "game/gameplay/GamePlayHandler.h"
#include "game/gameplay/LevelBase.h"
#include "kits/services/AdPanel.h"
#include "game/washing/WM_Raycast.h"
#include "game/gameplay/UIManager.h"
#include "game/washing/Paint3D_AlphaChannelCounter.h"
#include "game/washing/Paint3D_ObjectToBeWashed.h"
#include "game/washing/Paint3D_OurMainObjective.h"
#include "game/washing/SpraySwitching.h"
#include "game/washing/WM_Spray.h"
#include "kits/fps/FirstPersonController.h"
#include "kits/paint/ParticlePaintHit.h"
#include "kits/paint/Paintable.h"

namespace app {

namespace {

// Dirt points are looked at on a grid of every 16th texel: enough to find what is
// left, cheap enough to look every frame.
constexpr int kStride = 16;

// Leaves out the Player layer, so a sight ray that starts at the player's own eye is not stopped
// by colliders on that layer.
uint32_t SightMask() { return ~rw::LayerMask::GetMask({"Player"}); }

// Climbs from the collider's transform to the root, so a collider on a child part counts for the
// washable object above it. A null on either side gives false, which SeesPoint treats as not seen.
bool BelongsTo(const rw::Collider* collider, const Paint3D_ObjectToBeWashed* object) {
    if (!collider || !object) return false;
    for (const rw::Transform* t = collider->transform(); t; t = t->parent())
        if (t == object->transform()) return true;
    return false;
}

// The middle of the painted bounds is preferred, because a transform's position is its pivot and
// need not lie in the middle of the shape.
glm::vec3 CenterOf(const Paint3D_ObjectToBeWashed* object) {
    if (auto* p = object->GetComponent<rw::paint::Paintable>()) return p->bounds().center;
    return object->transform()->position();
}

} // namespace

// Checks run in order: objective, objects, player, controls. A false return can therefore leave
// `level` partly filled, and `missing` is written only on failure. The raw pointers put into
// `level` are meant for this frame, while `finds` carries what lasts between calls.
bool ReadLevel(LevelView& level, std::string& missing, LevelFinds& finds) {
    level.objects.clear();
    level.overall = 0.0f;
    level.complete = false;
    level.controls = Controls{};
    // The level's objective: the gameplay controller's level, else the dev yard's.
    finds.objective.reset();
    // The objective is chosen afresh on each call, since a level may swap its own. A controller
    // whose level has none yet falls through to the yard below.
    if (GamePlayHandler* gp = GamePlayHandler::Instance())
        if (LevelBase* played = gp->CurrentLevel()) finds.objective = played->m_LevelObjective;
    if (!finds.objective) {
        if (!finds.yard) finds.yard = rw::Ref<content::WashYardLevel>(rw::FindObjectOfType<content::WashYardLevel>());
        // Not owned: the yard's objective lives in the yard, read only this frame.
        if (content::WashYardLevel* yard = finds.yard.Get())
            finds.objective = std::shared_ptr<const Paint3D_OurMainObjective>(std::shared_ptr<void>(), &yard->objective);
    }
    const Paint3D_OurMainObjective* objective = finds.objective.get();
    if (!objective) {
        missing = "no level objective in the scene";
        return false;
    }
    // References whose object is gone are skipped, so the empty check after the loop also catches
    // a list that holds nothing but dead ones.
    for (const auto& ref : objective->m_WashingObjects) {
        Paint3D_ObjectToBeWashed* o = ref.Get();
        if (!o) continue;
        ObjectView v;
        v.name = o->ObjectName;
        v.object = o;
        v.target = o->TargetWashPercentage;
        v.done = o->isCleaned();
        // Without a counter the percentage stays at 0, while `done` still comes from the object
        // itself.
        if (const Paint3D_AlphaChannelCounter* c = o->alphaCounter.Get()) v.percent = c->WashedPercentage;
        level.objects.push_back(v);
    }
    if (level.objects.empty()) {
        missing = "the objective lists no objects to wash";
        return false;
    }
    level.overall = objective->finalPercent;
    level.complete = objective->isCompleted;

    Controls& c = level.controls;
    if (!finds.player) finds.player = rw::Ref<rw::fps::FirstPersonController>(rw::FindObjectOfType<rw::fps::FirstPersonController>());
    rw::fps::FirstPersonController* fp = finds.player.Get();
    UIManager* ui = UIManager::Instance();
    // From here on a failure still leaves the objects and the overall percentage filled in; only
    // the controls are incomplete.
    if (!fp || !fp->playerCamera || !ui) {
        missing = "no player with a camera and in-game controls";
        return false;
    }
    c.body = fp->gameObject();
    c.camera = fp->playerCamera.Get();
    c.joystick = ui->JoyStick.Get();
    c.lookPad = ui->TouchField.Get();
    c.sprayButton = ui->SprayToggleBtn.Get();
    // Read from the indicator the player sees, not from the gun, so the bot judges the water as a
    // player would.
    c.sprayShowsOn = ui->SprayON && ui->SprayON->activeInHierarchy();
    c.walkSpeed = fp->walkSpeed;
    c.horizontalSensitivity = fp->horizontalSensitivity;
    c.verticalSensitivity = fp->verticalSensitivity;
    WM_Spray* gun = SpraySwitching::Instance() ? SpraySwitching::Instance()->SelectedGun() : nullptr;
    // The child search runs again when another gun is held or the water reference is empty.
    // Keeping the old one after a switch would report where the previous gun's water lands.
    if (gun != finds.gun.Get() || !finds.water) {
        finds.gun = rw::Ref<WM_Spray>(gun);
        finds.water = rw::Ref<rw::paint::ParticlePaintHit>(
            gun ? gun->gameObject()->GetComponentInChildren<rw::paint::ParticlePaintHit>() : nullptr);
    }
    c.water = finds.water.Get();
    // The shorter of the two lengths is used, so the reach holds at either one: 5 and 3.5 give
    // 3.5. With no gun or no WM_Raycast the default in Controls stays.
    if (gun)
        if (const auto* ray = gun->GetComponent<WM_Raycast>()) c.reach = std::min(ray->m_ParticleLengthByAngle.x, ray->m_ParticleLengthByAngle.y);
    if (GunSwitch_InGame* gs = GunSwitch_InGame::Instance()) {
        c.selectedGun = gs->selectedGun;
        auto shown = [](const rw::Button* b) { return b && b->gameObject()->activeInHierarchy(); };
        // A button's index in Gundata is the gun it selects. The two separate buttons further down
        // carry their own gun numbers, so one gun may be listed under two buttons.
        for (size_t i = 0; i < gs->Gundata.size(); ++i)
            if (rw::Button* b = gs->Gundata[i].GunButton.Get(); shown(b)) c.gunButtons.push_back({b, static_cast<int>(i)});
        if (shown(gs->Gun1btn.Get())) c.gunButtons.push_back({gs->Gun1btn.Get(), 0});
        if (shown(gs->Gun2btn.Get())) c.gunButtons.push_back({gs->Gun2btn.Get(), gs->Rect2ndGun});
    }
    if (!c.joystick || !c.lookPad || !c.sprayButton) {
        missing = "the joystick, look pad or spray button is missing";
        return false;
    }
    return true;
}

bool Shown(const rw::Behaviour* widget) { return widget && widget->gameObject()->activeInHierarchy(); }

// Depth first, parent before children, siblings in order. An object with the right name but no
// Button does not end the search: its children are still looked through.
rw::Button* FindButton(rw::GameObject* root, std::string_view name) {
    if (!root) return nullptr;
    if (root->name() == name)
        if (auto* b = root->GetComponent<rw::Button>()) return b;
    rw::Transform* t = root->transform();
    for (int i = 0; i < t->childCount(); ++i)
        if (rw::Button* b = FindButton(t->GetChild(i)->gameObject(), name)) return b;
    return nullptr;
}

void ReadPanels(PanelsView& p) {
    // Resetting everything first keeps a button from an earlier frame from surviving after its
    // panel has closed.
    p = PanelsView{};
    auto shown = [](rw::Button* b) { return Shown(b) ? b : nullptr; };
    // Read before the UIManager check, so an advert is reported even in a scene without that
    // manager.
    if (rw::services::AdPanel* ad = rw::services::AdPanel::Instance(); ad && ad->IsOpen()) {
        p.advertOpen = true;
        p.advertCanClose = ad->CanClose();
        p.advertClose = shown(FindButton(ad->gameObject(), "Close"));
    }
    UIManager* ui = UIManager::Instance();
    if (!ui) return;
    if (rw::GameObject* gunPanel = ui->RequiredGunPanel.Get(); gunPanel && gunPanel->activeInHierarchy()) {
        p.gunPanel = true;
        p.buyGun = shown(FindButton(gunPanel, "BuyGunBtn"));
        p.tryGun = shown(FindButton(gunPanel, "TryGunBtn"));
        if (InGameShop* shop = InGameShop::Instance()) {
            p.gunPrice = shop->Price;
            p.notEnoughCoins = shop->ShopPanel && shop->ShopPanel->activeInHierarchy();
        }
    }
    // hasCompletePanel is set even while the panel is hidden, which separates a level not yet
    // finished from an interface that has no such panel.
    if (rw::GameObject* done = ui->LevelCompletePanel.Get()) {
        p.hasCompletePanel = true;
        if (done->activeInHierarchy()) {
            p.levelComplete = true;
            p.next = shown(FindButton(done, "NextBtn"));
            p.mainMenu = shown(FindButton(done, "MainMenuBtn"));
            p.doubleReward = shown(FindButton(done, "DoubleRewardBtn"));
        }
    }
}

bool SeesPoint(const glm::vec3& eye, const glm::vec3& point, const Paint3D_ObjectToBeWashed* object, float tolerance,
               float facing, glm::vec3* normal) {
    const glm::vec3 to = point - eye;
    const float dist = glm::length(to);
    // Under a millimetre there is no usable direction, and the division below could be by zero.
    if (dist < 1e-3f) return false;
    rw::RaycastHit hit;
    // The ray runs half a metre past the point, so a surface lying slightly behind it is still
    // hit. For a point 2 m away it is 2.5 m long; a wall at 1 m is hit first and fails the next
    // test.
    if (!rw::Physics::Raycast(eye, to / dist, hit, dist + 0.5f, SightMask())) return false;
    if (!BelongsTo(hit.collider.Get(), object) || glm::distance(hit.point, point) > tolerance) return false;
    // Compares the face's normal with the direction back to the eye: 1 is head-on, 0 edge-on. A
    // `facing` of 0.5 turns down faces tilted more than 60 degrees away. `normal` is left
    // untouched on every false return.
    if (glm::dot(hit.normal, -to / dist) < facing) return false;
    if (normal) *normal = hit.normal;
    return true;
}

// Normals stay zero here, since no ray is cast; SeesPoint can supply one later. The static buffer
// is shared between calls, so calls must not overlap.
void CollectDirt(const LevelView& level, std::vector<DirtSpot>& out) {
    out.clear();
    static std::vector<glm::vec3> points;  // reused
    for (const ObjectView& o : level.objects) {
        if (o.done || !o.object) continue;
        o.object->CollectDirtLeft(points, kStride);
        const glm::vec3 center = CenterOf(o.object);
        const rw::Ref<Paint3D_ObjectToBeWashed> ref(o.object);
        for (const glm::vec3& p : points) out.push_back({p, glm::vec3(0.0f), center, ref});
    }
}

glm::vec2 WidgetCenter(const rw::Behaviour* widget) {
    auto* rt = widget ? widget->GetComponent<rw::RectTransform>() : nullptr;
    return rt ? rt->pixelRect().center() : glm::vec2(0.0f);
}

// A 300 by 120 pixel widget gives 60; without a rectangle the answer is 50.
float WidgetRadius(const rw::Behaviour* widget) {
    auto* rt = widget ? widget->GetComponent<rw::RectTransform>() : nullptr;
    if (!rt) return 50.0f;
    const rw::UIRect r = rt->pixelRect();
    return 0.5f * std::min(r.width, r.height);
}

glm::vec2 PressPoint(const rw::Behaviour* widget) {
    auto* rt = widget ? widget->GetComponent<rw::RectTransform>() : nullptr;
    if (!rt) return glm::vec2(0.0f);
    const rw::UIRect r = rt->pixelRect();
    // The topmost thing under a press is often a child, such as a label, so the walk up its
    // parents accepts anything inside the widget.
    auto shows = [&](glm::vec2 p) {
        for (const rw::GameObject* go = rw::EventSystem::RaycastTop(p); go; ) {
            if (go == widget->gameObject()) return true;
            const rw::Transform* parent = go->transform()->parent();
            go = parent ? parent->gameObject() : nullptr;
        }
        return false;
    };
    const glm::vec2 middle = r.center();
    if (shows(middle)) return middle;
    // Rings out from the middle, so the press stays as central as what shows allows.
    for (int ring = 1; ring <= 3; ++ring) {
        for (int i = -ring; i <= ring; ++i) {
            for (int j = -ring; j <= ring; ++j) {
                // Keeps only the border of the square, as inner points were tried by earlier
                // rings: 8, 16 and 24 points for rings 1 to 3.
                if (std::max(std::abs(i), std::abs(j)) != ring) continue;
                // Each ring moves out by 0.15 of the size, and the third reaches 0.45, just inside
                // the edge at 0.5. On a 200 pixel width that is 30, 60 and 90 pixels from the
                // middle.
                const glm::vec2 p = middle + glm::vec2(r.width * i, r.height * j) * (0.45f / 3.0f);
                if (shows(p)) return p;
            }
        }
    }
    return middle;
}

int DirtNear(const DirtSpot& spot, float radius) {
    const Paint3D_ObjectToBeWashed* object = spot.object.Get();
    // An object that counts as cleaned reports no dirt, even if some texels are left, which
    // matches CollectDirt skipping finished objects.
    if (!object || object->isCleaned()) return 0;
    static std::vector<glm::vec3> points;  // reused: the bot looks every frame
    // Half the stride gives about four times as many points over the same area, so counts here do
    // not compare with the number of spots from CollectDirt.
    object->CollectDirtLeft(points, kStride / 2);
    int n = 0;
    for (const glm::vec3& p : points)
        if (glm::distance(p, spot.point) < radius) ++n;
    return n;
}

} // namespace app
