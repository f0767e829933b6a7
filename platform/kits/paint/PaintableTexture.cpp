// Paintable textures: preparing the dirt, activation, the modified flag, painting.
#include "kits/paint/PaintableTexture.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/MeshRenderer.h"
#include "engine/Runtime.h"
#include "engine/Time.h"
#include "kits/paint/Paintable.h"
#include "kits/paint/PreparedMaskCache.h"

namespace rw::paint {

namespace {
// Prepares an object's mask, opens it to brushes and dries the water that strokes leave behind.
// Prepare makes the render target once and may fill the surface map on the way; Activate needs
// both before it sets m_activated, which PaintSphere checks. A stroke marks the texture modified
// by frame number, paints the mask through the map, then wets a separate map that a repeating
// timer dries. Deactivating drops the surface map but keeps the target, so activating again
// rebuilds only the map.
uint64_t FrameNow() {
    Runtime* rt = Runtime::TryCurrent();
    return rt ? rt->TimeData().frameCount : 0;
}
} // namespace

void PaintableTexture::Awake() { Prepare(); }

void PaintableTexture::OnEnable() {
    if (m_activated) return;
    // The paintable may have been activated while this texture was disabled, and its Activate
    // passes over disabled textures, so this one catches up here.
    if (auto* p = GetComponent<Paintable>(); p && p->activated()) Activate();
}

void PaintableTexture::OnDisable() {
    if (!m_activated) m_map.Clear();
}

void PaintableTexture::OnDestroy() {
    m_activated = false;
    m_map.Clear();
    m_target.reset();
}

bool PaintableTexture::BuildMap(std::vector<glm::vec3>* normals) {
    auto* renderer = GetComponent<MeshRenderer>();
    if (!renderer || !renderer->mesh) return false;
    return m_map.Build(*renderer->mesh, m_target->width(), m_target->height(), dilation, normals);
}

bool PaintableTexture::Prepare() {
    if (m_target) return true;
    auto* renderer = GetComponent<MeshRenderer>();
    if (!renderer || !renderer->mesh) return false;  // Activate reports it

    m_target = std::make_shared<RenderTarget>(gameObject()->name() + " " + slot, width, height);
    m_target->SetFormat(m_format);
    m_target->SetMipMaps(m_mipMaps == MipMapMode::On);
    m_target->SetDisplayChannels(m_display);

    bool loaded = false;
    if (startingMask) loaded = m_target->Load(*startingMask);
    if (!loaded) {
        const int w = m_target->width(), h = m_target->height();
        // The same mesh, size and settings make the same grime: a scene loaded again
        // copies it (and the map) from the cache.
        const PreparedMaskKey key = PreparedMaskCache::KeyFor(*renderer->mesh, w, h, dilation, grime);
        Texture2D mask("grime", w, h, Color32{0, 0, 0, 0});
        // A hit fills m_map along with the pixels, so BuildMap is skipped.
        if (PreparedMaskCache::Find(key, mask.MutablePixels(), &m_map)) {
            mask.MarkDirty({0, 0, w, h});
            mask.Apply();
        } else {
            std::vector<glm::vec3> normals;
            BuildMap(&normals);
            GenerateGrime(m_map, normals, grime, mask);
            // An empty map means the build gave no surface, so the result is not stored for later
            // objects to pick up.
            if (!m_map.empty()) PreparedMaskCache::Store(key, mask.Pixels(), m_map);
        }
        m_target->Load(mask);
    }
    renderer->material()->SetTexture(slot, m_target->view());
    return true;
}

void PaintableTexture::Activate() {
    if (m_activated) return;
    if (!Prepare()) {
        Log::Warning("PaintableTexture on '" + gameObject()->name() +
                     "': no MeshRenderer with a mesh; add the renderer and its mesh before activating");
        return;
    }
    // The map is empty here when a starting mask was loaded, or after OnDisable or Deactivate
    // cleared it; otherwise the one from preparing is kept.
    if (m_map.empty() && !BuildMap(nullptr)) {
        Log::Warning("PaintableTexture on '" + gameObject()->name() +
                     "': its mesh gives no surface map; it needs triangles and UVs");
        return;
    }
    m_activated = true;
}

void PaintableTexture::Deactivate() {
    m_activated = false;
    m_map.Clear();
    m_modified = false;
    if (m_target) m_target->ReleaseSnapshot();
}

void PaintableTexture::SetFormat(RenderTextureFormat format) {
    if (m_target) {
        if (m_target->SetFormat(format)) m_format = format;
        return;
    }
    // With no target yet, a throwaway 1 x 1 one tests the format, so m_format changes only to a
    // format that SetFormat accepts.
    RenderTarget probe("probe", 1, 1);
    if (probe.SetFormat(format)) m_format = format;
}

void PaintableTexture::SetMipMaps(MipMapMode mode) {
    m_mipMaps = mode;
    if (m_target) m_target->SetMipMaps(mode == MipMapMode::On);
}

void PaintableTexture::SetDisplayChannels(uint8_t channels) {
    channels &= kernels::ChannelsRGBA;
    if (channels == 0) {
        Log::Warning("PaintableTexture::SetDisplayChannels: no channel given; pass ChannelR/G/B/A bits");
        return;
    }
    m_display = channels;
    if (!m_target) return;
    // The view counts as the texture itself exactly when alpha alone is shown. Going from RGB to A
    // gives false != true, so the material is bound again; RGB to R gives false != false and the
    // binding stays.
    const bool viewChanges = (m_target->view() == m_target->texture()) != (channels == kernels::ChannelA);
    m_target->SetDisplayChannels(channels);
    if (viewChanges)
        if (auto* r = GetComponent<MeshRenderer>()) r->material()->SetTexture(slot, m_target->view());
}

// A stroke in frame 10 reads true through frame 11 and false from frame 12. Without a runtime
// FrameNow stays 0, so the flag holds until cleared.
bool PaintableTexture::beingModified() const { return m_modified && FrameNow() <= m_modifiedFrame + 1; }

void PaintableTexture::SetBeingModified(bool modified) {
    m_modified = modified;
    m_modifiedFrame = FrameNow();
}

PaintResult PaintableTexture::PaintSphere(const SphereStroke& stroke) {
    if (!m_activated || !m_target) return {};
    ++m_paintCommands;
    SetBeingModified(true);
    m_lastPaint = rw::paint::PaintSphere(*m_target, m_map, transform()->localToWorldMatrix(), stroke);
    if (wetWhenWashed) WetUnder(stroke);
    return m_lastPaint;
}

void PaintableTexture::WetUnder(const SphereStroke& stroke) {
    if (!m_wet) {
        auto* renderer = GetComponent<MeshRenderer>();
        if (!renderer) return;
        m_wet = std::make_unique<WetMap>(m_target->width(), m_target->height(), gameObject()->name() + " _WetMask");
        renderer->material()->SetTexture("_WetMask", m_wet->texture());
    }
    m_wet->Wet(m_map, transform()->localToWorldMatrix(), stroke);
    m_wet->Upload();
    // m_drying keeps later strokes from starting a second timer, and m_lastDry is reset so that
    // the first step leaves out the time before this patch.
    if (m_wet->wet() && !m_drying) {
        // Ticks only while something is wet: a dry object costs nothing per frame.
        m_drying = true;
        m_lastDry = Time::time();
        InvokeRepeating("Dry", kDryTick, kDryTick, [this] { DryTick(); });
    }
}

void PaintableTexture::DryTick() {
    const float now = Time::time();
    if (m_wet) {
        // Dries by the time really passed rather than by kDryTick, so a late tick still takes off
        // the full amount.
        m_wet->Dry(now - m_lastDry);
        m_wet->Upload();
    }
    m_lastDry = now;
    if (!m_wet || !m_wet->wet()) {
        m_drying = false;
        CancelInvoke("Dry");
    }
}

} // namespace rw::paint
