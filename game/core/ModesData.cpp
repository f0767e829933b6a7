// ModesData's stored form.
#include "game/core/ModesData.h"


ModesData::ModesData(GameModes mode, bool unlocked, int32_t maxLevels, int32_t maxTasks)
    : ModeType(mode), IsUnlocked(unlocked), MaxLevels(maxLevels), MaxTasks(maxTasks) {}

// An ordered_json object keeps insertion order, so the order of these assignments is the order of
// the stored members; moving a line changes the saved text.
nlohmann::ordered_json ModesData::ToJson() const {
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    j["ModeType"] = static_cast<int32_t>(ModeType);
    j["IsUnlocked"] = IsUnlocked;
    j["IsCompleted"] = IsCompleted;
    j["MaxLevels"] = MaxLevels;
    j["MaxTasks"] = MaxTasks;
    j["LevelsCompleted"] = LevelsCompleted;
    j["TasksCompleted"] = TasksCompleted;
    // Computed from the counters at the moment of writing: with MaxLevels 10 and LevelsCompleted
    // 10, IsLastLevel goes out as true.
    j["ContainsTask"] = ContainsTask();
    j["IsLastTask"] = IsLastTask();
    j["IsLastLevel"] = IsLastLevel();
    return j;
}

void ModesData::ReadJson(const nlohmann::ordered_json& json) { ReadJson(StoredJsonReader(json)); }

// Each field is assigned only when the reader yields a value, so a refused member leaves whatever
// the object held before the call.
void ModesData::ReadJson(const StoredJsonReader& in) {
    if (auto v = in.Int32("ModeType")) ModeType = static_cast<GameModes>(*v);
    if (auto v = in.Bool("IsUnlocked")) IsUnlocked = *v;
    if (auto v = in.Bool("IsCompleted")) IsCompleted = *v;
    if (auto v = in.Int32("MaxLevels")) MaxLevels = *v;
    if (auto v = in.Int32("MaxTasks")) MaxTasks = *v;
    if (auto v = in.Int32("LevelsCompleted")) LevelsCompleted = *v;
    if (auto v = in.Int32("TasksCompleted")) TasksCompleted = *v;
}
