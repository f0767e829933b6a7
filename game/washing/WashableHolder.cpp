// WashableHolder: a marker only (see the header).
#include "game/washing/WashableHolder.h"
