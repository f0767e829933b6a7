// Material properties and keywords.
#include "engine/Material.h"

#include <algorithm>

namespace rw {

namespace {
// Fallback for GetColor when a property was never set. Names not listed here, "_EmissionColor"
// among them, read as black with alpha 0, not opaque black.
glm::vec4 DefaultColor(std::string_view property) {
    if (property == "_Color") return {1, 1, 1, 1};
    if (property == "_DecalColor") return {0.36f, 0.27f, 0.17f, 1.0f};
    return {0, 0, 0, 0};
}
// Fallback for GetFloat, so an unset float is never an error. "_Reflectivity" needs no line of its
// own because its default is the final 0.
float DefaultFloat(std::string_view property) {
    if (property == "_Glossiness") return 0.2f;
    if (property == "_Specular") return 1.0f;
    return 0.0f;
}
} // namespace

Material::Material(std::string name) : m_name(std::move(name)) {}

void Material::SetColor(std::string_view property, const glm::vec4& c) {
    // The maps compare with std::less<>, so a string_view is looked up directly. A std::string key
    // is built only when the property is first inserted.
    auto it = m_colors.find(property);
    if (it != m_colors.end())
        it->second = c;
    else
        m_colors.emplace(std::string(property), c);
}

glm::vec4 Material::GetColor(std::string_view property) const {
    // Reading never inserts the default, so a mere query can't change what HasProperty answers for
    // an unlisted name.
    auto it = m_colors.find(property);
    return it != m_colors.end() ? it->second : DefaultColor(property);
}

void Material::SetFloat(std::string_view property, float value) {
    auto it = m_floats.find(property);
    if (it != m_floats.end())
        it->second = value;
    else
        m_floats.emplace(std::string(property), value);
}

float Material::GetFloat(std::string_view property) const {
    auto it = m_floats.find(property);
    return it != m_floats.end() ? it->second : DefaultFloat(property);
}

void Material::SetTexture(std::string_view property, std::shared_ptr<Texture2D> texture) {
    auto it = m_textures.find(property);
    // Texture, offset and scale share one slot, and whichever setter runs first creates it. The
    // other two keep the slot's initial values: no texture, offset (0, 0), scale (1, 1).
    if (it == m_textures.end()) it = m_textures.emplace(std::string(property), TexSlot{}).first;
    it->second.texture = std::move(texture);
}

std::shared_ptr<Texture2D> Material::GetTexture(std::string_view property) const {
    auto it = m_textures.find(property);
    // Null has two causes: the property has no slot, or its slot was made by an offset or scale
    // setter, or by setting a null texture.
    return it != m_textures.end() ? it->second.texture : nullptr;
}

void Material::SetTextureOffset(std::string_view property, const glm::vec2& offset) {
    auto it = m_textures.find(property);
    if (it == m_textures.end()) it = m_textures.emplace(std::string(property), TexSlot{}).first;
    it->second.offset = offset;
}

glm::vec2 Material::GetTextureOffset(std::string_view property) const {
    auto it = m_textures.find(property);
    return it != m_textures.end() ? it->second.offset : glm::vec2(0.0f);
}

void Material::SetTextureScale(std::string_view property, const glm::vec2& scale) {
    auto it = m_textures.find(property);
    if (it == m_textures.end()) it = m_textures.emplace(std::string(property), TexSlot{}).first;
    it->second.scale = scale;
}

glm::vec2 Material::GetTextureScale(std::string_view property) const {
    auto it = m_textures.find(property);
    return it != m_textures.end() ? it->second.scale : glm::vec2(1.0f);
}

// The listed names count as present even if never set. Any other name counts once one of the three
// setters has stored it; a stored null texture is enough.
bool Material::HasProperty(std::string_view property) const {
    static constexpr std::string_view known[] = {"_Color",     "_MainTex",   "_EmissionColor",     "_DecalMask",
                                                 "_DecalTex",  "_DecalColor", "_DecalEmissionColor", "_Glossiness",
                                                 "_Specular",  "_Reflectivity", "_WetMask"};
    if (std::find(std::begin(known), std::end(known), property) != std::end(known)) return true;
    return m_colors.count(property) || m_floats.count(property) || m_textures.count(property);
}

uint32_t Material::KeywordBit(std::string_view keyword) {
    if (keyword == "EMISSION") return KeywordEmission;
    if (keyword == "DECAL") return KeywordDecal;
    if (keyword == "DECAL_EMISSION") return KeywordDecalEmission;
    return 0;
}

void Material::EnableKeyword(std::string_view keyword) {
    // Keeps each name at most once in the list, which lets DisableKeyword erase a single entry.
    if (IsKeywordEnabled(keyword)) return;
    m_keywords.emplace_back(keyword);
    // List and mask must change together. "EMISSION" then "DECAL" gives 1 | 2 = 3; an unknown
    // keyword adds 0, so it lives only in the list.
    m_keywordMask |= KeywordBit(keyword);
}

void Material::DisableKeyword(std::string_view keyword) {
    auto it = std::find(m_keywords.begin(), m_keywords.end(), keyword);
    if (it == m_keywords.end()) return;
    m_keywords.erase(it);
    // Clears just this bit: mask 3 without "EMISSION" is 3 & ~1 = 2. For an unknown name, ~0
    // leaves the mask as it was.
    m_keywordMask &= ~KeywordBit(keyword);
}

bool Material::IsKeywordEnabled(std::string_view keyword) const {
    return std::find(m_keywords.begin(), m_keywords.end(), keyword) != m_keywords.end();
}

// Returns a copy in the order of enabling, so callers can toggle keywords while looping over it.
std::vector<std::string> Material::shaderKeywords() const { return m_keywords; }

} // namespace rw
