// The frame every gameplay scene shares: controller, player, level objects, guns.
#include "content/GameplayScenes.h"

#include <algorithm>
#include <string>

#include "content/Props.h"
#include "content/WasherGuns.h"
#include "content/look/Environment.h"
#include "engine/GameObject.h"
#include "engine/Light.h"
#include "engine/Log.h"
#include "engine/ParticleRenderer.h"
#include "engine/ParticleSystem.h"
#include "engine/RenderSettings.h"
#include "engine/Runtime.h"
#include "engine/Transform.h"
#include "game/gameplay/GamePlayHandler.h"
#include "game/gameplay/Level10Handler.h"
#include "game/gameplay/Level11Handler.h"
#include "game/gameplay/Level12Handler.h"
#include "game/gameplay/Level13Handler.h"
#include "game/gameplay/Level14Handler.h"
#include "game/gameplay/Level15Handler.h"
#include "game/gameplay/Level1Handler.h"
#include "game/gameplay/Level2Handler.h"
#include "game/gameplay/Level3Handler.h"
#include "game/gameplay/Level4Handler.h"
#include "game/gameplay/Level5Handler.h"
#include "game/gameplay/Level6Handler.h"
#include "game/gameplay/Level7Handler.h"
#include "game/gameplay/Level8Handler.h"
#include "game/gameplay/Level9Handler.h"
#include "game/gameplay/LevelReferences.h"
#include "game/washing/Paint3D_Activation.h"
#include "game/washing/Paint3D_PreviewRemainingAlpha.h"

