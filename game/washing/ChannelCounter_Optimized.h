// ChannelCounter_Optimized: counts the dirt pixels left in an object's dirt mask. It
// reads the mask back only in frames in which it was painted, at most once per
// Interval, reduced by DownsampleSteps halvings and asynchronously, and counts one
// yes/no condition per pixel with the painting kit's kernel.
//
// Usage (content builds it beside the object's PaintableTexture):
//   auto* counter = van->AddComponent<ChannelCounter_Optimized>();
//   ... once counter->isInitialized: TotalAlpha is the untouched dirt, CountA the dirt now
//
// Contract:
// - Steps in LateUpdate. cooldown runs down by the frame time; when it is spent, no
//   request is outstanding and the texture is activated, cooldown restarts at
//   Interval and, if the texture was painted since the last step, one read-back is
//   requested. Before initialisation, and in painted frames, the reader is polled and
//   the latest read-back recounted; the texture's being-modified flag is then cleared.
//   So when painting stops, an outstanding read-back waits and CountA keeps its value.
// - A pixel is dirt when R, G or B (CalculateRGB) — else A — is at least
//   threshold32 = Threshold x 255. CountA = dirt pixels x the boost of the read-back
//   they came from (full-resolution pixels).
// - TotalAlpha is the first non-zero count after enabling, taken once; isInitialized
//   tells it is valid (never 0 then). An all-clean mask never initialises.
// - currentPixels is reused while the read-back size stays the same and replaced when
//   it changes; the per-frame step allocates nothing.
// - Enabling creates the reader once (and takes threshold32 then); disabling
//   unsubscribes; destroying releases the reader, so an outstanding request never
//   calls back into a destroyed counter.
// - FinishCounting() is for the moment the mask is about to go (its object is clean):
//   it drops any outstanding read-back, counts the mask at once as it is now, and
//   stops counting for good, so CountA keeps the object's final dirt rather than a
//   count from before the last spray.
// - Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/Callback.h"
#include "engine/Texture2D.h"
#include "kits/paint/PaintableTexture.h"
#include "kits/paint/TextureReader.h"

class ChannelCounter_Optimized : public rw::Behaviour {
public:
    rw::Ref<rw::paint::PaintableTexture> PaintableTexture;  // the one on this object when unset
    bool Async = true;
    bool CalculateRGB = true;
    float Interval = 0.5f;
    int DownsampleSteps = 3;
    float Threshold = 0.5f;

    int TotalAlpha = 0;
    int CountA = 0;

    std::unique_ptr<rw::paint::TextureReader> currentReader;
    std::vector<rw::Color32> currentPixels;  // empty until the first read-back arrives
    float threshold32 = 0.0f;
    float cooldown = 0.0f;
    bool isInitialized = false;

    void Awake() override;
    void OnEnable() override;
    void LateUpdate() override;
    void OnDisable() override;
    void OnDestroy() override;

    void FinishCounting();
    bool finished() const { return m_finished; }

    // Read-backs delivered so far (tests and the benchmark watch it).
    uint64_t readbacks() const { return m_readbacks; }

private:
    void Recount();
    void OnReadback(const rw::paint::Readback& readback);

    rw::ListenerId m_listener = rw::kNoListener;
    float m_pixelsBoost = 1.0f;  // the boost of the read-back held in currentPixels
    uint64_t m_readbacks = 0;
    bool m_finished = false;
};
