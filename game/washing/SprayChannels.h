// SprayChannels: a level's table of which dirt-mask channels each washer gun erases
// (stored in the level scenario). By default one entry per gun, in inventory order,
// each writing R, G and B and leaving A alone — what the dirt counters count.
#pragma once

#include <vector>

#include "game/washing/RGBChannels.h"

struct SprayChannels {
    std::vector<RGBChannels> Channels = Defaults();

    // The first entry for `type`, or null.
    const RGBChannels* RetrieveChannel(InventoryType type) const;

    static std::vector<RGBChannels> Defaults();
};
