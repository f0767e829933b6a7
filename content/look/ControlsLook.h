// The washer's on-screen controls in the interface style: round icon buttons for
// spray, rotate and dirt preview, a ringed joystick, the gun selector as a row of
// five slots (the chosen one framed, empty ones locked) and the desktop key hints.
//
// Usage (after BuildWasherControls, in the same build):
//   content::WasherControls c = content::BuildWasherControls(fast->transform(), ui, style);
//   content::look::StyleWasherControls(c, ui, {kControlsLift});
//
// Contract:
// - Changes looks and places only: names, buttons, bindings and texts stay (the
//   round buttons keep their captions under the new icons).
// - The gun switch moves to the bottom centre; its slots become a row (the switch
//   still moves the owned guns' buttons into the slots, in order, at Start), the
//   circle's pointer draws nothing, and a GunSlotsLook on the switch colours the states.
// - "KeyHints" (a bar above the bottom edge, on ControlsPanel) lists
//   DesktopBindings::KeyHints(); the bindings show it in Desktop input mode only and
//   fade the touch widgets then.
#pragma once

#include "content/WasherGuns.h"
#include "game/gameplay/UIManager.h"

namespace content::look {

struct ControlsLayout {
    float bottomInset = 0.0f;  // the banner's room: the row and the hints sit above it
};

void StyleWasherControls(const WasherControls& controls, UIManager* ui, const ControlsLayout& layout = {});

} // namespace content::look
