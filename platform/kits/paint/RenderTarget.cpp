// The paint render target: mask pixels, the shown view, formats and snapshots.
#include "kits/paint/RenderTarget.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include <sys/mman.h>

#include "engine/Log.h"

namespace rw::paint {

namespace {

// The largest of the chosen channels, or 0 if none is chosen: {10, 200, 0, 50} with R and A shows
// 50.
inline uint8_t DisplayValue(Color32 p, uint8_t channels) {
    uint8_t m = 0;
    if (channels & kernels::ChannelR) m = std::max(m, p.r);
    if (channels & kernels::ChannelG) m = std::max(m, p.g);
    if (channels & kernels::ChannelB) m = std::max(m, p.b);
    if (channels & kernels::ChannelA) m = std::max(m, p.a);
    return m;
}

constexpr size_t kLargePage = size_t{2} << 20;

} // namespace

void* AllocateLargePages(size_t bytes) {
    // Small blocks come from plain malloc. Zero bytes are asked for as one, so that a null result
    // can only mean failure.
    if (bytes < kLargePage) {
        if (void* p = std::malloc(bytes ? bytes : 1)) return p;
        throw std::bad_alloc();
    }
    // Whole, aligned large pages, advised before the first touch (advice on pages
    // already in use only takes effect much later, if at all).
    const size_t rounded = (bytes + kLargePage - 1) & ~(kLargePage - 1);
    // aligned_alloc wants a size that is a multiple of the alignment, hence the rounding: 3 MiB
    // becomes 4 MiB.
    void* p = std::aligned_alloc(kLargePage, rounded);
    if (!p) throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
    madvise(p, rounded, MADV_HUGEPAGE);  // advice only: small pages work too
#endif
    return p;
}

// Blocks from malloc and from aligned_alloc are both released by free, so the caller need not know
// which way a block was made.
void FreeLargePages(void* p) noexcept { std::free(p); }


RenderTarget::RenderTarget(std::string name, int width, int height)
    : m_width(std::max(width, 1)), m_height(std::max(height, 1)) {
    // Rounded up, so a partial tile at the edge counts: a width of kTile + 1 gives two columns.
    m_tilesX = (m_width + kTile - 1) / kTile;
    m_tilesY = (m_height + kTile - 1) / kTile;
    m_texture = std::make_shared<Texture2D>(name, m_width, m_height, Color32{0, 0, 0, 0});
    m_view = std::make_shared<Texture2D>(name + " (View)", m_width, m_height, Color32{0, 0, 0, 0});
    m_dirtyTiles.assign(static_cast<size_t>(m_tilesX) * m_tilesY, 1);
    m_dirtyList.reserve(m_dirtyTiles.size());  // each tile is listed at most once: painting never grows it
    // Stale tiles are those a delta has handed out but the kept snapshot does not hold yet. As
    // with the dirty ones, a flag per tile keeps the list free of duplicates.
    m_staleTiles.assign(m_dirtyTiles.size(), 0);
    m_staleList.reserve(m_dirtyTiles.size());
}

void RenderTarget::SetDisplayChannels(uint8_t channels) {
    channels &= kernels::ChannelsRGBA;
    if (channels == 0) {
        Log::Warning("RenderTarget::SetDisplayChannels: no channel given; pass ChannelR/G/B/A bits");
        return;
    }
    if (channels == m_display) return;
    m_display = channels;
    if (channels == kernels::ChannelA) {
        // For alpha alone the texture itself serves as the view, so there is no second image to
        // keep up to date. No tile is marked dirty, as the mask's pixels do not change.
        if (m_view != m_texture) {
            m_view = m_texture;
            m_texture->MarkDirty({0, 0, m_width, m_height});
            m_texture->Apply();
        }
        return;
    }
    // Leaving the alpha-only display needs an image of its own again; writing display values into
    // the shared one would overwrite the mask.
    if (m_view == m_texture) {
        m_view = std::make_shared<Texture2D>(m_texture->name() + " (View)", m_width, m_height, Color32{0, 0, 0, 0});
        m_view->mipmaps = m_texture->mipmaps;
    }
    RefreshView({0, 0, m_width, m_height});
}

bool RenderTarget::SetFormat(RenderTextureFormat format) {
    // The spacing of the levels a channel can hold, with 0 for a refused format. Four bits give 16
    // levels over 0 to 255, and 255 / 15 = 17.
    int step = 0;
    switch (format) {
        case RenderTextureFormat::ARGB32:
        case RenderTextureFormat::ARGBHalf: step = 1; break;
        case RenderTextureFormat::ARGB4444: step = 17; break;
        default: break;
    }
    if (step == 0) {
        Log::Warning("RenderTarget::SetFormat: format " + std::to_string(static_cast<int>(format)) +
                     " has no four colour channels; use ARGB32, ARGBHalf or ARGB4444");
        return false;
    }
    m_format = format;
    // Only a coarser step rewrites the pixels. Going back to step 1 leaves them as they are, since
    // the rounded-off detail cannot be recovered.
    if (step != m_quantStep) {
        m_quantStep = step;
        if (step > 1) {
            for (Color32& p : m_texture->MutablePixels()) p = {Quantize(p.r), Quantize(p.g), Quantize(p.b), Quantize(p.a)};
            Commit({0, 0, m_width, m_height});
            RefreshView({0, 0, m_width, m_height});
        }
    }
    return true;
}

void RenderTarget::SetMipMaps(bool on) {
    m_texture->mipmaps = on;
    m_view->mipmaps = on;
}

// Copies the source over the mask, rounded to the current format. A source of another size is
// refused before anything is written; the copy loops rely on equal sizes.
bool RenderTarget::Load(const Texture2D& source) {
    if (source.width() != m_width || source.height() != m_height) {
        Log::Warning("RenderTarget::Load: a " + std::to_string(source.width()) + "x" + std::to_string(source.height()) +
                     " mask does not fit a " + std::to_string(m_width) + "x" + std::to_string(m_height) +
                     " target; give the starting mask the paintable texture's size");
        return false;
    }
    auto& dst = m_texture->MutablePixels();
    const auto& src = source.Pixels();
    if (m_quantStep == 1) {
        std::copy(src.begin(), src.end(), dst.begin());
    } else {
        for (size_t i = 0; i < src.size(); ++i) {
            const Color32 p = src[i];
            dst[i] = {Quantize(p.r), Quantize(p.g), Quantize(p.b), Quantize(p.a)};
        }
    }
    RefreshView({0, 0, m_width, m_height});
    Commit({0, 0, m_width, m_height});
    return true;
}

void RenderTarget::RefreshView(const PixelRect& rect) {
    // With a shared image this would replace all four channels of the mask with the display value.
    if (m_view == m_texture) return;
    // Each edge is clamped on its own: x = -5 with width 20 covers 0 to 15. A rectangle wholly
    // outside gives equal edges and writes nothing.
    const int x0 = std::clamp(rect.x, 0, m_width), x1 = std::clamp(rect.x + rect.width, 0, m_width);
    const int y0 = std::clamp(rect.y, 0, m_height), y1 = std::clamp(rect.y + rect.height, 0, m_height);
    const Color32* src = pixels();
    Color32* dst = m_view->MutablePixels().data();
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const size_t i = static_cast<size_t>(y) * m_width + x;
            const uint8_t v = DisplayValue(src[i], m_display);
            dst[i] = {v, v, v, v};
        }
    }
    m_view->MarkDirty({x0, y0, x1 - x0, y1 - y0});
    m_view->Apply();
}

