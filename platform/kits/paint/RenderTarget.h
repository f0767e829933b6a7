// RenderTarget: the image a paintable texture paints into and that read-backs read.
// It is an RGBA8 engine texture on the CPU, plus what the renderer draws (the view),
// plus the bookkeeping that lets a worker thread read a copy while painting goes on.
//
// Usage:
//   auto target = std::make_shared<rw::paint::RenderTarget>("Van dirt", 1024, 1024);
//   target->Load(startingMask);                   // the dirt the object starts with
//   material->SetTexture("_DecalMask", target->view());
//   ... brushes write target->pixels() and target->viewPixels(), then Commit(rect)
//   auto snap = target->TakeSnapshot();           // main thread, for a worker to read
//
// Contract:
// - texture() holds the mask as painted, four channels. view() is the texture the
//   material shows: the renderer reads a "DECAL" mask's alpha, so the view's every
//   channel holds the largest of the display channels (default R, G and B, the ones
//   the dirt counters count by default, so what is shown is what is counted). With
//   display channels = alpha only, view() is texture() itself.
// - Writers that change pixels call Commit(rect): it marks the rect for upload on
//   both textures (Texture2D::MarkDirty + Apply) and the touched tiles for the next
//   snapshot (or, with a tile list, just those tiles). Writers that bypass the brushes
//   refresh the view with RefreshView(rect).
// - Formats: ARGB32, ARGBHalf and ARGB4444 (Depth and R16 are refused and logged).
//   The CPU image is RGBA8 in every case; ARGB4444 keeps four bits per channel, so
//   every written value is floored to a multiple of 17 (quantStep()).
// - TakeSnapshot (main thread) returns a copy of the pixels flagged busy for one
//   reader. The copy is reused: only tiles changed since the last snapshot are copied
//   again, once no reader holds it busy; while one does, a fresh full copy is made.
//   The reader clears `busy` (release order) when it is done with the pixels.
// - Each copy has its own id, and a serial that grows with every snapshot that copied
//   changed tiles; tileSerial[t] is the serial at which tile t last changed. A reader
//   that keeps a reduction made at (id, serial) refreshes it from the tiles with a
//   larger serial only (ReadbackWorker.h). A fresh copy (the first, one made because
//   the reusable one was busy, the first after ReleaseSnapshot) has a new id.
// - TakeTileDelta(id, serial, steps) (main thread) serves a reader whose kept
//   reduction was made from the reusable copy `id` at its latest `serial`: it copies
//   just the tiles changed since into a small contiguous buffer (TileDelta, reused,
//   at most kMaxDeltaTiles tiles, flagged busy for that reader like a snapshot) and
//   advances the copy's serial, without writing the copy's pixels or tile serials;
//   the next TakeSnapshot that reuses the copy copies those tiles into it from the
//   texture and gives them the latest delta's serial (never earlier than their change,
//   so every reader behind it refreshes them). Null (nothing taken, nothing changed) unless: the
//   copy exists, is not busy and is at (id, serial); not everything is marked; at
//   most kMaxDeltaTiles tiles changed; both sides are whole tiles and `steps` (1..4)
//   halvings halve both sides every time; one of the two delta buffers is not busy.
//   The buffers are made with a full copy (the first snapshot) and dropped by
//   ReleaseSnapshot; a reader still holding one keeps it alive.
// - Main thread only, apart from reading a snapshot or delta that is busy for the reader.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "engine/DeviceInfo.h"
#include "engine/Texture2D.h"
#include "kits/paint/PaintKernels.h"

namespace rw::paint {

// Storage for a snapshot's pixels, asked to be backed by 2 MB pages where the system
// allows it: a read-back copies each changed tile row by row, one image row a 4 KB
// page apart, into a copy that is mostly out of cache, and with small pages nearly
// every row also misses the address translation caches. From 2 MB up the size is
// rounded up to whole large pages. Throws std::bad_alloc on failure.
void* AllocateLargePages(size_t bytes);
void FreeLargePages(void* p) noexcept;
template <class T> struct LargePageAllocator {
    using value_type = T;
    LargePageAllocator() = default;
    template <class U> LargePageAllocator(const LargePageAllocator<U>&) noexcept {}
    T* allocate(size_t n) { return static_cast<T*>(AllocateLargePages(n * sizeof(T))); }
    void deallocate(T* p, size_t) noexcept { FreeLargePages(p); }
    template <class U> bool operator==(const LargePageAllocator<U>&) const noexcept { return true; }
};

struct PixelSnapshot {
    static constexpr int kTile = 16;

    int width = 0;
    int height = 0;
    std::vector<Color32, LargePageAllocator<Color32>> pixels;
    std::atomic<bool> busy{false};

    // Change history, written by the main thread only while not busy.
    uint64_t id = 0;
    uint64_t serial = 0;
    int tilesX = 0;
    int tilesY = 0;
    std::vector<uint64_t> tileSerial;  // tilesX * tilesY, row-major
    std::vector<uint64_t> rowSerial;   // per tile row: the largest of its tiles'
};

// The tiles changed since a reader's previous read-back, for that reader alone.
struct TileDelta {
    static constexpr int kTile = PixelSnapshot::kTile;
    static constexpr size_t kTilePixels = static_cast<size_t>(kTile) * kTile;

