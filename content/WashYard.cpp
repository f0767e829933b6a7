// Builds the WashYard scene and runs its objective and readout.
#include "content/WashYard.h"

#include <cstdio>
#include <memory>
#include <string>

#include <glm/gtc/matrix_transform.hpp>

#include "content/look/Environment.h"
#include "content/modelling/Surface.h"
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
namespace look = content::look;
namespace modelling = content::modelling;

using Props::Solid;

std::shared_ptr<rw::Material> Surface(const std::string& name, glm::vec4 color, float gloss) {
    return Props::Coloured(name, color, gloss);
}

// Gives the object an unmoving box collider; `surface` is the name WasherSurface turns into the
// collider's material. The mesh-building Box brought in further down shares this name, and the
// arguments pick between them: a GameObject first means collider, a lone size means mesh.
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
    // The object must already carry a MeshRenderer with its mesh set, as Solid leaves it, because
    // the collider below takes that same mesh. That way the water strikes exactly the shape that
    // is drawn.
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
    // Each object passes its own seed (11 for the van, 23 for the wall), so the two masks don't
    // start from the same one.
    mask->grime.seed = seed;
    mask->grime.coverage = 0.9f;
    // WashYardLevel::Update reaches these two counters through the washable's alphaCounter and
    // that counter's pixelCounter, and holds the start of play until they are initialized. An
    // object added to the objective without them would keep the level waiting.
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


using rw::ProceduralMesh::Box;
using rw::ProceduralMesh::Cylinder;

// Builds translate * Y * X * Z, so a point is turned about Z first, then X, then Y, and moved
// last. Angles are in degrees. For example {90, 0, 0} turns a part's Y axis onto Z, which lays the
// wheel hubs' cylinders on their sides, across the van.
glm::mat4 Place(glm::vec3 p, glm::vec3 eulerDeg = glm::vec3(0.0f)) {
    glm::mat4 m = glm::translate(glm::mat4(1.0f), p);
    m = glm::rotate(m, glm::radians(eulerDeg.y), {0, 1, 0});
    m = glm::rotate(m, glm::radians(eulerDeg.x), {1, 0, 0});
    return glm::rotate(m, glm::radians(eulerDeg.z), {0, 0, 1});
}

// The glow needs both the colour and the EMISSION keyword. Grimy above sets only the colour, to
// black, and leaves the keyword alone.
std::shared_ptr<rw::Material> Glowing(const std::string& name, glm::vec4 color, glm::vec4 glow, float gloss) {
    auto m = Surface(name, color, gloss);
    m->SetColor("_EmissionColor", glow);
    m->EnableKeyword("EMISSION");
    return m;
}