// Publishes pixels already written: applies the textures and marks every tile the rectangle
// touches for the next snapshot or delta. It does not recompute a separate view's pixels; that is
// RefreshView's work.
void RenderTarget::Commit(const PixelRect& rect) {
    if (rect.Empty()) return;
    m_texture->MarkDirty(rect);
    m_texture->Apply();
    if (m_view != m_texture) {
        m_view->MarkDirty(rect);
        m_view->Apply();
    }
    const int tx0 = std::clamp(rect.x / kTile, 0, m_tilesX - 1);
    const int ty0 = std::clamp(rect.y / kTile, 0, m_tilesY - 1);
    // The -1 makes this the tile of the last pixel inside: x = 0 with width kTile marks tile 0
    // alone, not its neighbour.
    const int tx1 = std::clamp((rect.x + rect.width - 1) / kTile, 0, m_tilesX - 1);
    const int ty1 = std::clamp((rect.y + rect.height - 1) / kTile, 0, m_tilesY - 1);
    for (int ty = ty0; ty <= ty1; ++ty)
        for (int tx = tx0; tx <= tx1; ++tx) MarkDirtyIndex(static_cast<size_t>(ty) * m_tilesX + tx);
}

// Marks just the listed tiles, so a scattered change does not dirty its whole bounding rectangle.
// Indices out of range are skipped; an empty rectangle returns before the list is looked at.
void RenderTarget::Commit(const PixelRect& rect, const std::vector<int>& tiles) {
    if (rect.Empty()) return;
    m_texture->MarkDirty(rect);
    m_texture->Apply();
    if (m_view != m_texture) {
        m_view->MarkDirty(rect);
        m_view->Apply();
    }
    for (int t : tiles)
        if (t >= 0 && static_cast<size_t>(t) < m_dirtyTiles.size()) MarkDirtyIndex(static_cast<size_t>(t));
}

