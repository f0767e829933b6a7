// The three challenge places: a bus in a depot yard, a house front, a jetty with a
// moored boat. Each builder runs inside a scene builder and makes the scenery (ground,
// boundaries that keep the player in, a backdrop all round) and the washables of its
// one task; the caller makes the sun, the camera and the player.
//
// Usage (a gameplay scene's builder):
//   content::Place place = content::BuildBusDepotPlace();
//   content::BuildGameplayScene("GamePlay_Challenge_1", std::move(place), false, 1);
//
// What each holds (washable names are the stats panel's, in the task's wash order):
//   BusDepot   "Bus Side", "Bus Front", "Bus Wheels"           gun MediumAngle_Gun2
//              vehicle "Bus" parks at "Bus Bay" once task 0 is done
//   HouseFront "House Wall", "Front Door", "Front Steps", "Garden Path"   SmallAngle_Gun3
//   Jetty      "Jetty Deck", "Boat Hull", "Mooring Posts"      gun DirectBeam_Gun4
//
// Contract:
// - One task washing every washable of the place; its start stands on ground, the
//   way clear, facing the job. Every dirty surface faces somewhere the player can stand
//   within the guns' reach and lies below 2.6 m; what is higher is clean scenery.
// - Washables are made by MakeWashable (Grimy material, black emission), masks at
//   ChallengeProps::kTexelsPerMetre, each side at most 1024.
// - The Place_* development scenes show a place with the game's sun and a camera at
//   its task's start (no player, no guns): for looking at it.
#pragma once

#include "content/Place.h"
#include "engine/SceneManager.h"

namespace content {

Place BuildBusDepotPlace();
Place BuildHouseFrontPlace();
Place BuildJettyPlace();

// Development scenes "Place_BusDepot", "Place_HouseFront", "Place_Jetty".
void BuildBusDepotPreview(rw::Scene scene);
void BuildHouseFrontPreview(rw::Scene scene);
void BuildJettyPreview(rw::Scene scene);

} // namespace content
