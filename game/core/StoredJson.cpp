// Typed reads of stored records, the nesting check and the damaged-text keeper.
#include "game/core/StoredJson.h"

#include <cmath>
#include <utility>

#include "engine/PlayerPrefs.h"
#include "engine/UntrustedInput.h"

// Turns damaged or hand-edited JSON into typed values without throwing on a wrong type. The typed
// reads go through Member, which separates an absent member (no value, no complaint) from a
// present one, and an unusable present one has its path added to the caller's list by Refuse.
// Element makes a nested reader that shares this list and extends the path prefix, so a fault deep
// in a record reports its full location. The readers hold references, so the parsed JSON and the
// list must outlive them. The free functions bound nesting, format the refused paths and set
// damaged text aside.
StoredJsonReader::StoredJsonReader(const nlohmann::ordered_json& object, std::vector<std::string>* refused,
                                   std::string path)
    : m_object(object), m_refused(refused), m_path(std::move(path)) {}

const nlohmann::ordered_json* StoredJsonReader::Member(std::string_view member) const {
    if (!m_object.is_object()) return nullptr;
    auto it = m_object.find(member);
    return it == m_object.end() ? nullptr : &*it;
}

void StoredJsonReader::Refuse(std::string_view memberPath) const {
    if (m_refused) m_refused->emplace_back(memberPath);
}

std::optional<int32_t> StoredJsonReader::Int32(std::string_view member, int32_t min, int32_t max) const {
    const auto* v = Member(member);
    if (!v) return std::nullopt;
    std::optional<int64_t> whole;
    // Unsigned is tested first because the library's is_number_integer is also true for unsigned
    // values.
    if (v->is_number_unsigned()) {
        const auto u = v->get<uint64_t>();
        // A value above the int64 maximum would turn negative in the cast, so it stays unset and
        // is refused below.
        if (u <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) whole = static_cast<int64_t>(u);
    } else if (v->is_number_integer()) {
        whole = v->get<int64_t>();
    } else if (v->is_number_float()) {
        // Some writers store every number as a float: 12.0 is still 12.
        const double d = v->get<double>();
        // The range is checked on the double before the cast, since converting an out-of-range
        // double to an integer is undefined. With the default limits 12.0 becomes 12, while 12.5
        // and 1e20 stay unset.
        if (std::isfinite(d) && d == std::trunc(d) && d >= static_cast<double>(min) && d <= static_cast<double>(max))
            whole = static_cast<int64_t>(d);
    }
    if (!whole || *whole < min || *whole > max) {
        Refuse(PathOf(member));
        return std::nullopt;
    }
    return static_cast<int32_t>(*whole);
}

std::optional<bool> StoredJsonReader::Bool(std::string_view member) const {
    const auto* v = Member(member);
    if (!v) return std::nullopt;
    if (!v->is_boolean()) {
        Refuse(PathOf(member));
        return std::nullopt;
    }
    return v->get<bool>();
}

const nlohmann::ordered_json* StoredJsonReader::Array(std::string_view member) const {
    const auto* v = Member(member);
    if (!v) return nullptr;
    if (!v->is_array()) {
        Refuse(PathOf(member));
        return nullptr;
    }
    return v;
}

const nlohmann::ordered_json* StoredJsonReader::ObjectArray(std::string_view member) const {
    const auto* v = Member(member);
    if (!v) return nullptr;
    bool ok = v->is_array();
    if (ok)
        for (const auto& element : *v)
            if (!element.is_object()) ok = false;
    if (!ok) {
        Refuse(PathOf(member));
        return nullptr;
    }
    return v;
}

StoredJsonReader StoredJsonReader::Element(std::string_view arrayMember, std::size_t index) const {
    const auto* array = Member(arrayMember);
    static const nlohmann::ordered_json kNothing;
    const nlohmann::ordered_json& element =
        array && array->is_array() && index < array->size() ? (*array)[index] : kNothing;
    return StoredJsonReader(element, m_refused, PathOf(arrayMember) + "[" + std::to_string(index) + "].");
}

bool JsonNestingWithin(const nlohmann::ordered_json& value, int maxDepth) {
    // (container, depth) pairs still to look into; the stack is the only memory used.
    std::vector<std::pair<const nlohmann::ordered_json*, int>> pending;
    pending.emplace_back(&value, 0);
    while (!pending.empty()) {
        // The pair is copied out, as a reference into the vector would dangle after pop_back.
        const auto [node, depth] = pending.back();
        pending.pop_back();
        if (!node->is_structured()) continue;
        // The depth counts the containers around this one. With maxDepth 1, [[1]] passes for the
        // outer array at depth 0 and fails for the inner one at depth 1.
        if (depth + 1 > maxDepth) return false;
        for (const auto& child : *node)
            if (child.is_structured()) pending.emplace_back(&child, depth + 1);
    }
    return true;
}

std::string JoinMemberPaths(const std::vector<std::string>& paths, std::size_t limit) {
    std::string out;
    for (std::size_t i = 0; i < paths.size() && i < limit; ++i) {
        if (i) out += ", ";
        out += paths[i];
    }
    // With ten paths and a limit of 8, this adds " and 2 more".
    if (paths.size() > limit) out += " and " + std::to_string(paths.size() - limit) + " more";
    return out;
}

std::string TextForLog(const std::string& text) {
    return rw::untrusted::IsUtf8(text) ? text : rw::untrusted::ToValidUtf8(text);
}

// A damaged record is never thrown away: it goes to the first "_Damaged" key that is
// free (or already holds this very text), so repeated failures keep every copy.
std::string KeepDamagedText(const std::string& key, const std::string& text) {
    const std::string kept = TextForLog(text);
    const std::string base = key + "_Damaged";
    for (int n = 1;; ++n) {
        const std::string candidate = n == 1 ? base : base + "_" + std::to_string(n);
        if (!rw::PlayerPrefs::HasKey(candidate)) {
            rw::PlayerPrefs::SetString(candidate, kept);
            return candidate;
        }
        // The comparison uses the cleaned text, since that is what was stored; comparing the raw
        // bytes would add a new copy at each load of the same invalid text.
        if (rw::PlayerPrefs::GetString(candidate) == kept) return candidate;
    }
}
