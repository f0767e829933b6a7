// A lit surface: base colour and texture, emission, and a dirt layer drawn through a
// mask. Renderers share a material; MeshRenderer::material() gives one its own copy.
//
// Usage:
//   auto mat = std::make_shared<rw::Material>("Van");
//   mat->SetColor("_Color", {0.9f, 0.9f, 0.95f, 1});
//   mat->SetTexture("_MainTex", paint);
//   mat->SetTextureOffset("_MainTex", {0.5f, 0});
//   mat->SetTexture("_DecalMask", dirtMask);        // alpha 1 = dirty, 0 = clean
//   mat->EnableKeyword("DECAL");
//   mat->SetColor("_EmissionColor", {0, 0.4f, 1, 1});
//   mat->EnableKeyword("EMISSION");
//
// Properties the lit shader reads (any other name is stored and read back, unused):
//   "_Color"              base colour (default white), multiplies "_MainTex"
//   "_MainTex"            base texture (default white), with offset and scale
//   "_EmissionColor"      added light under "EMISSION" (default black)
//   "_DecalMask"          the dirt mask: its ALPHA is the amount of dirt, 1 = fully
//                         dirty, 0 = clean. Sampled with the mesh UVs, no offset/scale.
//   "_DecalTex"           dirt texture (default white), with its own offset and scale
//   "_DecalColor"         dirt colour (default a muddy brown), multiplies "_DecalTex"
//   "_DecalEmissionColor" glow added where the mask is dirty under "DECAL_EMISSION"
//   "_Glossiness"         0..1 (default 0.2): size and strength of the highlight;
//                         dirt is matte.
//   "_Specular"           0..1 (default 1): strength of the highlight on its own
//                         (rubber low, chrome and glass high).
//   "_Reflectivity"       0..1 (default 0): share of the sky reflected at grazing
//                         angles (glass, chrome, water); wet patches add their own.
//   "_WetMask"            wetness of a freshly washed surface: its RED is 1 just
//                         washed .. 0 dry. Sampled with the mesh UVs like
//                         "_DecalMask"; wet reads darker and glossier. Unset = dry.
// Keywords: "EMISSION", "DECAL" (dirt blended over the base by mask alpha x dirt
// alpha), "DECAL_EMISSION" (the dirt's glow, also without "DECAL"). DECAL without a
// mask counts as clean. Keyword names are case-sensitive.
//
// Contract: a value type; copying copies every property, texture reference and
// keyword (textures are shared, not duplicated). Main thread.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/Texture2D.h"

namespace rw {

class Material {
public:
    // Keyword bits as the renderer sees them.
    enum Keyword : uint32_t { KeywordEmission = 1, KeywordDecal = 2, KeywordDecalEmission = 4 };

    explicit Material(std::string name = "Lit");

    const std::string& name() const { return m_name; }
    void SetName(std::string name) { m_name = std::move(name); }

    glm::vec4 color() const { return GetColor("_Color"); }
    void SetColor(const glm::vec4& c) { SetColor("_Color", c); }
    void SetColor(std::string_view property, const glm::vec4& c);
    // Unset colours read as their default (see above), other unknown names as black.
    glm::vec4 GetColor(std::string_view property) const;

    void SetFloat(std::string_view property, float value);
    float GetFloat(std::string_view property) const;

    std::shared_ptr<Texture2D> mainTexture() const { return GetTexture("_MainTex"); }
    void SetMainTexture(std::shared_ptr<Texture2D> t) { SetTexture("_MainTex", std::move(t)); }
    void SetTexture(std::string_view property, std::shared_ptr<Texture2D> texture);
    std::shared_ptr<Texture2D> GetTexture(std::string_view property) const;

    glm::vec2 mainTextureOffset() const { return GetTextureOffset("_MainTex"); }
    void SetMainTextureOffset(const glm::vec2& o) { SetTextureOffset("_MainTex", o); }
    glm::vec2 mainTextureScale() const { return GetTextureScale("_MainTex"); }
    void SetMainTextureScale(const glm::vec2& s) { SetTextureScale("_MainTex", s); }
    void SetTextureOffset(std::string_view property, const glm::vec2& offset);
    glm::vec2 GetTextureOffset(std::string_view property) const;  // default (0, 0)
    void SetTextureScale(std::string_view property, const glm::vec2& scale);
    glm::vec2 GetTextureScale(std::string_view property) const;   // default (1, 1)

    bool HasProperty(std::string_view property) const;

    void EnableKeyword(std::string_view keyword);
    void DisableKeyword(std::string_view keyword);
    bool IsKeywordEnabled(std::string_view keyword) const;
    std::vector<std::string> shaderKeywords() const;
    // Bits of the keywords the lit shader knows (Keyword enum).
    uint32_t keywordMask() const { return m_keywordMask; }
    // Bit of a known keyword name, 0 for others.
    static uint32_t KeywordBit(std::string_view keyword);

private:
    struct TexSlot {
        std::shared_ptr<Texture2D> texture;
        glm::vec2 offset{0.0f};
        glm::vec2 scale{1.0f};
    };
    std::string m_name;
    std::map<std::string, glm::vec4, std::less<>> m_colors;
    std::map<std::string, float, std::less<>> m_floats;
    std::map<std::string, TexSlot, std::less<>> m_textures;
    std::vector<std::string> m_keywords;
    uint32_t m_keywordMask = 0;
};

} // namespace rw
