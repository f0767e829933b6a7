// Progress in one game mode, held in GameData::m_Modes.
//
// Contract: the seven fields are stored, in declaration order, followed by the
// derived read-only members ContainsTask, IsLastTask and IsLastLevel (written so
// readers of the text see them; ignored when reading). Counter values are not
// validated on reading (only their JSON type and
// the 32-bit range are).
#pragma once

#include <cstdint>

#include <nlohmann/json.hpp>

#include "game/core/GameModes.h"
#include "game/core/StoredJson.h"

class ModesData {
public:
    ModesData(GameModes mode, bool unlocked, int32_t maxLevels, int32_t maxTasks);

    GameModes ModeType = GameModes::Career;
    bool IsUnlocked = false;
    bool IsCompleted = false;
    int32_t MaxLevels = 0;
    int32_t MaxTasks = 0;
    // Levels finished so far; also the 0-based index of the level being played.
    int32_t LevelsCompleted = 0;
    // Tasks finished in the current level; also the 0-based index of the task played.
    int32_t TasksCompleted = 0;

    bool ContainsTask() const { return MaxTasks > 0; }
    bool IsLastTask() const { return TasksCompleted == MaxTasks; }
    bool IsLastLevel() const { return LevelsCompleted == MaxLevels; }
    // True when the level after the 0-based level `index` is open.
    bool NextLevelUnlocked(int32_t index) const { return LevelsCompleted >= index + 1; }

    nlohmann::ordered_json ToJson() const;
    // Overwrites every field whose member is present with the right type; the reader
    // hears of the members it refused.
    void ReadJson(const nlohmann::ordered_json& json);
    void ReadJson(const StoredJsonReader& in);

    bool operator==(const ModesData&) const = default;
};
