// WetMap: where an object was just washed, at a quarter of its dirt mask's resolution.
// The lit shader reads it as "_WetMask" (red 1 = just washed .. 0 dry) and draws those
// patches darker and glossier; they dry in kDrySeconds.
//
// Usage:
//   rw::paint::WetMap wet(1024, 1024);                  // a 256 x 256 wetness texture
//   material->SetTexture("_WetMask", wet.texture());
//   wet.Wet(map, localToWorld, stroke);                 // texels under the stroke: 1
//   wet.Dry(1.0f / 15);                                  // every tick while wet()
//   wet.Upload();                                        // only what changed goes up
//
// Contract:
// - Size: the mask's size / 4 on each side, at most 256, at least 1. Wet texel (i, j)
//   stands for the mask texels whose x * width / maskWidth == i (same for y).
// - Wet sets to 1 every wet texel with at least one covered mask texel at even (x, y)
//   whose surface point lies inside the stroke's sphere (the brush's own test, any
//   scale), whether or not it had dirt left: a quarter of the texels, which is all a
//   quarter-resolution map can show. The dirt mask is never read or written.
// - Dry lowers every wet texel by seconds / kDrySeconds (carrying fractions between
//   calls), so a texel wetted once is 0 after kDrySeconds of calls. wet() is false once
//   every texel is 0; only the region that was wet is visited.
// - Upload writes the changed texels' red channel (green and blue 0, alpha 255) and
//   marks only their rectangle for the renderer (no mip maps). Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/Texture2D.h"
#include "kits/paint/SphereBrush.h"
#include "kits/paint/SurfaceMap.h"

namespace rw::paint {

class WetMap {
public:
    static constexpr float kDrySeconds = 4.0f;
    static constexpr int kMaxSize = 256;

    WetMap(int maskWidth, int maskHeight, std::string name = "Wet");

    int width() const { return m_width; }
    int height() const { return m_height; }
    const std::shared_ptr<Texture2D>& texture() const { return m_texture; }

    void Wet(const SurfaceMap& map, const glm::mat4& localToWorld, const SphereStroke& stroke);
    void Dry(float seconds);
    void Upload();

    bool wet() const { return !m_wetRect.Empty(); }
    // Wetness 0..255 of a wet texel.
    uint8_t At(int x, int y) const { return m_values[static_cast<size_t>(y) * m_width + x]; }
    // The wet texels' bounds (empty when dry).
    const PixelRect& wetRect() const { return m_wetRect; }

private:
    void Touch(const PixelRect& rect);

    int m_maskWidth, m_maskHeight;
    int m_width, m_height;
    std::vector<uint8_t> m_values;
    std::shared_ptr<Texture2D> m_texture;
    PixelRect m_wetRect;      // texels that may be above 0
    PixelRect m_pending;      // texels changed since the last upload
    float m_carry = 0.0f;     // drying not yet taken off (in 1/255 steps)
};

} // namespace rw::paint
