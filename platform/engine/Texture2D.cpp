// CPU texture storage and dirty-region bookkeeping.
#include "engine/Texture2D.h"

#include <algorithm>
#include <cassert>

#include <stb/stb_image.h>

#include "engine/UntrustedInput.h"

namespace rw {

// Holds the pixels and tracks changes in two stages: writes widen m_pending, Apply folds that into
// m_applied and raises the version, and TakeUploadRegion hands the result over and clears it. The
// pixel vector may be empty between ReleasePixels and the next access, so code here that touches
// it calls EnsureResident first.
PixelRect PixelRect::Union(const PixelRect& o) const {
    // Empty rectangles are skipped, not merged: a default one at 0,0 joined with {5, 5, 1, 1}
    // would otherwise grow to {0, 0, 6, 6}.
    if (Empty()) return o;
    if (o.Empty()) return *this;
    int x0 = std::min(x, o.x), y0 = std::min(y, o.y);
    int x1 = std::max(x + width, o.x + o.width), y1 = std::max(y + height, o.y + o.height);
    return {x0, y0, x1 - x0, y1 - y0};
}

// The whole image starts out as applied, so the first upload takes all of it without a call to
// Apply.
Texture2D::Texture2D(std::string name, int width, int height, Color32 fill)
    : m_name(std::move(name)), m_width(std::max(width, 1)), m_height(std::max(height, 1)),
      m_pixels(static_cast<size_t>(m_width) * m_height, fill),
      m_applied{0, 0, m_width, m_height} {}

// The source is restored before its vector is read; the copy gets no restore callback and a life
// token of its own.
Texture2D::Texture2D(const Texture2D& o)
    : m_name(o.m_name), m_width(o.m_width), m_height(o.m_height), m_pixels((o.EnsureResident(), o.m_pixels)),
      m_pending(o.m_pending), m_applied(o.m_applied), m_version(o.m_version), mipmaps(o.mipmaps) {}

Texture2D::Texture2D(Texture2D&& o) noexcept
    : m_name(std::move(o.m_name)), m_width(o.m_width), m_height(o.m_height),
      m_pixels((o.EnsureResident(), std::move(o.m_pixels))), m_pending(o.m_pending), m_applied(o.m_applied),
      m_version(o.m_version), mipmaps(o.mipmaps) {}

Texture2D& Texture2D::operator=(const Texture2D& o) {
    if (this == &o) return *this;
    Texture2D copy(o);
    return *this = std::move(copy);
}

Texture2D& Texture2D::operator=(Texture2D&& o) noexcept {
    if (this == &o) return *this;
    o.EnsureResident();
    m_name = std::move(o.m_name);
    m_width = o.m_width;
    m_height = o.m_height;
    m_pixels = std::move(o.m_pixels);
    // A callback left from the old contents would overwrite the new pixels at the next access.
    m_restore = nullptr;
    m_life = std::make_shared<const char>('\0');  // other contents: what a renderer held for the old ones is stale
    m_pending = o.m_pending;
    m_applied = o.m_applied;
    m_version = o.m_version;
    mipmaps = o.mipmaps;
    return *this;
}

void Texture2D::ReleasePixels(std::function<std::vector<Color32>()> restore) {
    if (!restore || m_restore || m_pixels.empty()) return;
    // Swapping with a temporary frees the memory; clear() would keep the capacity.
    std::vector<Color32>().swap(m_pixels);
    m_restore = std::move(restore);
}

void Texture2D::Restore() const {
    // The callback is detached before it runs, so touching this texture from inside it cannot
    // start a second restore.
    auto restore = std::move(m_restore);
    m_restore = nullptr;
    m_pixels = restore();
    // Keeps the width times height size that the indexing relies on, even if the callback returns
    // fewer pixels.
    m_pixels.resize(static_cast<size_t>(m_width) * m_height);
}

std::optional<Texture2D> Texture2D::FromFile(const std::filesystem::path& file) {
    // Read without blocking (a pipe in the file's place never stalls the game), bounded.
    constexpr std::size_t kMaxFileBytes = 64u << 20;
    constexpr long long kMaxPixels = 8192LL * 8192LL;
    untrusted::FileRead read = untrusted::ReadRegularFile(file, kMaxFileBytes);
    if (read.status != untrusted::FileStatus::Ok) return std::nullopt;
    const auto* bytes = reinterpret_cast<const stbi_uc*>(read.text.data());
    const int size = static_cast<int>(read.text.size());
    int w = 0, h = 0, channels = 0;
    // The size is checked from the header before decoding, and multiplied as long long because two
    // large ints could overflow.
    if (!stbi_info_from_memory(bytes, size, &w, &h, &channels) || w <= 0 || h <= 0 ||
        static_cast<long long>(w) * h > kMaxPixels)
        return std::nullopt;
    stbi_set_flip_vertically_on_load(1);
    // Asking for 4 channels makes each pixel four bytes, as in Color32, whatever the file holds.
    unsigned char* data = stbi_load_from_memory(bytes, size, &w, &h, &channels, 4);
    if (!data) return std::nullopt;
    Texture2D tex(file.stem().string(), w, h);
    std::copy_n(reinterpret_cast<const Color32*>(data), static_cast<size_t>(w) * h, tex.MutablePixels().begin());
    stbi_image_free(data);
    return tex;
}

Color32 Texture2D::GetPixel(int x, int y) const {
    EnsureResident();
    x = std::clamp(x, 0, m_width - 1);
    y = std::clamp(y, 0, m_height - 1);
    return m_pixels[static_cast<size_t>(y) * m_width + x];
}

void Texture2D::SetPixel(int x, int y, Color32 c) {
    // Tested before EnsureResident, so an ignored write does not cause a restore.
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return;
    EnsureResident();
    m_pixels[static_cast<size_t>(y) * m_width + x] = c;
    m_pending = m_pending.Union({x, y, 1, 1});
}

// Clamps both edges, not the size: x -3 with width 5 becomes x 0 with width 2. A rectangle wholly
// outside ends up empty and Union drops it.
void Texture2D::MarkDirty(const PixelRect& rect) {
    int x0 = std::clamp(rect.x, 0, m_width), y0 = std::clamp(rect.y, 0, m_height);
    int x1 = std::clamp(rect.x + rect.width, 0, m_width), y1 = std::clamp(rect.y + rect.height, 0, m_height);
    m_pending = m_pending.Union({x0, y0, x1 - x0, y1 - y0});
}

void Texture2D::Apply() {
    if (m_pending.Empty()) return;
    // Joined, not replaced, since several Apply calls may come before one upload.
    m_applied = m_applied.Union(m_pending);
    m_pending = {};
    ++m_version;
}

PixelRect Texture2D::TakeUploadRegion() {
    PixelRect r = m_applied;
    m_applied = {};
    return r;
}

} // namespace rw
