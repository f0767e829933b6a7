// ActivationType: one entry of a level's washable list — which object, and whether it
// is to be washed, stays dirty as scenery or is shown clean.
#pragma once

#include <glm/glm.hpp>

#include "engine/Object.h"
#include "game/core/WashableStatus.h"

class Paint3D_Activation;

struct ActivationType {
    rw::Ref<Paint3D_Activation> Washable;
    WashableStatus Status = WashableStatus::RemainsDirty;

    // IsClean green, RemainsDirty orange, NeedsToBeWashed cyan (the designer's view).
    glm::vec4 StatusColor() const;
};
