// Level14Handler: a numbered level script; completing its objective opens the
// level-complete screen 1.5 s later. The fifteen numbered handlers behave alike.
#pragma once

#include "game/gameplay/LevelBase.h"

class Level14Handler : public LevelBase {
public:
    void OnSceneLoad() override;
};