namespace content {

namespace {

using rw::GameObject;

// Turns a finished place into a playable scene: light, player and guns, the controller, one
// inactive level object per task, and a mover where the place has a vehicle to move.
// BuildGameplayScene runs the helpers in that order, because the controller is given the player
// and the mover is given the finished level list. A position in that list is the shared key: it
// follows task order, and VehicleAfterClean::Start looks up the running level in it to decide
// whether the vehicle moves now, on completion or not at all.
LevelBase* AddLevelHandler(GameObject* go, int number) {
    switch (number) {
        case 1: return go->AddComponent<Level1Handler>();
        case 2: return go->AddComponent<Level2Handler>();
        case 3: return go->AddComponent<Level3Handler>();
        case 4: return go->AddComponent<Level4Handler>();
        case 5: return go->AddComponent<Level5Handler>();
        case 6: return go->AddComponent<Level6Handler>();
        case 7: return go->AddComponent<Level7Handler>();
        case 8: return go->AddComponent<Level8Handler>();
        case 9: return go->AddComponent<Level9Handler>();
        case 10: return go->AddComponent<Level10Handler>();
        case 11: return go->AddComponent<Level11Handler>();
        case 12: return go->AddComponent<Level12Handler>();
        case 13: return go->AddComponent<Level13Handler>();
        case 14: return go->AddComponent<Level14Handler>();
        // Takes 15 and also every number outside 1..14, so the caller gets a handler whatever
        // number it works out.
        default: return go->AddComponent<Level15Handler>();
    }
}

// Paper confetti round the player, shown by the in-game ad break's reward.
GameObject* MakeConfetti(rw::Transform* camera) {
    GameObject* go = GameObject::Create("Confetti", camera);
    go->transform()->SetLocalPosition({0.0f, 0.6f, 1.6f});
    // Pitch counts downward as positive, so -90 turns the object's forward axis straight up
    // relative to the camera.
    go->transform()->SetLocalEulerAngles({-90.0f, 0.0f, 0.0f});
    auto* ps = go->AddComponent<rw::ParticleSystem>();
    ps->main.playOnAwake = true;
    ps->main.looping = true;
    ps->main.startSpeed = {1.5f, 3.0f};
    ps->main.startLifetime = {1.2f, 1.8f};
    ps->main.startSize = {0.03f, 0.05f};
    ps->main.startColor = rw::ParticleColorRange(glm::vec4(1.0f, 0.35f, 0.4f, 1.0f), glm::vec4(0.3f, 0.8f, 1.0f, 1.0f));
    ps->main.gravityModifier = 0.35f;
    // At 90 pieces a second living 1.5 s on average, about 135 are alive at once, which fits under
    // this cap. Raise it together with the rate or the lifetime.
    ps->main.maxParticles = 160;
    ps->emission.rateOverTime = 90.0f;
    ps->shape.shapeType = rw::ParticleShapeType::Cone;
    ps->shape.angle = 35.0f;
    auto* pr = go->AddComponent<rw::ParticleRenderer>();
    pr->blend = rw::ParticleBlend::Alpha;
    return go;
}

// A task's start: the transform at the feet turned to the yaw, its first child the
// camera's pitch.
rw::Transform* MakeStart(const std::string& name, const PlaceStart& start, rw::Transform* parent) {
    GameObject* pos = GameObject::Create(name, parent);
    pos->transform()->SetPosition(start.feet);
    pos->transform()->SetEulerAngles({0.0f, start.yaw, 0.0f});
    // The look object is created right after its parent, which makes it the first child, the place
    // where the pitch is expected. Yaw and pitch stay on separate transforms, so the body can turn
    // without tilting.
    GameObject* look = GameObject::Create("Look", pos->transform());
    look->transform()->SetLocalEulerAngles({start.pitch, 0.0f, 0.0f});
    return pos->transform();
}

} // namespace

look::Daylight DaylightOf(bool career, int levelNumber) {
    using look::Daylight;
    // Career: the driveway in the morning, the back yard at noon, the high street in
    // the evening light; the challenges each their own.
    static constexpr Daylight kCareer[] = {Daylight::SunnyMorning, Daylight::BrightNoon, Daylight::WarmEvening};
    static constexpr Daylight kChallenge[] = {Daylight::Overcast, Daylight::SunnyMorning, Daylight::WarmEvening};
    // Both tables have three entries, so the clamp keeps the index in 0..2: level 0 reads entry 0
    // and level 7 reads entry 2. A longer table needs the upper bound raised with it.
    const int i = std::clamp(levelNumber, 1, 3) - 1;
    return career ? kCareer[i] : kChallenge[i];
}

// Finds the running level's position in tasks and compares it with moveAfterTask. With
// moveAfterTask at 1, task 0 leaves the vehicle where it is, task 1 moves it when the objective
// completes, and task 2 onwards moves it at once. The controller must have chosen its current
// level before this runs, otherwise it returns without doing anything.
void VehicleAfterClean::Start() {
    LevelReferences* refs = LevelReferences::Instance();
    GamePlayHandler* gp = GamePlayHandler::Instance();
    LevelBase* current = gp ? gp->CurrentLevel() : nullptr;
    if (!refs || !current) return;
    int index = -1;
    for (size_t i = 0; i < tasks.size(); ++i)
        if (tasks[i].Get() == current) index = static_cast<int>(i);
    // Covers a current level that is not in the list as well as a scene with no move set up.
    if (index < 0 || moveAfterTask < 0) return;
    if (index > moveAfterTask) {
        refs->SetVehiclePos();  // washed in an earlier task: already parked
    } else if (index == moveAfterTask && current->m_LevelObjective && !m_hooked) {
        // Keeps a second run of Start from adding the listener twice.
        m_hooked = true;
        // The listener may outlive the references object, so it holds a Ref and tests it when the
        // objective completes, not a bare pointer.
        current->m_LevelObjective->OnComplete.AddListener([refs = rw::Ref<LevelReferences>(refs)] {
            if (refs) refs->SetVehiclePos();
        });
    }
}

void BuildGameplayScene(const char* sceneName, Place place, bool career, int levelNumber) {
    rw::Runtime& runtime = rw::Runtime::Current();
    // The references between the objects below are filled in step by step, and the batch closes
    // only after the last one. Keep new wiring inside this pair.
    runtime.BeginWakeBatch();
    look::ApplyEnvironment(DaylightOf(career, levelNumber));

    const int washables = static_cast<int>(place.washables.size());
    if (place.tasks.empty()) {
        rw::Log::Error(std::string("Scene '") + sceneName + "': the place '" + place.name +
                       "' has no tasks; give its builder one PlaceTask per level");
        place.tasks.push_back({});
    }

    // ---- the player template with the guns ---------------------------------------
    const PlaceStart& first = place.tasks.front().start;
    const Props::Player you = Props::FirstPersonPlayer(first.feet, first.pitch, place.sky, place.farClip);
    // The body takes only the yaw; the pitch was passed to FirstPersonPlayer above. This mirrors
    // the split that MakeStart makes for each task.
    you.body->transform()->SetEulerAngles({0.0f, first.yaw, 0.0f});
    you.controller->walkSpeed = 3.0f;
    you.controller->runSpeed = 6.0f;
    you.controller->confetti = MakeConfetti(you.camera->transform());
    WasherGunsSettings guns;
    guns.camera = you.camera;
    guns.buildCanvas = false;  // GameCanvas brings the interface
    BuildWasherGuns(you.camera->transform(), guns);
    you.body->SetActive(false);  // the controller places it, then switches it on

    // ---- the controller ------------------------------------------------------------
    GameObject* controllerGo = GameObject::Create("GamePlayHandler");
    auto* gp = controllerGo->AddComponent<GamePlayHandler>();
    gp->AutoCanvas = true;
    gp->FPSPlayer = you.controller;
    auto* preview = controllerGo->AddComponent<Paint3D_PreviewRemainingAlpha>();
    gp->Preview_RemainingAlpha = preview;

    // ---- one level object per task ---------------------------------------------------
    std::vector<int> washedBy(static_cast<size_t>(washables), -1);
    for (size_t k = 0; k < place.tasks.size(); ++k)
        for (int i : place.tasks[k].wash)
            if (i >= 0 && i < washables && washedBy[static_cast<size_t>(i)] < 0) washedBy[static_cast<size_t>(i)] = static_cast<int>(k);
    GameObject* levelsRoot = GameObject::Create("Levels");
    std::vector<rw::Ref<LevelBase>> levels;
    for (size_t k = 0; k < place.tasks.size(); ++k) {
        const PlaceTask& task = place.tasks[k];
        GameObject* go = GameObject::Create("Task " + std::to_string(k + 1), levelsRoot->transform());
        // Career scenes take five numbers each: scene 2 with k = 3 gives 5 * 1 + 3 + 1 = 9.
        // Challenge scenes use their own number for every task.
        const int number = career ? 5 * (levelNumber - 1) + static_cast<int>(k) + 1 : levelNumber;
        LevelBase* level = AddLevelHandler(go, number);
        auto* adapter = go->AddComponent<LevelAdapter>();
        level->PlayerPos = MakeStart("PlayerPos", task.start, go->transform());
        // Nothing here sizes the scenario list, so each handler must already have entry 0 when
        // AddComponent returns.
        level->GameplayScenarios[0].GunType = task.gun;
        // Only reports bad indices. The loop below walks the real washables and searches the wash
        // list for each, so a bad index simply never matches.
        for (int i : task.wash)
            if (i < 0 || i >= washables)
                rw::Log::Error(std::string("Scene '") + sceneName + "': task " + std::to_string(k + 1) + " washes object " +
                               std::to_string(i) + " but the place has " + std::to_string(washables) +
                               "; fix the task's wash list");
        for (int i = 0; i < washables; ++i) {
            Paint3D_Activation* act = place.washables[static_cast<size_t>(i)];
            // A null entry is skipped but keeps its place, so the indices in the wash lists still
            // point at the right objects.
            if (!act) continue;
            const bool here = std::find(task.wash.begin(), task.wash.end(), i) != task.wash.end();
            const int by = washedBy[static_cast<size_t>(i)];
            WashableStatus status = WashableStatus::RemainsDirty;
            // Being washed in this task wins over having been washed before. For an object in
            // tasks 1 and 3, task 0 gives RemainsDirty, task 1 NeedsToBeWashed, task 2 IsClean and
            // task 3 NeedsToBeWashed again.
            if (here) status = WashableStatus::NeedsToBeWashed;
            else if (by >= 0 && by < static_cast<int>(k)) status = WashableStatus::IsClean;
            adapter->WashablesActivation.push_back({act, status});
        }
        // Switched off only after the handler, start point and adapter list are complete.
        go->SetActive(false);
        levels.push_back(level);
    }
    gp->AllLevels = levels;

    // The mover needs the vehicle, its destination and a task number; if one is absent, neither
    // the references object nor the mover is made.
    if (place.vehicle && place.vehicleAfter && place.moveAfterTask >= 0) {
        GameObject* refsGo = GameObject::Create("LevelReferences");
        auto* refs = refsGo->AddComponent<LevelReferences>();
        refs->WashableVan = place.vehicle;
        refs->NewPosAfterClean = place.vehicleAfter;
        auto* mover = refsGo->AddComponent<VehicleAfterClean>();
        mover->tasks = levels;
        mover->moveAfterTask = place.moveAfterTask;
    }
    runtime.EndWakeBatch();
}

} // namespace content
