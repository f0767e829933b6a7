// PaintableTexture: one paintable mask of an object — by default its dirt, bound to the
// material as the "DECAL" mask — with the surface map brushes paint through and the
// render target read-backs read.
//
// Usage:
//   auto* dirt = van->AddComponent<rw::paint::PaintableTexture>();   // after the renderer
//   dirt->width = dirt->height = 1024;
//   dirt->grime.seed = 42;                       // or dirt->startingMask = someTexture
//   dirt->SetFormat(rw::RenderTextureFormat::ARGBHalf);
//   dirt->SetMipMaps(rw::paint::PaintableTexture::MipMapMode::Off);
//   ... the object's Paintable activates it; brushes paint it
//   if (dirt->beingModified()) reader->Request(dirt->Current(), 3, true);
//
// Contract:
// - Preparing (in Awake, else at the first Activate) makes the render target of
//   width x height, fills it with the starting mask — `startingMask` when set (same
//   size), else grime generated from `grime` over the surface — and binds its view to
//   the object's own material copy (MeshRenderer::material()) under `slot`. So the dirt
//   shows from the start, also on objects that are never activated. Size, slot, grime
//   and dilation are read once, when preparing. Generated grime and its surface map
//   come from PreparedMaskCache when the same mesh content, size, dilation and grime
//   were prepared before (copied: painting one object never touches another's mask),
//   and are stored there after being made. The object's MeshRenderer needs its
//   mesh (with UVs unique over the surface) by then; content enables "DECAL".
// - Activate() builds the surface map (kept from preparing when possible) and makes
//   the texture paintable and readable (activated()). Deactivate() drops the map and
//   the read-back copy and stops painting; the texture stays bound as painted (no
//   dirt comes back). Activating again resumes from the painted state.
// - While not activated, a disabled texture frees its surface map (scenery costs only
//   its image); OnDestroy frees everything but the image the material holds.
// - Being modified: set by every paint command run on the texture (whether or not a
//   texel changed) and by SetBeingModified(true); it reads true until cleared with
//   SetBeingModified(false), or until the frame after the one it was set in ends. A
//   consumer stepping in LateUpdate therefore always sees paint from the frame before
//   (the particle systems paint after LateUpdate) and from its own frame.
// - Formats (SetFormat) and the display channels are those of RenderTarget.h; both may
//   be set before or after preparing. Mip maps follow SetMipMaps at once.
// - Wet patches: with `wetWhenWashed` (default on), the first stroke makes a WetMap
//   (a quarter of the mask's size, at most 256 x 256) bound to the material as
//   "_WetMask"; every stroke wets the texels under it and the patch dries over
//   WetMap::kDrySeconds of game time, ticking about 15 times a second and only while
//   something is wet. It never touches the mask, so counting is unchanged; a texture
//   never painted has none.
// - Main thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/Behaviour.h"
#include "engine/DeviceInfo.h"
#include "engine/Texture2D.h"
#include "kits/paint/GrimeGenerator.h"
#include "kits/paint/RenderTarget.h"
#include "kits/paint/SphereBrush.h"
#include "kits/paint/SurfaceMap.h"
#include "kits/paint/WetMap.h"

namespace rw::paint {

class PaintableTexture : public Behaviour {
public:
    enum class MipMapMode { Off, On };

    std::string slot = "_DecalMask";
    int width = 1024;
    int height = 1024;
    int dilation = 2;
    GrimeSettings grime;
    std::shared_ptr<Texture2D> startingMask;
    bool wetWhenWashed = true;
    static constexpr float kDryTick = 1.0f / 15.0f;  // seconds between drying steps

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    void Activate();
    void Deactivate();
    bool activated() const { return m_activated; }

    // The render target: null before preparing.
    const std::shared_ptr<RenderTarget>& Current() const { return m_target; }
    const SurfaceMap& surfaceMap() const { return m_map; }

    RenderTextureFormat format() const { return m_format; }
    void SetFormat(RenderTextureFormat format);
    MipMapMode mipMaps() const { return m_mipMaps; }
    void SetMipMaps(MipMapMode mode);
    uint8_t displayChannels() const { return m_display; }
    void SetDisplayChannels(uint8_t channels);

    bool beingModified() const;
    void SetBeingModified(bool modified);

    // Paints one stroke when activated (else nothing); marks the texture modified.
    PaintResult PaintSphere(const SphereStroke& stroke);
    const PaintResult& lastPaint() const { return m_lastPaint; }
    uint64_t paintCommands() const { return m_paintCommands; }
    // The wet patches: null until the first stroke.
    const WetMap* wetMap() const { return m_wet.get(); }
    bool drying() const { return m_drying; }

private:
    bool Prepare();
    bool BuildMap(std::vector<glm::vec3>* normals);
    void WetUnder(const SphereStroke& stroke);
    void DryTick();

    std::shared_ptr<RenderTarget> m_target;
    SurfaceMap m_map;
    RenderTextureFormat m_format = RenderTextureFormat::ARGB32;
    MipMapMode m_mipMaps = MipMapMode::On;
    uint8_t m_display = kernels::ChannelsRGB;
    bool m_activated = false;
    bool m_modified = false;
    uint64_t m_modifiedFrame = 0;
    PaintResult m_lastPaint;
    uint64_t m_paintCommands = 0;
    std::unique_ptr<WetMap> m_wet;
    bool m_drying = false;
    float m_lastDry = 0.0f;
};

} // namespace rw::paint
