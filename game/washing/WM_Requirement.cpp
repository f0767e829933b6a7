// WM_Requirement is a marker only; this unit keeps one .cpp per component.
#include "game/washing/WM_Requirement.h"