// What makes the washable body read as a van: glass, lights, grille, bumpers, hubs,
// mirrors and the dark underside. No colliders: the water reaches the body under them,
// and the glass sits on the cabin only (the body's sides stay open to wash).
void DressVan(GameObject* van) {
    // The van's length runs along X with the front at +X, and its sides are at plus and minus Z,
    // so paired pieces differ only in the sign of Z. Pieces that share a material are combined
    // into one mesh, giving one object per material, and each is made a child of the van.
    rw::Transform* t = van->transform();
    auto glass = Surface("Van Glass", {0.1f, 0.13f, 0.17f, 1.0f}, 0.95f);
    glass->SetFloat("_Specular", 1.0f);
    glass->SetFloat("_Reflectivity", 0.6f);
    Solid("Van Glass",
          rw::ProceduralMesh::Combine(
              {
                  {Box({0.02f, 0.5f, 1.22f}), Place({1.41f, 1.98f, 0.0f})},        // windscreen
                  {Box({0.78f, 0.44f, 0.02f}), Place({0.88f, 2.0f, 0.71f})},       // side windows
                  {Box({0.78f, 0.44f, 0.02f}), Place({0.88f, 2.0f, -0.71f})},
              },
              false, "Van Glass"),
          glass, {0, 0, 0}, 0.0f, t);
    auto trim = Surface("Van Trim", {0.13f, 0.13f, 0.14f, 1.0f}, 0.25f);
    Solid("Van Trim",
          rw::ProceduralMesh::Combine(
              {
                  {Box({0.16f, 0.18f, 1.58f}), Place({1.55f, 0.44f, 0.0f})},       // front bumper
                  {Box({0.16f, 0.18f, 1.58f}), Place({-1.55f, 0.44f, 0.0f})},      // rear bumper
                  {Box({0.02f, 0.24f, 0.62f}), Place({1.51f, 0.76f, 0.0f})},       // grille
                  {Box({0.1f, 0.16f, 0.05f}), Place({1.3f, 1.78f, 0.79f})},        // mirrors
                  {Box({0.1f, 0.16f, 0.05f}), Place({1.3f, 1.78f, -0.79f})},
                  {Box({2.9f, 0.08f, 1.36f}), Place({0.0f, 0.34f, 0.0f})},         // underside
                  {Box({0.03f, 0.04f, 0.5f}), Place({-1.515f, 1.25f, 0.0f})},      // rear door handle bar
              },
              false, "Van Trim"),
          trim, {0, 0, 0}, 0.0f, t);
    Solid("Van Headlights",
          rw::ProceduralMesh::Combine({{Box({0.03f, 0.15f, 0.3f}), Place({1.515f, 0.9f, 0.5f})},
                                       {Box({0.03f, 0.15f, 0.3f}), Place({1.515f, 0.9f, -0.5f})}},
                                      false, "Van Headlights"),
          Glowing("Van Headlight", {0.95f, 0.95f, 0.9f, 1.0f}, {0.5f, 0.5f, 0.45f, 1.0f}, 0.9f), {0, 0, 0}, 0.0f, t);
    Solid("Van Tail Lights",
          rw::ProceduralMesh::Combine({{Box({0.03f, 0.32f, 0.14f}), Place({-1.515f, 0.95f, 0.62f})},
                                       {Box({0.03f, 0.32f, 0.14f}), Place({-1.515f, 0.95f, -0.62f})}},
                                      false, "Van Tail Lights"),
          Glowing("Van Tail Light", {0.8f, 0.08f, 0.06f, 1.0f}, {0.35f, 0.02f, 0.01f, 1.0f}, 0.8f), {0, 0, 0}, 0.0f, t);
    std::vector<rw::ProceduralMesh::Part> hubs;
    // The two loops give four hubs, at X of plus and minus 0.95 and Z of plus and minus 0.7, all
    // at a height of 0.36.
    for (float x : {-0.95f, 0.95f})
        for (float z : {-0.7f, 0.7f}) hubs.push_back({Cylinder(0.19f, 0.275f, 16), Place({x, 0.36f, z}, {90, 0, 0})});
    auto chrome = Surface("Van Hubs", {0.78f, 0.8f, 0.83f, 1.0f}, 0.85f);
    chrome->SetFloat("_Reflectivity", 0.5f);
    Solid("Van Hubs", rw::ProceduralMesh::Combine(hubs, false, "Van Hubs"), chrome, {0, 0, 0}, 0.0f, t);
}

