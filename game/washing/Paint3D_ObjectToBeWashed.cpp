// Paint3D_ObjectToBeWashed: a washable object's clean moment and its shine.
#include "game/washing/Paint3D_ObjectToBeWashed.h"

#include "game/presentation/AudioClipSources.h"
#include "game/presentation/AudioManager.h"

#include <algorithm>
#include <limits>

#include "engine/GameObject.h"
#include "engine/MeshRenderer.h"
#include "engine/Time.h"
#include "game/core/GameConstants.h"
#include "game/washing/WashableLinks.h"
#include "kits/paint/PaintKernels.h"

namespace {
constexpr float kShineDuration = 0.35f;
}

void Paint3D_ObjectToBeWashed::Awake() {
    if (!alphaMaskTexture) alphaMaskTexture = GetComponent<rw::paint::PaintableTexture>();
    if (!alphaCounter) alphaCounter = GetComponent<Paint3D_AlphaChannelCounter>();
    if (!solidCloner) solidCloner = GetComponent<rw::paint::MaterialCloner>();
}

// The counter works out its desired totals from TargetPercentage in Activate, so this copy has to
// happen before that call to count.
void Paint3D_ObjectToBeWashed::Start() {
    if (alphaCounter) alphaCounter->TargetPercentage = TargetWashPercentage;
}

void Paint3D_ObjectToBeWashed::LateUpdate() {
    if (m_isCleaned || !alphaCounter) return;
    // The count may have changed since the counter's Update (it is taken in LateUpdate).
    alphaCounter->Refresh();
    if (!alphaCounter->ChannelsCalculated || !alphaCounter->reachedTarget()) return;
    // Latched before the coroutine starts, so the shine and the ad are triggered once, even if the
    // dirt count rises again later.
    m_isCleaned = true;
    IsInteractable = false;
    m_shine = StartCoroutine(Shine(kShineDuration));
    if (ShowAd)
        if (WashableUiLink* ui = WashableUiLink::Find()) ui->ShowInGameAd();
}

void Paint3D_ObjectToBeWashed::OnRaycastEnter() {
    if (WashableUiLink* ui = WashableUiLink::Find()) ui->SetObjectToBeWashed(true, this);
}

void Paint3D_ObjectToBeWashed::OnRaycastExit() {
    if (WashableUiLink* ui = WashableUiLink::Find()) ui->SetObjectToBeWashed(false, nullptr);
}

// Prefers the cloner's material, activating the cloner on first need, and falls back to the
// renderer's when there is no cloner or it yields nothing. The result may be null, which callers
// must check.
rw::Material* Paint3D_ObjectToBeWashed::SurfaceMaterial() {
    if (rw::paint::MaterialCloner* cloner = solidCloner.Get()) {
        if (!cloner->activated()) cloner->Activate();
        if (rw::Material* m = cloner->material()) return m;
    }
    auto* renderer = GetComponent<rw::MeshRenderer>();
    return renderer ? renderer->material() : nullptr;
}

// The clamp matters because Shine's timer usually steps a little past 1 on the way up and below 0
// on the way down.
void Paint3D_ObjectToBeWashed::SetEmission(rw::Material* material, float t) {
    if (material) material->SetColor(ColorEmissionID, glm::mix(startEmission, endEmission, std::clamp(t, 0.0f, 1.0f)));
}

// Runs over many frames: emission rises, the layer and the dirt decal are switched at the peak,
// emission falls again, and then the mask is retired. LateUpdate has already set m_isCleaned, so
// the counter is no longer polled from there meanwhile.
rw::Routine Paint3D_ObjectToBeWashed::Shine(float duration) {
    ++m_shines;
    if (AudioManager* audio = AudioManager::Instance())
        if (AudioClipSources* bank = AudioClipSources::Instance()) audio->PlaySFXOneShot(bank->ObjectiveComplete, 1.0f);

    float timer = 0.0f;
    if (rw::Material* m = SurfaceMaterial()) {
        m->EnableKeyword(GameConstants::ShaderKeyword_Emission);
        m->DisableKeyword(GameConstants::ShaderKeyword_DecalEmission);
    }
    // The material is looked up every frame: a pointer kept across a wait could dangle.
    while (timer < 1.0f) {
        // The timer is a fraction of the duration, not seconds: with 0.35 s, a frame of 0.07 s
        // adds 0.2, so the rise takes about five frames.
        timer += rw::Time::deltaTime() / duration;
        SetEmission(SurfaceMaterial(), timer);
        co_await rw::NextFrame{};
    }

    gameObject()->SetLayer(GameConstants::Layer_Env());
    // The dirt decal goes at full emission, between the rise and the fall, so the fade already
    // reveals the clean surface.
    if (rw::Material* m = SurfaceMaterial()) m->DisableKeyword(GameConstants::ShaderKeyword_Decal);

    while (timer > 0.0f) {
        timer -= rw::Time::deltaTime() / duration;
        SetEmission(SurfaceMaterial(), timer);
        co_await rw::NextFrame{};
    }

    if (rw::Material* m = SurfaceMaterial()) {
        m->DisableKeyword(GameConstants::ShaderKeyword_Emission);
        m->DisableKeyword(GameConstants::ShaderKeyword_Decal);
    }
    if (rw::paint::PaintableTexture* mask = alphaMaskTexture.Get()) {
        // Counting stops with the mask: take the last count of what was washed.
        if (alphaCounter && alphaCounter->pixelCounter) {
            alphaCounter->pixelCounter->FinishCounting();
            alphaCounter->Refresh();
        }
        // Once the mask is deactivated, ForEachDirt returns false, so the dirt searches find
        // nothing on this object.
        mask->Deactivate();
        rw::Object::Destroy(mask);
    }
}

