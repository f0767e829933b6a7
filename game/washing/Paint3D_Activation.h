// Paint3D_Activation: on each washable object of a level scene, turns the object into
// something to wash (painting, counting, the "Washable" layer) or into plain scenery
// (dirty or clean, "Environment" layer) once, when the level loads.
//
// Usage (content):
//   auto* act = van->AddComponent<Paint3D_Activation>();   // references default to the object's own
//   adapter->WashablesActivation.push_back({act, WashableStatus::NeedsToBeWashed});
//
// Contract:
// - Awake fills every reference left unset from the same object.
// - ActivateObject() acts by objStatus: NeedsToBeWashed optimises through performance,
//   sets the paintable to activate on start, the mask format to GameConstants::RTFormat(),
//   layer "Washable", and enables channelCounter, objToBeWashed, paintable,
//   pixelCounter, paintTexture in that order. RemainsDirty: activate on first use,
//   layer "Environment", the five disabled, objToBeWashed destroyed. IsClean: as
//   RemainsDirty, and the renderer's material has "DECAL" off; a failing step there
//   logs an error and skips the rest. Another status does nothing.
#pragma once

#include "engine/Behaviour.h"
#include "engine/Object.h"
#include "game/core/PerformanceAdapter.h"
#include "game/core/WashableStatus.h"
#include "game/washing/ChannelCounter_Optimized.h"
#include "game/washing/Paint3D_AlphaChannelCounter.h"
#include "game/washing/Paint3D_ObjectToBeWashed.h"
#include "kits/paint/Paintable.h"
#include "kits/paint/PaintableTexture.h"

class Paint3D_Activation : public rw::Behaviour {
public:
    rw::Ref<rw::paint::Paintable> paintable;
    rw::Ref<ChannelCounter_Optimized> pixelCounter;
    rw::Ref<PerformanceAdapter> performance;
    rw::Ref<rw::paint::PaintableTexture> paintTexture;
    rw::Ref<Paint3D_ObjectToBeWashed> objToBeWashed;
    rw::Ref<Paint3D_AlphaChannelCounter> channelCounter;
    WashableStatus objStatus = WashableStatus::RemainsDirty;

    void ActivateObject();

    void Awake() override;
};
