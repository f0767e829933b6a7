// GameData: the save record — settings, currencies, the selected mode and the
// progress of every mode. One instance per run: DataBase<GameData>::Instance().
//
// Usage:
//   GameData& data = DataBase<GameData>::Instance();
//   data.SelectedMode = GameModes::Challenge;
//   ModesData* mode = data.ActiveMode();               // may be null
//   DataBase<GameData>::Save();
//
// Contract:
// - Stored as one compact JSON object under "GameData_PrefsKey": the seven fields in
//   declaration order, then "ActiveMode" (a copy of the active mode or null). Reading
//   starts from the defaults; a member that is absent, of the wrong type or out of
//   range (SelectedMode must name a GameModes value) keeps its default and, unless
//   absent, is reported to the reader; an integral float (12.0) is that integer.
//   A stored m_Modes replaces the default table whole (any length), unless it is not
//   an array of objects, in which case the default table stays.
// - The default table holds one entry per mode in GameModes order (entry i has
//   ModeType i); readers that index m_Modes by mode number rely on it.
// - ActiveMode() and GetModeData() return pointers into m_Modes, or null when the
//   mode is missing; they are invalidated when m_Modes is replaced or resized (and
//   when the record itself is replaced).
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/core/DataBase.h"
#include "game/core/GameModes.h"
#include "game/core/ModesData.h"

class GameData : public DataBase<GameData> {
public:
    GameData();

    static constexpr std::string_view TypeName() { return "GameData"; }

    bool MusicOn = true;
    bool SoundOn = true;
    int32_t TotalGameCoins = 1250;
    int32_t TravelTickets = 0;
    int32_t AvailableSpins = 3;
    GameModes SelectedMode = GameModes::Career;
    std::vector<ModesData> m_Modes;

    // The first entry of m_Modes whose ModeType is SelectedMode, or null.
    ModesData* ActiveMode();
    const ModesData* ActiveMode() const;
    // The first entry of m_Modes whose ModeType is `mode`, or null.
    ModesData* GetModeData(GameModes mode);
    const ModesData* GetModeData(GameModes mode) const;

    nlohmann::ordered_json ToJson() const;
    void ReadJson(const nlohmann::ordered_json& json);
    void ReadJson(const StoredJsonReader& in);
};
