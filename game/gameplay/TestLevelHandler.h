// TestLevelHandler: a level script that only builds its objective; completing it sets
// the interface's LevelCompleted flag and shows nothing (for trying levels out).
#pragma once

#include "game/gameplay/LevelBase.h"

class TestLevelHandler : public LevelBase {};
