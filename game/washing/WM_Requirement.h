// WM_Requirement: a marker a gun object may carry. It has no fields and no
// behaviour; finding it on a gun is all it is for.
#pragma once

#include "engine/Behaviour.h"

class WM_Requirement : public rw::Behaviour {};
