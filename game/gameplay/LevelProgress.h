// LevelProgress: the gameplay scenes' one way to the selected mode's saved progress.
// A save record can arrive damaged or edited (a mode table without the selected mode,
// counters past their maxima or below 0); gameplay must then still play a real level
// and advance from there, so the record is put right here before anyone indexes with it.
//
// Usage:
//   if (ModesData* mode = LevelProgress::ActiveMode()) index = mode->TasksCompleted;
//
// Contract:
// - ActiveMode(): GameData's ActiveMode() with its counters in range: 0 <=
//   LevelsCompleted < MaxLevels, and 0 <= TasksCompleted < MaxTasks in a mode with
//   tasks (0 in one without). Maxima that make no level possible (MaxLevels < 1,
//   MaxTasks < 0) take the mode's built-in values. A missing mode entry is added from
//   the built-in table. Each repair changes the record in memory only (the next save
//   writes it), keeps the stored text aside first (KeepDamagedText, so the save cannot
//   lose it) and logs one error saying what was wrong and what is played instead; a
//   record already right logs nothing. Null only when the selected mode has no
//   built-in entry either.
// - Main thread only.
#pragma once

#include "game/core/ModesData.h"

class LevelProgress {
public:
    LevelProgress() = delete;
    static ModesData* ActiveMode();
};
