// SprayChannelAdapter: sits on a washer gun's sphere brush and, before its first
// frame, sets the brush's channel weights from the current level's spray-channel
// table entry for its gun (WashableLevelLink). No level, or no entry for the gun,
// leaves the brush as it is; the blend mode's other settings always stay.
#pragma once

#include "engine/Behaviour.h"
#include "game/economy/InventoryType.h"
#include "game/washing/SprayChannels.h"

class SprayChannelAdapter : public rw::Behaviour {
public:
    InventoryType Type = InventoryType::WideAngle_Gun1;

    void Start() override;

    // Applies the table's entry for Type to the brush on this object; false when the
    // table has no entry for it or there is no brush.
    bool ApplyChannels(const SprayChannels& table);
};
