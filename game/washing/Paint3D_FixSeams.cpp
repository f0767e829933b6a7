// Paint3D_FixSeams: a marker only (see the header).
#include "game/washing/Paint3D_FixSeams.h"