// Here the flags alone say what is dirty and the list stays empty. m_allDirty tells TakeSnapshot
// to rebuild the list and TakeTileDelta to refuse.
void RenderTarget::MarkAllDirty() {
    std::fill(m_dirtyTiles.begin(), m_dirtyTiles.end(), uint8_t{1});
    m_dirtyList.clear();
    m_allDirty = true;
    m_anyDirty = true;
}

void RenderTarget::ClearStale() {
    // Clears through the list, so the cost follows the number of stale tiles and not the size of
    // the target. The list must therefore be emptied last.
    for (const int t : m_staleList) m_staleTiles[static_cast<size_t>(t)] = 0;
    m_staleList.clear();
}

void RenderTarget::ReleaseSnapshot() {
    // Only this reference is dropped: a job still reading the snapshot keeps it alive through its
    // own. The next snapshot gets a new id, so outputs reduced from the old one are redone in
    // full.
    m_snapshot.reset();
    m_deltas[0].reset();
    m_deltas[1].reset();
    ClearStale();
    MarkAllDirty();
}

// Copies the listed tiles into the kept snapshot and stamps them with `serial`. The list must be
// ascending and without duplicates; `dst` and `tileSerial` must belong to m_snapshot, whose row
// serials are updated here as well.
void RenderTarget::CopyTileRuns(const std::vector<int>& sortedTiles, Color32* dst, uint64_t* tileSerial, uint64_t serial) {
    const Color32* src = pixels();
    const size_t listed = sortedTiles.size();
    for (size_t k = 0; k < listed;) {
        const int at = sortedTiles[k];
        const int ty = at / m_tilesX, tx = at % m_tilesX;
        // Joins neighbours within one tile row. With 8 tiles a row, 6, 7, 8 gives a run of 6 and
        // 7, then 8 by itself, because it starts the next row.
        int run = 1;
        while (k + run < listed && sortedTiles[k + run] == at + run && tx + run < m_tilesX) ++run;
        k += static_cast<size_t>(run);
        std::fill_n(tileSerial + at, run, serial);
        uint64_t& row = m_snapshot->rowSerial[static_cast<size_t>(ty)];
        // A row's serial must not be below that of any tile in it: ReduceJob skips the whole row
        // when this is not newer than the reader's serial.
        row = std::max(row, serial);
        const int x0 = tx * kTile, x1 = std::min(m_width, (tx + run) * kTile);
        const int y0 = ty * kTile, y1 = std::min(m_height, (ty + 1) * kTile);
        const size_t bytes = static_cast<size_t>(x1 - x0) * sizeof(Color32);
        if (bytes == kTile * sizeof(Color32)) {
            // A lone tile (the usual case): fixed-size rows the compiler copies inline.
            for (int y = y0; y < y1; ++y) {
                const size_t i = static_cast<size_t>(y) * m_width + x0;
                std::memcpy(dst + i, src + i, kTile * sizeof(Color32));
            }
        } else {
            for (int y = y0; y < y1; ++y) {
                const size_t i = static_cast<size_t>(y) * m_width + x0;
                std::memcpy(dst + i, src + i, bytes);
            }
        }
    }
}

