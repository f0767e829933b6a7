// The save record's defaults and stored form.
#include "game/core/GameData.h"


// Builds the default save record and converts it to and from JSON. The active mode is not held as
// a pointer: SelectedMode names it, and ActiveMode searches m_Modes on each call. ToJson writes
// the members out, and ReadJson overwrites just those the reader delivers, so the constructor's
// defaults stand for the rest.
GameData::GameData()
    : m_Modes{
          ModesData(GameModes::Career, true, 3, 5),
          ModesData(GameModes::Challenge, true, 3, 0),
          ModesData(GameModes::Steam, false, 3, 5),
          ModesData(GameModes::Laser, false, 3, 5),
          ModesData(GameModes::Travel, false, 3, 5),
      } {}

ModesData* GameData::ActiveMode() { return GetModeData(SelectedMode); }

const ModesData* GameData::ActiveMode() const { return GetModeData(SelectedMode); }

// The pointer leads into m_Modes and dies when ReadJson replaces the list. With duplicate entries
// the first one wins; a mode not in the list gives null.
ModesData* GameData::GetModeData(GameModes mode) {
    for (auto& m : m_Modes)
        if (m.ModeType == mode) return &m;
    return nullptr;
}

const ModesData* GameData::GetModeData(GameModes mode) const {
    // The cast lets one search serve both overloads; the result is const again.
    return const_cast<GameData*>(this)->GetModeData(mode);
}

nlohmann::ordered_json GameData::ToJson() const {
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    j["MusicOn"] = MusicOn;
    j["SoundOn"] = SoundOn;
    j["TotalGameCoins"] = TotalGameCoins;
    j["TravelTickets"] = TravelTickets;
    j["AvailableSpins"] = AvailableSpins;
    j["SelectedMode"] = static_cast<int32_t>(SelectedMode);
    nlohmann::ordered_json modes = nlohmann::ordered_json::array();
    for (const auto& m : m_Modes) modes.push_back(m.ToJson());
    j["m_Modes"] = std::move(modes);
    const ModesData* active = ActiveMode();
    // A derived copy of the selected entry, or null when the list lacks that mode. ReadJson
    // ignores it and relies on SelectedMode.
    j["ActiveMode"] = active ? active->ToJson() : nlohmann::ordered_json(nullptr);
    return j;
}

void GameData::ReadJson(const nlohmann::ordered_json& json) { ReadJson(StoredJsonReader(json)); }

void GameData::ReadJson(const StoredJsonReader& in) {
    if (auto v = in.Bool("MusicOn")) MusicOn = *v;
    if (auto v = in.Bool("SoundOn")) SoundOn = *v;
    if (auto v = in.Int32("TotalGameCoins")) TotalGameCoins = *v;
    if (auto v = in.Int32("TravelTickets")) TravelTickets = *v;
    if (auto v = in.Int32("AvailableSpins")) AvailableSpins = *v;
    // A mode the game does not know would leave ActiveMode() null for every reader.
    if (auto v = in.Int32("SelectedMode", 0, kGameModesCount - 1)) SelectedMode = static_cast<GameModes>(*v);
    if (const auto* modes = in.ObjectArray("m_Modes")) {
        std::vector<ModesData> read;
        read.reserve(modes->size());
        for (std::size_t i = 0; i < modes->size(); ++i) {
            // A stored entry starts from nothing, as the serializer's fresh object would.
            ModesData m(GameModes::Career, false, 0, 0);
            m.ReadJson(in.Element("m_Modes", i));
            read.push_back(m);
        }
        // The stored list replaces the defaults whole, without merging by mode: a list of two
        // entries leaves two modes.
        m_Modes = std::move(read);
    }
}
