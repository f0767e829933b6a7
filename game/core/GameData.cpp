// The save record's defaults and stored form.
#include "game/core/GameData.h"

#include "game/core/ExtensionMethods.h"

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

ModesData* GameData::GetModeData(GameModes mode) {
    for (auto& m : m_Modes)
        if (m.ModeType == mode) return &m;
    return nullptr;
}

const ModesData* GameData::GetModeData(GameModes mode) const {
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
    j["ActiveMode"] = active ? active->ToJson() : nlohmann::ordered_json(nullptr);
    return j;
}

void GameData::ReadJson(const nlohmann::ordered_json& json) {
    using E = ExtensionMethods;
    if (auto v = E::ReadBool(json, "MusicOn")) MusicOn = *v;
    if (auto v = E::ReadBool(json, "SoundOn")) SoundOn = *v;
    if (auto v = E::ReadInt32(json, "TotalGameCoins")) TotalGameCoins = *v;
    if (auto v = E::ReadInt32(json, "TravelTickets")) TravelTickets = *v;
    if (auto v = E::ReadInt32(json, "AvailableSpins")) AvailableSpins = *v;
    if (auto v = E::ReadInt32(json, "SelectedMode")) SelectedMode = static_cast<GameModes>(*v);
    if (const auto* modes = E::ReadObjectArray(json, "m_Modes")) {
        std::vector<ModesData> read;
        read.reserve(modes->size());
        for (const auto& element : *modes) {
            // A stored entry starts from nothing, as the serializer's fresh object would.
            ModesData m(GameModes::Career, false, 0, 0);
            m.ReadJson(element);
            read.push_back(m);
        }
        m_Modes = std::move(read);
    }
}
