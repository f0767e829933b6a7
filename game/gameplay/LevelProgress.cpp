// LevelProgress: the selected mode's progress, put right before gameplay uses it.
#include "game/gameplay/LevelProgress.h"

#include <string>

#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "game/core/GameData.h"
#include "game/core/StoredJson.h"

namespace {

// The stored text is what a repair would overwrite at the next save: keep it first.
std::string KeepStoredText() {
    const std::string key = DataBase<GameData>::Data_Key();
    // With nothing stored there is nothing to keep; the empty result makes Report leave out the
    // note about the kept record.
    if (!rw::PlayerPrefs::HasKey(key)) return {};
    return KeepDamagedText(key, rw::PlayerPrefs::GetString(key));
}

void Report(const std::string& what, const std::string& instead) {
    const std::string kept = KeepStoredText();
    std::string line = "LevelProgress: the saved progress " + what + "; playing " + instead;
    if (!kept.empty()) line += "; the stored record is kept under \"" + kept + "\"";
    rw::Log::Error(line);
}

// The counters are zero-based and the text is one-based: LevelsCompleted 4 and TasksCompleted 0
// read "level 5, task 1".
std::string Counters(const ModesData& m) {
    return "level " + std::to_string(m.LevelsCompleted + 1) + ", task " + std::to_string(m.TasksCompleted + 1);
}

} // namespace

// Returns the live record, so a caller's changes reach the next save. Repairs stay in memory,
// which is why a second call finds the counters in range and reports nothing.
ModesData* LevelProgress::ActiveMode() {
    GameData& data = DataBase<GameData>::Instance();
    ModesData* mode = data.ActiveMode();
    const std::string name = ToString(data.SelectedMode);
    if (!mode) {
        // A fresh GameData supplies the built-in mode table.
        const GameData defaults;
        const ModesData* builtIn = defaults.GetModeData(data.SelectedMode);
        if (!builtIn) {
            rw::Log::Error("LevelProgress: the selected mode " + std::to_string(static_cast<int>(data.SelectedMode)) +
                           " has no progress at all; nothing can be played in it; select a mode from the menu");
            return nullptr;
        }
        Report("has no entry for the mode " + name, "its first level with the built-in progress");
        data.m_Modes.push_back(*builtIn);
        // Points at the copy in the list; builtIn belongs to the local defaults and dies on
        // return.
        return &data.m_Modes.back();
    }

    // Kept to detect a repair and to report the damaged numbers rather than the corrected ones.
    const ModesData before = *mode;
    // The maxima are repaired before the counters, because the limits below are derived from them.
    if (mode->MaxLevels < 1 || mode->MaxTasks < 0) {
        const GameData defaults;
        if (const ModesData* builtIn = defaults.GetModeData(mode->ModeType)) {
            if (mode->MaxLevels < 1) mode->MaxLevels = builtIn->MaxLevels;
            if (mode->MaxTasks < 0) mode->MaxTasks = builtIn->MaxTasks;
        }
        // Last resort when the built-in table has no usable value: one level without tasks, which
        // leaves index 0 valid.
        if (mode->MaxLevels < 1) mode->MaxLevels = 1;
        if (mode->MaxTasks < 0) mode->MaxTasks = 0;
    }
    // With MaxLevels 5 and MaxTasks 3 the last indexes are 4 and 2, so a saved level 7 and task -1
    // become 4 and 0. In a mode without tasks lastTask is 0, which forces TasksCompleted to 0.
    const int32_t lastLevel = mode->MaxLevels - 1;
    const int32_t lastTask = mode->MaxTasks > 0 ? mode->MaxTasks - 1 : 0;
    if (mode->LevelsCompleted < 0) mode->LevelsCompleted = 0;
    if (mode->LevelsCompleted > lastLevel) mode->LevelsCompleted = lastLevel;
    if (mode->TasksCompleted < 0) mode->TasksCompleted = 0;
    if (mode->TasksCompleted > lastTask) mode->TasksCompleted = lastTask;
    if (!(*mode == before)) {
        Report("of " + name + " is out of range (LevelsCompleted " + std::to_string(before.LevelsCompleted) + " of " +
                   std::to_string(before.MaxLevels) + ", TasksCompleted " + std::to_string(before.TasksCompleted) +
                   " of " + std::to_string(before.MaxTasks) + ")",
               "the nearest valid one, " + Counters(*mode));
    }
    return mode;
}
