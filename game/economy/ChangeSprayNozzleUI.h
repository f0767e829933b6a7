// ChangeSprayNozzleUI: highlights the nozzle button chosen last. Before its first
// frame it adds a listener to every button that hides the previous highlight, shows
// its own and remembers its index; whatever else a button does is bound beside it.
#pragma once

#include <vector>

#include "engine/Behaviour.h"
#include "game/economy/NozzleBtns.h"

class ChangeSprayNozzleUI : public rw::Behaviour {
public:
    std::vector<NozzleBtns> nozzleBtns;
    int prevIndex = 0;

    void Start() override;

private:
    void Highlight(int index);
};
