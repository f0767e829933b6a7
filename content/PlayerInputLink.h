// PlayerInputLink: hands the in-game interface's joystick and look field to the
// gameplay scene's first-person controller. The interface scene loads over the
// gameplay scene, so the controller cannot be given them when either is built.
//
// Contract: at Start, when a gameplay controller with a player controller exists,
// that controller's moveInput / lookInput become ui's JoyStick / TouchField; with no
// gameplay controller (or no player) nothing is bound. Runs once.
#pragma once

#include "engine/Behaviour.h"
#include "engine/Object.h"

class UIManager;

namespace content {

class PlayerInputLink : public rw::Behaviour {
public:
    rw::Ref<UIManager> ui;
    void Start() override;
};

} // namespace content
