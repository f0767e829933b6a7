// RGBChannels: a plain record (see the header).
#include "game/washing/RGBChannels.h"
