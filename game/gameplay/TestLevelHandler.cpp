// TestLevelHandler: the base level steps only; completion shows nothing.
#include "game/gameplay/TestLevelHandler.h"
