// ActivationType: the designer's colour for each status.
#include "game/washing/ActivationType.h"

// Maps each status to a fixed RGBA colour; a value outside the three cases leaves the switch and
// gets RemainsDirty's orange.
glm::vec4 ActivationType::StatusColor() const {
    switch (Status) {
        case WashableStatus::IsClean: return {0.0f, 1.0f, 0.0f, 1.0f};
        case WashableStatus::RemainsDirty: return {1.0f, 0.5f, 0.0f, 1.0f};
        case WashableStatus::NeedsToBeWashed: return {0.0f, 1.0f, 1.0f, 1.0f};
    }
    return {1.0f, 0.5f, 0.0f, 1.0f};
}
