// CanvasGroup: fades and gates a whole subtree of the user interface at once.
//
// Usage:
//   auto* group = panel->AddComponent<rw::CanvasGroup>();
//   group->alpha = 0.5f;              // everything below draws at half opacity
//   group->interactable = false;      // its buttons and sliders ignore presses
//   group->blocksRaycasts = false;    // presses go through to what lies beneath
//
// Contract: an active, enabled group affects graphics and widgets on its object and
// below. Alphas multiply; interactable and blocksRaycasts hold only when every group
// above allows them. ignoreParentGroups makes a group start afresh (groups above it
// no longer count). A widget below a non-interactable group still blocks presses
// (it is hit, it just does not react); a graphic below a group that does not block
// raycasts is never hit.
#pragma once

#include "engine/Behaviour.h"

namespace rw {

class GameObject;

class CanvasGroup final : public Behaviour {
public:
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;

    struct State {
        float alpha = 1.0f;
        bool interactable = true;
        bool blocksRaycasts = true;
    };
    // Folds this group into the state inherited from above.
    void Apply(State& inherited) const;
    // The combined state of the enabled groups on `object` and its ancestors.
    static State Evaluate(const GameObject* object);
};

} // namespace rw
