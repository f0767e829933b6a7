// GunsData is a plain record; this unit keeps one .cpp per record.
#include "game/economy/GunsData.h"
