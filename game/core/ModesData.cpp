// ModesData's stored form.
#include "game/core/ModesData.h"

#include "game/core/ExtensionMethods.h"

ModesData::ModesData(GameModes mode, bool unlocked, int32_t maxLevels, int32_t maxTasks)
    : ModeType(mode), IsUnlocked(unlocked), MaxLevels(maxLevels), MaxTasks(maxTasks) {}

nlohmann::ordered_json ModesData::ToJson() const {
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    j["ModeType"] = static_cast<int32_t>(ModeType);
    j["IsUnlocked"] = IsUnlocked;
    j["IsCompleted"] = IsCompleted;
    j["MaxLevels"] = MaxLevels;
    j["MaxTasks"] = MaxTasks;
    j["LevelsCompleted"] = LevelsCompleted;
    j["TasksCompleted"] = TasksCompleted;
    j["ContainsTask"] = ContainsTask();
    j["IsLastTask"] = IsLastTask();
    j["IsLastLevel"] = IsLastLevel();
    return j;
}

void ModesData::ReadJson(const nlohmann::ordered_json& json) {
    using E = ExtensionMethods;
    if (auto v = E::ReadInt32(json, "ModeType")) ModeType = static_cast<GameModes>(*v);
    if (auto v = E::ReadBool(json, "IsUnlocked")) IsUnlocked = *v;
    if (auto v = E::ReadBool(json, "IsCompleted")) IsCompleted = *v;
    if (auto v = E::ReadInt32(json, "MaxLevels")) MaxLevels = *v;
    if (auto v = E::ReadInt32(json, "MaxTasks")) MaxTasks = *v;
    if (auto v = E::ReadInt32(json, "LevelsCompleted")) LevelsCompleted = *v;
    if (auto v = E::ReadInt32(json, "TasksCompleted")) TasksCompleted = *v;
}
