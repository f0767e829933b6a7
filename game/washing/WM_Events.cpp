// WM_Events holds only its two hooks; this unit keeps one .cpp per component.
#include "game/washing/WM_Events.h"
