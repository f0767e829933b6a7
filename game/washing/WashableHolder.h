// WashableHolder: a marker that washable scene objects may carry; no fields, no behaviour.
#pragma once

#include "engine/Behaviour.h"

class WashableHolder : public rw::Behaviour {};
