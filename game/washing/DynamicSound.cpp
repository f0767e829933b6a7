// DynamicSound is a plain record; this unit keeps one .cpp per record.
#include "game/washing/DynamicSound.h"
