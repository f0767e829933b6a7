// The three career places: a driveway, a back yard and a shop front, five washing
// tasks each (content/Place.h), and the development scenes that show them.
//
// Usage (inside a scene builder, after the sun):
//   content::Place place = content::BuildDrivewayPlace();
//   // place.washables[k] is what task k washes; place.tasks[k].start is where it begins
//
// Contract:
// - Each builder makes the scenery (ground, boundaries, a backdrop all round) and
//   exactly five washables, one per task in task order, every one a single renderer
//   with a Grimy material and a dirt mask at one texel density (at most 1024 square).
//   No light, camera or player.
// - Task k washes washable k; its start stands on the ground with a clear view of it
//   from the eye, within the guns' reach. Guns: the wide fan to begin with, the
//   medium fan for the driveway's wall and the yard's barbecue, the narrow fan for the
//   shop front's last three.
// - The driveway's van moves to vehicleAfter once its task (moveAfterTask) is done.
// - Development scenes "Place_Driveway", "Place_BackYard", "Place_ShopFront": the
//   place, a sun and a camera that stands at each task's start in turn, 30 frames
//   each (task 1 first), so screenshots show every view.
#pragma once

#include "content/Place.h"
#include "engine/SceneManager.h"

namespace content {

Place BuildDrivewayPlace();
Place BuildBackYardPlace();
Place BuildShopFrontPlace();

void BuildDrivewayPreview(rw::Scene scene);
void BuildBackYardPreview(rw::Scene scene);
void BuildShopFrontPreview(rw::Scene scene);

} // namespace content
