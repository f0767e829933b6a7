// The interface's icons, drawn in code once (small textures, shared by every build of
// a canvas): white glyphs tinted by the image colour, and the coloured coin, ticket
// and gun pictures.
//
// Usage:
//   image->sprite = content::look::IconSprite(content::look::Icon::Pause);
//   image->color = content::look::kText;
//   slot->sprite = content::look::GunIcon(InventoryType::DirectBeam_Gun4);
//
// Contract: every sprite is square (128 texels unless asked) with a transparent surround; the same
// call returns the same texture. GunIcon draws a side view of a pressure-washer lance
// (grip, trigger, lance, nozzle) that differs per gun: the fan guns by their fan's
// width and lance length, the beams by a long lance, the rotating one by its rotor.
#pragma once

#include "engine/ui/Sprite.h"
#include "game/economy/InventoryType.h"

namespace content::look {

enum class Icon { Pause, Rotate, Eye, Spray, Play, Home, Restart, Shop, Lock, Coin, Ticket, Ring, RingThin, Disc,
                  SlotFill, SlotFrame };  // a rounded square and its outline, for slots

rw::Sprite IconSprite(Icon icon);
// `texels` across (the selector's slots use 128, the shop's stage a larger one).
rw::Sprite GunIcon(InventoryType type, int texels = 128);

} // namespace content::look
