// The development scene "WashYard": a driveway with a dirty van and a dirty garden
// wall, the player holding all five washer guns with the in-game switch, and a debug
// readout of each object's cleaned percentage and the objective's overall one. It is
// registered by name (not one of the game's scenes) and lends every gun for its run
// without saving: the inventory's purchases are put back when the scene goes.
//
// What it holds (object names are stable; tests and the autoplay bot find them):
//   "Player"        FirstPersonController on the "Player" layer, camera "Main Camera"
//   "WasherRig"     the guns (content/WasherGuns.h), "WasherCanvas" their widgets
//   "Van", "Wall"   Paint3D_ObjectToBeWashed objects on the "Washable" layer
//   "WashYard"      WashYardLevel: the objective and the readout "WashReadout"
//
// Contract of WashYardLevel:
// - Once every washable's pixel counter has its first count, it activates the
//   counters (Paint3D_AlphaChannelCounter::Activate) and lets the gun spray.
// - Every frame it reads the objective (which fires its 50, 80 and 100 % thresholds,
//   logged as "WashYard: objective passed 50%" and so on) and refreshes the readout.
#pragma once

#include <string>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/Object.h"
#include "engine/SceneManager.h"
#include "engine/ui/Text.h"
#include "game/washing/Paint3D_OurMainObjective.h"

namespace content {

void BuildWashYard(rw::Scene scene);

class WashYardLevel : public rw::Behaviour {
public:
    Paint3D_OurMainObjective objective;
    rw::Ref<rw::Text> readout;
    std::vector<int> thresholdsPassed;  // 50, 80, 100 in the order they fired

    bool countersActive() const { return m_active; }
    // Owns every gun for this run; OnDestroy puts the purchases back as they were.
    void LendEveryGun();

    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void Refresh();
    bool m_active = false;
    std::vector<bool> m_lentFrom;  // each gun's purchase before the lend
    bool m_lent = false;
    std::string m_text;
};

} // namespace content
