// Conversions and typed JSON member reads.
#include "game/core/ExtensionMethods.h"

#include <limits>

namespace {

const nlohmann::ordered_json* Member(const nlohmann::ordered_json& object, std::string_view member) {
    if (!object.is_object()) return nullptr;
    auto it = object.find(member);
    return it == object.end() ? nullptr : &*it;
}

} // namespace

float ExtensionMethods::ToPercentage(float value) { return value * 100.0f; }

float ExtensionMethods::ToRatio(float value) { return value / 100.0f; }

std::optional<int32_t> ExtensionMethods::ReadInt32(const nlohmann::ordered_json& object, std::string_view member) {
    const auto* v = Member(object, member);
    if (!v) return std::nullopt;
    if (v->is_number_unsigned()) {
        const auto u = v->get<uint64_t>();
        if (u > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) return std::nullopt;
        return static_cast<int32_t>(u);
    }
    if (v->is_number_integer()) {
        const auto i = v->get<int64_t>();
        if (i < std::numeric_limits<int32_t>::min() || i > std::numeric_limits<int32_t>::max())
            return std::nullopt;
        return static_cast<int32_t>(i);
    }
    return std::nullopt;
}

std::optional<bool> ExtensionMethods::ReadBool(const nlohmann::ordered_json& object, std::string_view member) {
    const auto* v = Member(object, member);
    if (!v || !v->is_boolean()) return std::nullopt;
    return v->get<bool>();
}

const nlohmann::ordered_json* ExtensionMethods::ReadObjectArray(const nlohmann::ordered_json& object,
                                                                std::string_view member) {
    const auto* v = Member(object, member);
    if (!v || !v->is_array()) return nullptr;
    for (const auto& element : *v)
        if (!element.is_object()) return nullptr;
    return v;
}