// The garden wall's coping and end piers, and the house behind it with its windows and
// roof, so the yard has a back.
void BuildYardBack() {
    // These pieces are fitted by hand to the 7.0 x 1.8 m wall body that BuildWashYard puts at Z
    // 6.5. The coping's underside is at 1.84 - 0.04 = 1.80, the wall's top, and the piers' inner
    // faces are at 3.75 - 0.25 = 3.5, the wall's ends. Resize the wall and these must change with
    // it.
    auto stone = Surface("Coping Stone", {0.78f, 0.76f, 0.72f, 1.0f}, 0.1f);
    Solid("Wall Coping",
          rw::ProceduralMesh::Combine({{Box({7.3f, 0.08f, 0.44f}), Place({0.0f, 1.84f, 6.5f})},
                                       {Box({0.5f, 2.1f, 0.5f}), Place({-3.75f, 1.05f, 6.5f})},
                                       {Box({0.5f, 2.1f, 0.5f}), Place({3.75f, 1.05f, 6.5f})},
                                       {Box({0.6f, 0.08f, 0.6f}), Place({-3.75f, 2.14f, 6.5f})},
                                       {Box({0.6f, 0.08f, 0.6f}), Place({3.75f, 2.14f, 6.5f})}},
                                      false, "Wall Coping"),
          stone, {0, 0, 0});
    auto render = Surface("House Render", {0.93f, 0.89f, 0.8f, 1.0f}, 0.1f);
    // 6 m deep and centred at Z 12.5, so the front face is at Z 9.5; the windows, frames and door
    // below are placed against that number.
    Solid("House", Box({12.0f, 5.2f, 6.0f}), render, {0.0f, 2.6f, 12.5f});
    auto roof = Surface("House Roof", {0.42f, 0.24f, 0.2f, 1.0f}, 0.15f);
    // Two slabs tilted 38 degrees in opposite directions. Each reaches 2.15 * cos 38 = 1.69 m from
    // its centre along Z while the centres lie only 1.6 m from the middle, so they overlap
    // slightly at the ridge and leave no gap.
    Solid("House Roof",
          rw::ProceduralMesh::Combine({{Box({12.6f, 0.18f, 4.3f}), Place({0.0f, 6.2f, 10.9f}, {-38, 0, 0})},
                                       {Box({12.6f, 0.18f, 4.3f}), Place({0.0f, 6.2f, 14.1f}, {38, 0, 0})}},
                                      false, "House Roof"),
          roof, {0, 0, 0});
    auto glass = Surface("House Glass", {0.12f, 0.16f, 0.22f, 1.0f}, 0.9f);
    glass->SetFloat("_Reflectivity", 0.6f);
    auto frame = Surface("House Frames", {0.97f, 0.97f, 0.97f, 1.0f}, 0.3f);
    std::vector<rw::ProceduralMesh::Part> panes, frames;
    for (float x : {-4.0f, -1.3f, 1.3f, 4.0f})
        for (float y : {1.5f, 3.9f}) {
            // The exact float comparison works because x and y are copied from the same literals
            // in the lists above. It skips one of eight places, leaving seven windows.
            if (x == 1.3f && y == 1.5f) continue;  // the door's place
            // The pane's face is at Z 9.46 and the frame's at 9.475, so the glass stands 1.5 cm in
            // front and the larger frame shows as an 8 cm border round it. Both stand out from the
            // house face at 9.5, so no two faces share a plane.
            panes.push_back({Box({1.3f, 1.1f, 0.04f}), Place({x, y, 9.48f})});
            frames.push_back({Box({1.46f, 1.26f, 0.03f}), Place({x, y, 9.49f})});
        }
    frames.push_back({Box({1.1f, 2.2f, 0.03f}), Place({1.3f, 1.1f, 9.49f})});
    Solid("House Windows", rw::ProceduralMesh::Combine(panes, false, "House Windows"), glass, {0, 0, 0});
    Solid("House Frames", rw::ProceduralMesh::Combine(frames, false, "House Frames"), frame, {0, 0, 0});
    // The door's face is at Z 9.445, in front of its frame's at 9.475, and the frame is 1.1 m wide
    // to the door's 0.95, which leaves 7.5 cm showing on each side.
    Solid("House Door", Box({0.95f, 2.05f, 0.05f}), Surface("House Door", {0.15f, 0.3f, 0.45f, 1.0f}, 0.4f),
          {1.3f, 1.03f, 9.47f});
}

} // namespace

// ==== the level =======================================================================

void WashYardLevel::Start() {
    // The objective fires each threshold once, in order, when a read passes it.
    auto passed = [this](int mark) {
        // The listener runs long after passed has returned, so it holds its own copy of mark. It
        // also holds the level's pointer, to record the mark in thresholdsPassed.
        return [this, mark] {
            thresholdsPassed.push_back(mark);
            rw::Log::Info("WashYard: objective passed " + std::to_string(mark) + "%");
        };
    };
    // The listeners go on before the Refresh below, because Refresh reads the overall percentage
    // and that read is what can fire them. The numbers here are only labels for the record and the
    // log; the objective decides when each callback fires.
    objective.OnWatchVideoToSkip.AddListener(passed(50));
    objective.OnTapToSkip.AddListener(passed(80));
    objective.OnComplete.AddListener(passed(100));
    Refresh();
}

