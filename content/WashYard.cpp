// Builds the WashYard scene and runs its objective and readout.
#include "content/WashYard.h"

#include <cstdio>
#include <memory>
#include <string>

#include <glm/gtc/matrix_transform.hpp>

#include "content/ProceduralTextures.h"
#include "content/Props.h"
#include "content/Sounds.h"
#include "content/WasherGuns.h"
#include "engine/BoxCollider.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Layers.h"
#include "engine/Light.h"
#include "engine/Log.h"
#include "engine/MeshCollider.h"
#include "engine/MeshRenderer.h"
#include "engine/ProceduralMesh.h"
#include "engine/RenderSettings.h"
#include "engine/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/economy/GunsInventoryData.h"
#include "game/washing/ChannelCounter_Optimized.h"
#include "game/washing/Paint3D_AlphaChannelCounter.h"
#include "game/washing/Paint3D_ObjectToBeWashed.h"
#include "game/washing/SpraySwitching.h"
#include "game/washing/WM_Spray.h"
#include "kits/fps/FirstPersonController.h"
#include "kits/paint/MaterialCloner.h"
#include "kits/paint/Paintable.h"
#include "kits/paint/PaintableTexture.h"

namespace content {

namespace {

using rw::GameObject;

using Props::Solid;

std::shared_ptr<rw::Material> Surface(const std::string& name, glm::vec4 color, float gloss) {
    return Props::Coloured(name, color, gloss);
}

void Box(GameObject* go, glm::vec3 size, glm::vec3 center, const char* surface) {
    auto* box = go->AddComponent<rw::BoxCollider>();
    box->SetSize(size);
    box->SetCenter(center);
    box->SetStatic(true);
    box->sharedMaterial = WasherSurface(surface);
}

// A washable object: its own grime mask over the whole surface, counted by the
// game's counters and cleaned by the guns' brushes.
Paint3D_ObjectToBeWashed* MakeWashable(GameObject* go, const char* displayName, const char* surface, int width,
                                       int height, uint32_t seed, float target) {
    go->SetLayer(rw::LayerMask::NameToLayer("Washable"));
    auto* renderer = go->GetComponent<rw::MeshRenderer>();
    auto* collider = go->AddComponent<rw::MeshCollider>();
    collider->SetSharedMesh(renderer->mesh);
    collider->SetStatic(true);
    collider->sharedMaterial = WasherSurface(surface);

    go->AddComponent<rw::paint::MaterialCloner>();
    go->AddComponent<rw::paint::Paintable>();
    auto* mask = go->AddComponent<rw::paint::PaintableTexture>();
    mask->width = width;
    mask->height = height;
    mask->grime.seed = seed;
    mask->grime.coverage = 0.9f;
    go->AddComponent<ChannelCounter_Optimized>();
    go->AddComponent<Paint3D_AlphaChannelCounter>();
    auto* washable = go->AddComponent<Paint3D_ObjectToBeWashed>();
    washable->ObjectName = displayName;
    washable->TargetWashPercentage = target;
    return washable;
}

std::shared_ptr<rw::Material> Grimy(const char* name, glm::vec4 color, glm::vec4 dirt, float gloss, uint32_t seed) {
    auto m = Props::Grimy(name, color, dirt, gloss, seed, 3.0f);
    m->SetColor("_EmissionColor", {0.0f, 0.0f, 0.0f, 1.0f});  // the shine glows up from black
    return m;
}


} // namespace

// ==== the level =======================================================================

void WashYardLevel::Start() {
    // The objective fires each threshold once, in order, when a read passes it.
    auto passed = [this](int mark) {
        return [this, mark] {
            thresholdsPassed.push_back(mark);
            rw::Log::Info("WashYard: objective passed " + std::to_string(mark) + "%");
        };
    };
    objective.OnWatchVideoToSkip.AddListener(passed(50));
    objective.OnTapToSkip.AddListener(passed(80));
    objective.OnComplete.AddListener(passed(100));
    Refresh();
}

void WashYardLevel::Update() {
    if (!m_active) {
        bool ready = !objective.m_WashingObjects.empty();
        for (const auto& o : objective.m_WashingObjects) {
            const Paint3D_AlphaChannelCounter* counter = o ? o->alphaCounter.Get() : nullptr;
            ready = ready && counter && counter->pixelCounter && counter->pixelCounter->isInitialized;
        }
        if (ready) {
            for (const auto& o : objective.m_WashingObjects) o->alphaCounter->Activate();
            m_active = true;
            if (SpraySwitching* guns = SpraySwitching::Instance())
                if (WM_Spray* gun = guns->SelectedGun()) gun->ForceToSpray();
            rw::Log::Info("WashYard: counters active; the water is on (Space or the spray button toggles it)");
        }
    }
    Refresh();
}

void WashYardLevel::Refresh() {
    const float overall = objective.Overall_Percentage();
    rw::Text* text = readout.Get();
    if (!text) return;
    // Written into a reused buffer, and only handed to the label when it reads
    // differently: the readout costs no allocation in a steady frame.
    char line[160];
    m_text.clear();
    for (const auto& o : objective.m_WashingObjects) {
        if (!o) continue;
        const Paint3D_AlphaChannelCounter* c = o->alphaCounter.Get();
        std::snprintf(line, sizeof line, "%s  %5.1f%%  (target %5.1f%%)%s\n", o->ObjectName.c_str(),
                      c ? c->WashedPercentage : 0.0f, o->TargetWashPercentage, o->isCleaned() ? "  done" : "");
        m_text += line;
    }
    std::snprintf(line, sizeof line, "Objective  %5.1f%%%s%s", overall, objective.isCompleted ? "  complete!" : "",
                  m_active ? "" : "\n(counting the dirt...)");
    m_text += line;
    if (text->text != m_text) text->text = m_text;
}

void WashYardLevel::LendEveryGun() {
    if (m_lent) return;
    for (auto& gun : GunsInventoryData::Instance().GunInventory) {
        m_lentFrom.push_back(gun.Purchased);
        gun.Purchased = true;
    }
    m_lent = true;
}

void WashYardLevel::OnDestroy() {
    if (!m_lent) return;
    auto& guns = GunsInventoryData::Instance().GunInventory;
    for (size_t i = 0; i < guns.size() && i < m_lentFrom.size(); ++i) guns[i].Purchased = m_lentFrom[i];
    m_lent = false;
}

// ==== the scene =======================================================================

void BuildWashYard(rw::Scene) {
    rw::RenderSettings::SetAmbientLight({0.36f, 0.38f, 0.44f, 1.0f});

    // The level first: it lends the guns before the switch looks at the inventory.
    GameObject* levelGo = GameObject::Create("WashYard");
    auto* level = levelGo->AddComponent<WashYardLevel>();
    level->LendEveryGun();

    // --- Light --------------------------------------------------------------------
    Props::Sun();

    // --- Ground: a concrete driveway in a lawn, a hedge all round --------------------
    auto slabs = ProceduralTextures::Checker("Driveway Slabs", 256, 4, {186, 184, 178, 255}, {170, 168, 163, 255});
    auto concrete = Surface("Driveway", {1, 1, 1, 1}, 0.1f);
    concrete->SetMainTexture(slabs);
    concrete->SetMainTextureScale({3.0f, 4.0f});
    GameObject* drive = Solid("Driveway", rw::ProceduralMesh::Plane(10.0f, 18.0f, 10), concrete, {0.0f, 0.001f, 0.0f});
    Box(drive, {10.0f, 0.2f, 18.0f}, {0.0f, -0.1f, 0.0f}, "Ground");
    GameObject* lawn = Solid("Lawn", rw::ProceduralMesh::Plane(30.0f, 30.0f, 6),
                             Surface("Grass", {0.36f, 0.55f, 0.27f, 1.0f}, 0.05f), {0.0f, 0.0f, 0.0f});
    Box(lawn, {30.0f, 0.2f, 30.0f}, {0.0f, -0.1f, 0.0f}, "Ground");
    auto hedgeMat = Surface("Hedge", {0.2f, 0.38f, 0.18f, 1.0f}, 0.05f);
    auto hedge = rw::ProceduralMesh::Box({1.0f, 1.0f, 1.0f});
    struct Side { const char* name; glm::vec3 at; glm::vec3 size; };
    for (const Side& s : {Side{"Hedge North", {0, 0.6f, 11.0f}, {22, 1.2f, 0.8f}}, Side{"Hedge South", {0, 0.6f, -11.0f}, {22, 1.2f, 0.8f}},
                          Side{"Hedge East", {11.0f, 0.6f, 0}, {0.8f, 1.2f, 22}}, Side{"Hedge West", {-11.0f, 0.6f, 0}, {0.8f, 1.2f, 22}}}) {
        GameObject* h = Solid(s.name, hedge, hedgeMat, s.at);
        h->transform()->SetLocalScale(s.size);
        Box(h, {1, 1, 1}, {0, 0, 0}, "Wood");
    }

    // --- The dirty van ----------------------------------------------------------------
    GameObject* van = Solid("Van", Props::VanBody(),
                            Grimy("Van Paint", {0.92f, 0.93f, 0.95f, 1.0f}, {0.38f, 0.29f, 0.18f, 1.0f}, 0.55f, 3),
                            {0.0f, 0.0f, 1.0f}, 0.0f);
    Paint3D_ObjectToBeWashed* vanWash = MakeWashable(van, "Van", "Metal", 1024, 1024, 11, 75.0f);
    GameObject* wheels = Solid("Van Wheels", Props::VanWheels(), Surface("Rubber", {0.12f, 0.12f, 0.13f, 1.0f}, 0.1f),
                               {0.0f, 0.0f, 1.0f}, 0.0f, van->transform());
    (void)wheels;

    // --- The dirty garden wall: a brick body, its washable face towards the drive -------
    GameObject* wallBody = Solid("Wall Body", rw::ProceduralMesh::Box({7.0f, 1.8f, 0.3f}),
                                 Surface("Brick", {0.62f, 0.36f, 0.28f, 1.0f}, 0.1f), {0.0f, 0.9f, 6.5f});
    Box(wallBody, {7.0f, 1.8f, 0.3f}, {0, 0, 0}, "Concrete");
    GameObject* wall = Solid("Wall", rw::ProceduralMesh::Plane(7.0f, 1.8f, 1),
                             Grimy("Wall Render", {0.9f, 0.87f, 0.8f, 1.0f}, {0.3f, 0.3f, 0.22f, 1.0f}, 0.1f, 5),
                             {0.0f, 0.9f, 6.34f});
    wall->transform()->SetEulerAngles({-90.0f, 0.0f, 0.0f});  // the plane's face towards the drive (-Z)
    Paint3D_ObjectToBeWashed* wallWash = MakeWashable(wall, "Wall", "Concrete", 1024, 256, 23, 85.0f);

    level->objective.m_WashingObjects = {rw::Ref<Paint3D_ObjectToBeWashed>(vanWash),
                                         rw::Ref<Paint3D_ObjectToBeWashed>(wallWash)};

    // --- The player with the five guns ------------------------------------------------
    const Props::Player you = Props::FirstPersonPlayer({-1.5f, 0.02f, -5.0f}, 8.0f, {0.58f, 0.76f, 0.93f, 1.0f}, 150.0f);
    rw::fps::FirstPersonController* fp = you.controller;
    fp->walkSpeed = 3.0f;
    fp->runSpeed = 6.0f;

    WasherGunsSettings settings;
    settings.camera = you.camera;
    WasherRig rig = BuildWasherGuns(you.camera->transform(), settings);
    if (rig.ui) {
        fp->moveInput = rig.ui->JoyStick;
        fp->lookInput = rig.ui->TouchField;
    }

    // --- The debug readout --------------------------------------------------------------
    GameObject* hud = GameObject::Create("WashHud");
    auto* canvas = hud->AddComponent<rw::Canvas>();
    canvas->referenceResolution = {1280.0f, 720.0f};
    canvas->matchWidthOrHeight = 0.5f;
    canvas->sortOrder = 20;
    GameObject* back = GameObject::Create("WashReadoutBack", hud->transform());
    auto* backRt = back->AddComponent<rw::RectTransform>();
    backRt->anchorMin = backRt->anchorMax = backRt->pivot = {0.0f, 1.0f};
    backRt->anchoredPosition = {12.0f, -12.0f};
    backRt->sizeDelta = {420.0f, 96.0f};
    auto* backImage = back->AddComponent<rw::Image>();
    backImage->color = {0.05f, 0.08f, 0.12f, 0.6f};
    backImage->raycastTarget = false;
    GameObject* textGo = GameObject::Create("WashReadout", back->transform());
    auto* textRt = textGo->AddComponent<rw::RectTransform>();
    textRt->Stretch();
    textRt->sizeDelta = {-20.0f, -12.0f};
    auto* text = textGo->AddComponent<rw::Text>();
    text->fontSize = 18;
    text->alignment = rw::TextAnchor::UpperLeft;
    text->raycastTarget = false;
    level->readout = rw::Ref<rw::Text>(text);
}

} // namespace content
