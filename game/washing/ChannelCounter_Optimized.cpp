// ChannelCounter_Optimized: throttled, reduced, asynchronous dirt counting.
#include "game/washing/ChannelCounter_Optimized.h"

#include <cmath>

#include "engine/GameObject.h"
#include "engine/Time.h"
#include "kits/paint/PaintKernels.h"

using rw::paint::kernels::ChannelA;
using rw::paint::kernels::ChannelsRGB;

// Estimates the dirt left on a paintable texture from reduced copies of its mask. OnEnable creates
// the reader and subscribes OnReadback, which stores the delivered pixels; LateUpdate requests and
// polls, and Recount turns the stored pixels into CountA. The first non-zero count becomes the
// total, and FinishCounting takes a last count and stops the stepping.
void ChannelCounter_Optimized::Awake() {
    if (!PaintableTexture) PaintableTexture = GetComponent<rw::paint::PaintableTexture>();
}

void ChannelCounter_Optimized::OnEnable() {
    if (m_finished) return;
    if (!currentReader) {
        // Taken only when the reader is created, so changing Threshold later has no effect; 0.5
        // gives 127.5.
        threshold32 = Threshold * 255.0f;
        // Ask for the first read-back as soon as the texture is active.
        if (PaintableTexture) PaintableTexture->SetBeingModified(true);
        currentReader = rw::paint::TextureReader::Create();
    }
    // The id guard prevents a second subscription, which would deliver each read-back twice.
    if (m_listener == rw::kNoListener)
        m_listener = currentReader->AddCompletionListener([this](const rw::paint::Readback& r) { OnReadback(r); }, this);
}

void ChannelCounter_Optimized::OnDisable() {
    if (currentReader && m_listener != rw::kNoListener) currentReader->RemoveCompletionListener(m_listener);
    m_listener = rw::kNoListener;
}

void ChannelCounter_Optimized::OnDestroy() {
    if (currentReader) currentReader->Release();
    currentReader.reset();
    m_listener = rw::kNoListener;
    currentPixels = {};
}

void ChannelCounter_Optimized::FinishCounting() {
    if (m_finished) return;
    // Set before the checks below, so counting ends even when no final read-back can be made.
    m_finished = true;
    rw::paint::PaintableTexture* texture = PaintableTexture.Get();
    if (!currentReader || !texture || !texture->activated() || !texture->Current()) return;
    // An outstanding read-back shows the mask as it was; the last word is the mask now.
    currentReader->Release();
    currentReader = rw::paint::TextureReader::Create();
    currentReader->AddCompletionListener([this](const rw::paint::Readback& r) { OnReadback(r); }, this);
    // Requested with async off, because Recount below needs the pixels to have reached OnReadback
    // already.
    currentReader->Request(texture->Current(), DownsampleSteps, false);
    currentReader->Release();
    m_listener = rw::kNoListener;
    // Before initialisation there is no total to measure this against.
    if (isInitialized) Recount();
}

void ChannelCounter_Optimized::LateUpdate() {
    if (!currentReader || m_finished) return;
    rw::paint::PaintableTexture* texture = PaintableTexture.Get();

    // The cooldown keeps falling below zero while a request is outstanding, so once that is
    // delivered the next one need not wait another Interval.
    cooldown -= rw::Time::deltaTime();
    if (cooldown <= 0.0f && !currentReader->outstanding() && texture && texture->activated()) {
        cooldown = Interval;
        if (texture->beingModified()) currentReader->Request(texture->Current(), DownsampleSteps, Async);
    }

    const bool painted = texture && texture->beingModified();
    if (!isInitialized || painted) {
        currentReader->Poll();
        Recount();
        // Before any pixels arrive Recount gives 0, so an empty buffer cannot be taken as the
        // total.
        if (!isInitialized && CountA != 0) {
            TotalAlpha = CountA;
            isInitialized = true;
        }
    }
    // Cleared last, since both the request and the painted test above read this flag.
    if (texture) texture->SetBeingModified(false);
}

void ChannelCounter_Optimized::Recount() {
    if (currentPixels.empty()) {
        CountA = 0;
        return;
    }
    const uint8_t channels = CalculateRGB ? ChannelsRGB : ChannelA;
    const size_t dirt = rw::paint::kernels::CountAtLeast(currentPixels.data(), currentPixels.size(), channels,
                                                         rw::paint::kernels::ThresholdByte(threshold32));
    // Scales the reduced count back up: with a boost of 64, 100 dirty pixels count as 6400.
    CountA = static_cast<int>(std::lround(static_cast<double>(dirt) * m_pixelsBoost));
}

void ChannelCounter_Optimized::OnReadback(const rw::paint::Readback& readback) {
    // assign() reuses the storage while the size holds and replaces it when it changes.
    currentPixels.assign(readback.pixels, readback.pixels + readback.size());
    // Kept with the pixels, so recounting the same buffer uses the scale it was read at.
    m_pixelsBoost = readback.boost;
    ++m_readbacks;
}