void WashYardLevel::Update() {
    // Runs until every washable's counter is ready, then once more to start them all, after which
    // m_active keeps it from running again.
    if (!m_active) {
        // An empty list counts as not ready; otherwise the loop below would pass with nothing to
        // check and the level would start before it had objects.
        bool ready = !objective.m_WashingObjects.empty();
        for (const auto& o : objective.m_WashingObjects) {
            // A missing object or counter gives null here, which makes ready false for this frame,
            // and the check is made again on the next one.
            const Paint3D_AlphaChannelCounter* counter = o ? o->alphaCounter.Get() : nullptr;
            ready = ready && counter && counter->pixelCounter && counter->pixelCounter->isInitialized;
        }
        if (ready) {
            // The pointers need no checks here: ready is true only if each object and its counter
            // was found in the loop above.
            for (const auto& o : objective.m_WashingObjects) o->alphaCounter->Activate();
            m_active = true;
            // The water is started only after the counters are activated. Either pointer may be
            // null, in which case no gun is started here.
            if (SpraySwitching* guns = SpraySwitching::Instance())
                if (WM_Spray* gun = guns->SelectedGun()) gun->ForceToSpray();
            rw::Log::Info("WashYard: counters active; the water is on (Space or the spray button toggles it)");
        }
    }
    Refresh();
}

void WashYardLevel::Refresh() {
    // Read before the early return for a missing label, since the read itself drives the
    // objective's callbacks. It also comes before isCompleted is used below, so the text shows the
    // state after this read.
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
        // Percentages are padded to five characters, so 42.5 and 100.0 take the same width. A
        // washable without a counter shows 0.0. snprintf cuts a line at 159 characters, so a very
        // long name would lose the end of its line, the line break included.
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
    // A second call must do nothing: by then every gun reads as purchased, and recording those
    // flags again would lose the real ones that OnDestroy puts back.
    if (m_lent) return;
    for (auto& gun : GunsInventoryData::Instance().GunInventory) {
        // The old flags are kept by position, so the inventory's order must not change while the
        // guns are lent.
        m_lentFrom.push_back(gun.Purchased);
        gun.Purchased = true;
    }
    m_lent = true;
}

void WashYardLevel::OnDestroy() {
    if (!m_lent) return;
    auto& guns = GunsInventoryData::Instance().GunInventory;
    // Stops at the shorter of the two lists, so a gun added since the lending keeps its own flag.
    for (size_t i = 0; i < guns.size() && i < m_lentFrom.size(); ++i) guns[i].Purchased = m_lentFrom[i];
    m_lent = false;
}

// ==== the scene =======================================================================