std::shared_ptr<TileDelta> RenderTarget::MakeTileDelta() {
    auto d = std::make_shared<TileDelta>();
    // Reserved to the limit TakeTileDelta enforces, so filling a delta never reallocates.
    d->tiles.reserve(kMaxDeltaTiles);
    d->pixels.resize(kMaxDeltaTiles * TileDelta::kTilePixels);  // its pages mapped now, not mid-delta
    return d;
}

// Hands out the tiles changed since `serial`, leaving the snapshot's pixels as they were. The
// caller's output must match the snapshot's current id and serial, or changes in between would be
// missed. On null, TakeInput takes a snapshot instead.
std::shared_ptr<TileDelta> RenderTarget::TakeTileDelta(uint64_t id, uint64_t serial, int steps) {
    // The history is written below, so the copy must not be in a worker's hands.
    if (!m_snapshot || id == 0 || m_snapshot->id != id || m_snapshot->serial != serial ||
        m_snapshot->busy.load(std::memory_order_acquire))
        return nullptr;
    // After MarkAllDirty the list is empty though everything changed, so it cannot be used; a list
    // over the limit would not fit the buffer.
    if (m_allDirty || m_dirtyList.size() > kMaxDeltaTiles) return nullptr;
    if (!CanServeDeltas() || steps < 1 || steps > 4) return nullptr;
    const kernels::Halvings hv = kernels::HalvingsOf(m_width, m_height, steps);
    // Every step has to halve both sides, as ReduceDelta demands too; only then does a tile shrink
    // to a square block of its own.
    if (hv.x != steps || hv.y != steps) return nullptr;
    // Two buffers let one be filled while a job still holds the other. With both busy there is no
    // delta.
    std::shared_ptr<TileDelta>* slot = nullptr;
    for (auto& d : m_deltas)
        if (!d || !d->busy.load(std::memory_order_acquire)) {
            slot = &d;
            break;
        }
    if (!slot) return nullptr;
    // Made before any dirty state is touched, so a failed allocation loses no changes.
    if (!*slot) *slot = MakeTileDelta();
    TileDelta& d = **slot;
    d.width = m_width;
    d.height = m_height;
    d.tilesX = m_tilesX;
    d.id = id;
    d.fromSerial = serial;
    d.tiles.clear();
    // With nothing painted the serial stays put and the delta carries no tiles, which ReduceDelta
    // accepts as an update that changes nothing.
    if (m_anyDirty && !m_dirtyList.empty()) {
        // Marking order will do: each tile is reduced on its own. The tile serials are
        // written by the next TakeSnapshot (with this serial or a later delta's: a
        // later one only makes other readers refresh a tile again).
        m_staleSerial = ++m_snapshot->serial;
        const Color32* src = pixels();
        Color32* out = d.data();
        for (const int t : m_dirtyList) {
            const int ty = t / m_tilesX, tx = t % m_tilesX;
            // The tile's top left pixel. The rows below are copied without clamping at the edges,
            // so the target has to divide into whole tiles.
            const Color32* from = src + static_cast<size_t>(ty) * kTile * m_width + static_cast<size_t>(tx) * kTile;
            for (int y = 0; y < kTile; ++y, out += kTile)
                std::memcpy(out, from + static_cast<size_t>(y) * m_width, kTile * sizeof(Color32));
            d.tiles.push_back(t);
            // The snapshot still holds this tile's old pixels, so it is noted for the next
            // TakeSnapshot to copy. The flag keeps a tile taken by several deltas listed once.
            if (!m_staleTiles[static_cast<size_t>(t)]) {
                m_staleTiles[static_cast<size_t>(t)] = 1;
                m_staleList.push_back(t);
            }
            m_dirtyTiles[static_cast<size_t>(t)] = 0;
        }
    }
    // ReduceDelta stores this as the output's new serial, so deltas chain: one goes from 5 to 6,
    // the next from 6 to 7. The snapshot then stamps the tiles of both with 7.
    d.serial = m_snapshot->serial;
    m_dirtyList.clear();
    m_anyDirty = false;
    d.busy.store(true, std::memory_order_relaxed);
    return *slot;
}