    int width = 0;
    int height = 0;
    int tilesX = 0;
    uint64_t id = 0;          // the snapshot copy whose history it continues
    uint64_t fromSerial = 0;  // the serial of the reduction it refreshes
    uint64_t serial = 0;      // the serial that reduction is at once refreshed
    std::vector<int> tiles;   // row-major tile indices
    // Tile k at k * kTilePixels: 16 rows of 16 pixels; room for kMaxDeltaTiles tiles
    // (RenderTarget), only the first tiles.size() written.
    std::vector<Color32> pixels;
    std::atomic<bool> busy{false};

    Color32* data() { return pixels.data(); }
    const Color32* data() const { return pixels.data(); }
};

class RenderTarget {
public:
    static constexpr int kTile = PixelSnapshot::kTile;  // the snapshot's dirty granularity (the surface map's tile)

    RenderTarget(std::string name, int width, int height);

    int width() const { return m_width; }
    int height() const { return m_height; }
    const std::shared_ptr<Texture2D>& texture() const { return m_texture; }
    const std::shared_ptr<Texture2D>& view() const { return m_view; }
    Color32* pixels() { return m_texture->MutablePixels().data(); }
    const Color32* pixels() const { return m_texture->Pixels().data(); }
    // Null when the view is the texture itself.
    Color32* viewPixels() { return m_view == m_texture ? nullptr : m_view->MutablePixels().data(); }

    uint8_t displayChannels() const { return m_display; }
    void SetDisplayChannels(uint8_t channels);

    RenderTextureFormat format() const { return m_format; }
    // False (logged, unchanged) for a format a colour mask cannot use.
    bool SetFormat(RenderTextureFormat format);
    int quantStep() const { return m_quantStep; }
    // Floors a channel value to the format's precision.
    uint8_t Quantize(int v) const {
        v = v < 0 ? 0 : (v > 255 ? 255 : v);
        return static_cast<uint8_t>(v - v % m_quantStep);
    }

    void SetMipMaps(bool on);
    bool mipMaps() const { return m_texture->mipmaps; }

    // Copies `source` (same size; otherwise logged and ignored) into the mask.
    bool Load(const Texture2D& source);
    void Commit(const PixelRect& rect);
    // Commit for writers that know which tiles they changed (a stroke over a UV seam
    // changes two islands far apart): uploads `rect`, but only `tiles` (row-major
    // indices of the kTile grid; others ignored) reach the next snapshot.
    void Commit(const PixelRect& rect, const std::vector<int>& tiles);
    void RefreshView(const PixelRect& rect);
    void MarkTileDirty(int tileX, int tileY) { MarkDirtyIndex(static_cast<size_t>(tileY) * m_tilesX + tileX); }
    void MarkAllDirty();

    std::shared_ptr<PixelSnapshot> TakeSnapshot();
    static constexpr size_t kMaxDeltaTiles = 256;  // 256 KB of pixels: stays in cache
    std::shared_ptr<TileDelta> TakeTileDelta(uint64_t id, uint64_t serial, int steps);
    // Forgets the reusable copy and the delta buffers (a reader still holding one
    // keeps it alive).
    void ReleaseSnapshot();
    // Full copies made because the reusable one was busy (tests watch it).
    uint64_t snapshotCopies() const { return m_fullCopies; }

private:
    int m_width, m_height, m_tilesX, m_tilesY;
    std::shared_ptr<Texture2D> m_texture;
    std::shared_ptr<Texture2D> m_view;
    uint8_t m_display = kernels::ChannelsRGB;
    RenderTextureFormat m_format = RenderTextureFormat::ARGB32;
    int m_quantStep = 1;
    void MarkDirtyIndex(size_t tile) {
        if (m_dirtyTiles[tile]) return;
        m_dirtyTiles[tile] = 1;
        if (!m_allDirty) m_dirtyList.push_back(static_cast<int>(tile));
        m_anyDirty = true;
    }

    std::vector<uint8_t> m_dirtyTiles;
    // The marked tiles in marking order, so a snapshot after a frame of paint visits
    // just those; not kept while everything is marked (a scan of the flags then).
    std::vector<int> m_dirtyList;
    bool m_allDirty = true;
    bool m_anyDirty = true;
    std::shared_ptr<PixelSnapshot> m_snapshot;
    uint64_t m_fullCopies = 0;
    // Tiles whose changes went out in a delta only: the reusable copy's pixels there
    // are older than its history says, until TakeSnapshot copies them again.
    std::vector<uint8_t> m_staleTiles;
    std::vector<int> m_staleList;
    uint64_t m_staleSerial = 0;  // the latest delta's serial
    std::shared_ptr<TileDelta> m_deltas[2];
    bool CanServeDeltas() const { return m_width % kTile == 0 && m_height % kTile == 0; }
    static std::shared_ptr<TileDelta> MakeTileDelta();
    void ClearStale();
    void CopyTileRuns(const std::vector<int>& sortedTiles, Color32* dst, uint64_t* tileSerial, uint64_t serial);
};

} // namespace rw::paint
