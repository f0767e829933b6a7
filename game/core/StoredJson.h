// Reading the game's stored records (the save record, the gun inventory) from JSON
// that may have been damaged or edited: typed member reads that say which members
// they refused, a nesting check on parsed values, and keeping a damaged text aside.
//
// Usage:
//   std::vector<std::string> refused;
//   StoredJsonReader in(json, &refused);
//   if (auto v = in.Int32("TotalGameCoins")) TotalGameCoins = *v;
//   if (const auto* modes = in.ObjectArray("m_Modes"))
//       for (std::size_t i = 0; i < modes->size(); ++i) m.ReadJson(in.Element("m_Modes", i));
//   if (!refused.empty()) ... // "TotalGameCoins", "m_Modes[2].MaxLevels", ...
//
// Contract:
// - A member that is absent gives nullopt and is not refused (older records lack
//   members). A member that is present with the wrong JSON type, or outside the
//   range the caller allows, gives nullopt and its path is added to the refused list.
// - Integers: a JSON integer or an integral float (12.0) within [min, max]. A string,
//   bool, null, array, object, a fraction (12.5) or anything out of range (1e20,
//   2147483648) is refused. Bools: only true/false.
// - ObjectArray(): the member when it is an array whose every element is an object;
//   otherwise refused and null. Array(): any array (elements checked by the caller).
// - KeepDamagedText() stores `text` under key + "_Damaged" (or "_Damaged_2", "_3", ...
//   when that key already keeps a different text) and returns the key used; a text
//   already kept is not kept twice. A text that is not UTF-8 (the store takes only
//   UTF-8) is kept with its invalid bytes replaced by U+FFFD.
// - TextForLog(): the text itself when it is UTF-8, else with invalid bytes replaced.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

class StoredJsonReader {
public:
    // `refused` (may be null) collects the paths of refused members; `path` is the
    // prefix of this object's members in those paths ("" at the top, "m_Modes[1]." below).
    explicit StoredJsonReader(const nlohmann::ordered_json& object, std::vector<std::string>* refused = nullptr,
                              std::string path = {});

    const nlohmann::ordered_json& Object() const { return m_object; }

    std::optional<int32_t> Int32(std::string_view member, int32_t min = std::numeric_limits<int32_t>::min(),
                                 int32_t max = std::numeric_limits<int32_t>::max()) const;
    std::optional<bool> Bool(std::string_view member) const;
    const nlohmann::ordered_json* ObjectArray(std::string_view member) const;
    const nlohmann::ordered_json* Array(std::string_view member) const;
    // A reader for element `index` of the array member `arrayMember` (which the caller
    // has checked); its members report as "arrayMember[index].name".
    StoredJsonReader Element(std::string_view arrayMember, std::size_t index) const;

    // Records a refusal the caller decided on (an element of the wrong type, say).
    void Refuse(std::string_view memberPath) const;
    std::string PathOf(std::string_view member) const { return m_path + std::string(member); }

private:
    const nlohmann::ordered_json* Member(std::string_view member) const;

    const nlohmann::ordered_json& m_object;
    std::vector<std::string>* m_refused;
    std::string m_path;
};

// True when no array or object in `value` nests deeper than `maxDepth` levels (a
// scalar is depth 0, [] is 1). Walks without recursion.
bool JsonNestingWithin(const nlohmann::ordered_json& value, int maxDepth);

// "a, b, c" for a log line; at most `limit` names, then "and N more".
std::string JoinMemberPaths(const std::vector<std::string>& paths, std::size_t limit = 8);

std::string KeepDamagedText(const std::string& key, const std::string& text);

std::string TextForLog(const std::string& text);