void BuildWashYard(rw::Scene) {
    // The level first: it lends the guns before the switch looks at the inventory.
    GameObject* levelGo = GameObject::Create("WashYard");
    auto* level = levelGo->AddComponent<WashYardLevel>();
    level->LendEveryGun();

    // --- Sky, sun, fog and the houses and trees on the horizon ---------------------------
    look::ApplyEnvironment(look::Daylight::SunnyMorning);
    look::HorizonBackdrop({.centre = {0.0f, 0.0f, 0.0f}, .radius = 80.0f, .kind = look::Skyline::Suburb, .seed = 3});

    // --- Ground: a paved driveway in a lawn, a hedge all round ---------------------------
    using modelling::Finish;
    auto concrete = Surface("Driveway", {1, 1, 1, 1}, 0.1f);
    concrete->SetMainTexture(modelling::TilingTexture(
        "WashYard Paving", {.finish = Finish::Paving, .base = {184, 180, 172, 255}, .alt = {120, 116, 108, 255}, .cell = 0.5f},
        2.0f, 256));
    concrete->SetMainTextureScale({5.0f, 9.0f});  // 10 x 18 m, 2 m a tile
    // Raised 1 mm above the lawn, which passes under it at height 0; at the same height the two
    // planes would flicker against each other.
    GameObject* drive = Solid("Driveway", rw::ProceduralMesh::Plane(10.0f, 18.0f, 10), concrete, {0.0f, 0.001f, 0.0f});
    // The box is 0.2 m thick and centred 0.1 m down, so its top lies level with the visible plane.
    // The lawn's collider is made the same way.
    Box(drive, {10.0f, 0.2f, 18.0f}, {0.0f, -0.1f, 0.0f}, "Ground");
    auto grass = Surface("Grass", {1, 1, 1, 1}, 0.05f);
    grass->SetMainTexture(modelling::TilingTexture("WashYard Lawn", {.finish = Finish::Grass, .seed = 7}, 2.0f, 256));
    // The lawn is 30 m across with 2 m tiles, so the texture repeats 15 times each way.
    grass->SetMainTextureScale({15.0f, 15.0f});
    GameObject* lawn = Solid("Lawn", rw::ProceduralMesh::Plane(30.0f, 30.0f, 6), grass, {0.0f, 0.0f, 0.0f});
    Box(lawn, {30.0f, 0.2f, 30.0f}, {0.0f, -0.1f, 0.0f}, "Ground");
    auto hedgeMat = Surface("Hedge", {0.55f, 0.75f, 0.5f, 1.0f}, 0.05f);
    hedgeMat->SetMainTexture(modelling::TilingTexture("WashYard Hedge", {.finish = Finish::Grass, .seed = 9}, 1.0f, 128));
    // One unit cube serves all four hedges. Each hedge's scale gives it its real size, which is
    // why the collider below is also given a size of 1.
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
    DressVan(van);

    // --- The dirty garden wall: a brick body, its washable face towards the drive -------
    auto brick = Surface("Brick", {1, 1, 1, 1}, 0.1f);
    brick->SetMainTexture(modelling::TilingTexture(
        "WashYard Brick", {.finish = Finish::Brick, .base = {160, 84, 62, 255}, .alt = {200, 192, 178, 255}, .seed = 2},
        1.8f, 256));
    // The tile covers 1.8 m, so a 7.0 x 1.8 m face needs 7.0 / 1.8, about 3.9, repeats along and
    // one up.
    brick->SetMainTextureScale({3.9f, 1.0f});
    GameObject* wallBody = Solid("Wall Body", rw::ProceduralMesh::Box({7.0f, 1.8f, 0.3f}), brick, {0.0f, 0.9f, 6.5f});
    Box(wallBody, {7.0f, 1.8f, 0.3f}, {0, 0, 0}, "Concrete");
    // The brick body's front face is at 6.5 - 0.15 = 6.35, so this plane at 6.34 sits 1 cm in
    // front of it: close enough to look like one wall, far enough not to flicker.
    GameObject* wall = Solid("Wall", rw::ProceduralMesh::Plane(7.0f, 1.8f, 1),
                             Grimy("Wall Render", {0.9f, 0.87f, 0.8f, 1.0f}, {0.3f, 0.3f, 0.22f, 1.0f}, 0.1f, 5),
                             {0.0f, 0.9f, 6.34f});
    // Turning by -90 degrees about X takes the plane's upward normal to -Z and its 1.8 m depth to
    // the wall's height.
    wall->transform()->SetEulerAngles({-90.0f, 0.0f, 0.0f});  // the plane's face towards the drive (-Z)
    // The mask is 4 to 1, close to the wall's 7.0 to 1.8, so its pixels come out nearly square on
    // the surface.
    Paint3D_ObjectToBeWashed* wallWash = MakeWashable(wall, "Wall", "Concrete", 1024, 256, 23, 85.0f);

    BuildYardBack();

    // Filling this list is what lets the level's Update begin its readiness check. Its order is
    // also the order of the lines in the readout.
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
    // With no washer UI, the controller's move and look inputs are left as FirstPersonPlayer made
    // them.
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
    // Anchors and pivot all share the top left corner, so the position below is an offset from it,
    // 12 right and 12 down, and sizeDelta is the panel's full size.
    backRt->anchorMin = backRt->anchorMax = backRt->pivot = {0.0f, 1.0f};
    backRt->anchoredPosition = {12.0f, -12.0f};
    backRt->sizeDelta = {420.0f, 96.0f};
    auto* backImage = back->AddComponent<rw::Image>();
    backImage->color = {0.05f, 0.08f, 0.12f, 0.6f};
    // Neither the panel nor its text takes part in UI raycasts, so a press over the readout is not
    // caught by it.
    backImage->raycastTarget = false;
    GameObject* textGo = GameObject::Create("WashReadout", back->transform());
    auto* textRt = textGo->AddComponent<rw::RectTransform>();
    textRt->Stretch();
    // Once stretched, the size is relative to the panel: 420 - 20 = 400 wide and 96 - 12 = 84
    // high. It has to be set after Stretch, which lays out the rect itself.
    textRt->sizeDelta = {-20.0f, -12.0f};
    auto* text = textGo->AddComponent<rw::Text>();
    // The panel must hold up to four lines at this size: the van, the wall, the objective and,
    // until the counters are active, the counting note.
    text->fontSize = 18;
    text->alignment = rw::TextAnchor::UpperLeft;
    text->raycastTarget = false;
    // Until this is set, Refresh still reads the objective but writes no text.
    level->readout = rw::Ref<rw::Text>(text);
}

} // namespace content
