// SprayChannelAdapter: per-level channel weights for a gun's brush.
#include "game/washing/SprayChannelAdapter.h"

#include "engine/GameObject.h"
#include "game/washing/WashableLinks.h"
#include "kits/paint/SphereBrush.h"

// Finds the level's channel table once at start and copies the matching gun's weights into the
// sphere brush on the same object.
void SprayChannelAdapter::Start() {
    const WashableLevelLink* level = WashableLevelLink::Find();
    if (!level) return;
    if (const SprayChannels* table = level->CurrentSprayChannels()) ApplyChannels(*table);
}

bool SprayChannelAdapter::ApplyChannels(const SprayChannels& table) {
    const RGBChannels* entry = table.RetrieveChannel(Type);
    auto* brush = GetComponent<rw::paint::SphereBrush>();
    // Both are checked before anything is written, so a false result means the brush was not
    // changed.
    if (!entry || !brush) return false;
    brush->blendMode.channels = {entry->R, entry->G, entry->B, entry->A};
    return true;
}
