// Paint3D_FixSeams: a marker that washable scene objects may carry; no fields, no
// behaviour (the painting kit already paints across seams in world space).
#pragma once

#include "engine/Behaviour.h"

class Paint3D_FixSeams : public rw::Behaviour {};
