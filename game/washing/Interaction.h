// Interaction: the base of everything the player's centre-of-screen selection ray can
// pick. The ray calls OnRaycastEnter when it starts pointing at the object and
// OnRaycastExit when it leaves it; both do nothing here.
#pragma once

#include "engine/Behaviour.h"

class Interaction : public rw::Behaviour {
public:
    bool IsInteractable = true;  // cleared when a washable object becomes clean

    virtual void OnRaycastEnter();
    virtual void OnRaycastExit();
};