// Returns a copy of the mask that painting will not touch. A free snapshot is brought up to date
// tile by tile; one still busy is left to its reader and replaced by a full copy.
std::shared_ptr<PixelSnapshot> RenderTarget::TakeSnapshot() {
    const Color32* src = pixels();
    const size_t count = static_cast<size_t>(m_width) * m_height;
    if (!m_snapshot || m_snapshot->busy.load(std::memory_order_acquire)) {
        // Counts only the full copies forced by a busy snapshot, not the first one.
        if (m_snapshot) ++m_fullCopies;
        m_snapshot = std::make_shared<PixelSnapshot>();
        m_snapshot->width = m_width;
        m_snapshot->height = m_height;
        m_snapshot->pixels.assign(src, src + count);
        static std::atomic<uint64_t> nextId{1};
        // Ids are unique across all targets and start at 1, leaving 0 to mean that a job's output
        // holds nothing usable.
        m_snapshot->id = nextId.fetch_add(1, std::memory_order_relaxed);
        m_snapshot->serial = 1;
        m_snapshot->tilesX = m_tilesX;
        m_snapshot->tilesY = m_tilesY;
        m_snapshot->tileSerial.assign(m_dirtyTiles.size(), 1);
        m_snapshot->rowSerial.assign(static_cast<size_t>(m_tilesY), 1);
        ClearStale();  // the whole texture was just copied
        // The delta buffers come with the first full copy, not with a later, small
        // read-back.
        for (auto& d : m_deltas)
            if (!d && CanServeDeltas()) d = MakeTileDelta();
    } else {
        // Stale tiles go before dirty ones. A tile on both lists is copied twice and ends with the
        // newer serial; the other way round the older serial would win, and a reader already at it
        // would skip the tile.
        if (!m_staleList.empty()) {
            // What deltas took since: the texture still holds it (anything painted
            // since is marked too and gets this snapshot's serial below).
            std::sort(m_staleList.begin(), m_staleList.end());
            CopyTileRuns(m_staleList, m_snapshot->pixels.data(), m_snapshot->tileSerial.data(), m_staleSerial);
            ClearStale();
        }
        // If nothing was painted the serial does not move, so a reader already at it has no tiles
        // to refresh.
        if (m_anyDirty) {
            if (m_allDirty) {
                // Rebuilt from the flags in ascending order, so this branch needs no sort.
                m_dirtyList.clear();
                for (size_t t = 0; t < m_dirtyTiles.size(); ++t)
                    if (m_dirtyTiles[t]) m_dirtyList.push_back(static_cast<int>(t));
            } else {
                // Row-major order puts a row's neighbouring tiles side by side (one copy
                // per run) and walks the image forwards.
                std::sort(m_dirtyList.begin(), m_dirtyList.end());
            }
            const uint64_t serial = ++m_snapshot->serial;
            CopyTileRuns(m_dirtyList, m_snapshot->pixels.data(), m_snapshot->tileSerial.data(), serial);
        }
    }
    // Reached after a full copy as well, which has taken every change. Clearing by the list is
    // enough unless everything was marked, when the list may be empty and all the flags are reset.
    for (const int t : m_dirtyList) m_dirtyTiles[static_cast<size_t>(t)] = 0;
    if (m_allDirty) std::fill(m_dirtyTiles.begin(), m_dirtyTiles.end(), uint8_t{0});
    m_dirtyList.clear();
    m_allDirty = false;
    m_anyDirty = false;
    // Stays set until Finish or ReleaseInput clears it; while it is set, the next TakeSnapshot
    // makes a full copy and TakeTileDelta refuses.
    m_snapshot->busy.store(true, std::memory_order_relaxed);
    return m_snapshot;
}

} // namespace rw::paint
