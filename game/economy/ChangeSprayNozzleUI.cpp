// ChangeSprayNozzleUI: the highlight listeners.
#include "game/economy/ChangeSprayNozzleUI.h"

// Keeps one nozzle button highlighted: Start gives each present button a listener that passes its
// position to Highlight, which moves the mark and records it in prevIndex.
void ChangeSprayNozzleUI::Start() {
    for (size_t j = 0; j < nozzleBtns.size(); ++j) {
        rw::Button* button = nozzleBtns[j].nozzleBtn.Get();
        if (!button) continue;
        // The weak handle lets a click after this component is destroyed do nothing.
        button->onClick.AddListener([self = rw::Ref<ChangeSprayNozzleUI>(this), j] {
            if (self) self->Highlight(static_cast<int>(j));
        });
    }
}

void ChangeSprayNozzleUI::Highlight(int index) {
    if (index < 0 || index >= static_cast<int>(nozzleBtns.size())) return;
    if (prevIndex >= 0 && prevIndex < static_cast<int>(nozzleBtns.size()))
        if (rw::GameObject* previous = nozzleBtns[static_cast<size_t>(prevIndex)].selectedBtn.Get())
            previous->SetActive(false);
    // Showing after hiding keeps a button that is clicked twice highlighted.
    if (rw::GameObject* chosen = nozzleBtns[static_cast<size_t>(index)].selectedBtn.Get()) chosen->SetActive(true);
    prevIndex = index;
}