// Calls visit with the world position of each sampled dirty pixel. False means there was no mask
// to read; true means the scan ran, even if it met no dirt.
template <class Visit> bool Paint3D_ObjectToBeWashed::ForEachDirt(int stride, Visit&& visit) const {
    const rw::paint::PaintableTexture* mask = alphaMaskTexture.Get();
    if (!mask || !mask->activated() || !mask->Current()) return false;
    const rw::paint::RenderTarget& target = *mask->Current();
    const rw::paint::SurfaceMap& map = mask->surfaceMap();
    // The same x and y index both the mask and the surface map, so differing sizes would pair
    // pixels with wrong positions.
    if (map.width() != target.width() || map.height() != target.height()) return false;

    // Same rule as the object's counter, so what the bot aims at is what is counted.
    float threshold255 = 127.5f;
    uint8_t channels = rw::paint::kernels::ChannelsRGB;
    if (alphaCounter && alphaCounter->pixelCounter) {
        const ChannelCounter_Optimized& c = *alphaCounter->pixelCounter;
        // Once the counter has a reader, its threshold32 is used as it stands; until then the 0 to
        // 1 Threshold is scaled, so 0.5 becomes 127.5, the same as the default above.
        threshold255 = c.currentReader ? c.threshold32 : c.Threshold * 255.0f;
        channels = c.CalculateRGB ? rw::paint::kernels::ChannelsRGB : rw::paint::kernels::ChannelA;
    }
    const int minimum = rw::paint::kernels::ThresholdByte(threshold255);
    const glm::mat4& toWorld = transform()->localToWorldMatrix();
    // A stride of 0 would never advance the loops. A stride of 4 samples every fourth column of
    // every fourth row, about one pixel in sixteen, so small spots can be missed.
    stride = std::max(1, stride);

    const rw::Color32* px = target.pixels();
    for (int y = 0; y < target.height(); y += stride) {
        for (int x = 0; x < target.width(); x += stride) {
            // Rows are stored one after another; widening y first keeps the multiplication out of
            // int range trouble on large masks.
            const rw::Color32 p = px[static_cast<size_t>(y) * target.width() + x];
            // In alpha mode only the alpha byte is tested; otherwise one colour channel at or
            // above the minimum is enough.
            const bool dirt = (channels & rw::paint::kernels::ChannelA) ? p.a >= minimum
                                                                        : (p.r >= minimum || p.g >= minimum || p.b >= minimum);
            if (!dirt || !map.Covered(x, y)) continue;
            visit(glm::vec3(toWorld * glm::vec4(map.Position(x, y), 1.0f)));
        }
    }
    return true;
}

// Scans all sampled dirt and keeps the nearest to from, comparing squared distances to avoid a
// root. On a tie the first one met stays. worldPoint may be null when only the answer matters, and
// it is left untouched when nothing is found.
bool Paint3D_ObjectToBeWashed::FindDirtLeft(const glm::vec3& from, glm::vec3* worldPoint, int stride) const {
    float best = std::numeric_limits<float>::max();
    bool found = false;
    ForEachDirt(stride, [&](const glm::vec3& w) {
        const float d = glm::dot(w - from, w - from);
        if (d < best) {
            best = d;
            found = true;
            if (worldPoint) *worldPoint = w;
        }
    });
    return found;
}

void Paint3D_ObjectToBeWashed::CollectDirtLeft(std::vector<glm::vec3>& points, int stride) const {
    // Cleared before the scan, so a mask that cannot be read gives an empty list rather than old
    // points, and a reused vector keeps its capacity.
    points.clear();
    ForEachDirt(stride, [&](const glm::vec3& w) { points.push_back(w); });
}
