// A CPU-side RGBA8 texture: loaded from PNG, generated in code, or painted into. The
// renderer uploads the region that changed since its last upload.
//
// Usage:
//   auto tex = std::make_shared<rw::Texture2D>("Dirt", 256, 256);
//   tex->SetPixel(3, 4, {255, 0, 0, 255});
//   tex->Apply();                          // marks the changed region for upload
//
// Contract: pixels are row-major from the bottom row up (texture coordinate v = 0 is
// row 0). Writes widen the pending dirty rectangle; Apply() makes it visible to the
// renderer, which takes it with TakeUploadRegion().
//
// CPU copy: a renderer may give the CPU copy up once the image is on the GPU and has
// not changed for a while (ReleasePixels, renderer side). Every access to the pixels
// (Pixels, MutablePixels, GetPixel, SetPixel, copying or moving the texture) first takes
// them back through the renderer's restore (an exact read of the GPU copy, on the main
// thread, where the renderer runs); pixelsResident() tells whether they are held now.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace rw {

struct Color32 {
    uint8_t r = 0, g = 0, b = 0, a = 0;
    bool operator==(const Color32&) const = default;
};

struct PixelRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool Empty() const { return width <= 0 || height <= 0; }
    PixelRect Union(const PixelRect& o) const;
};

class Texture2D {
public:
    Texture2D(std::string name, int width, int height, Color32 fill = {255, 255, 255, 255});
    Texture2D(const Texture2D& o);
    Texture2D(Texture2D&& o) noexcept;
    Texture2D& operator=(const Texture2D& o);
    Texture2D& operator=(Texture2D&& o) noexcept;

    // Reads a PNG (or any format stb_image reads); std::nullopt when it cannot.
    static std::optional<Texture2D> FromFile(const std::filesystem::path& file);

    const std::string& name() const { return m_name; }
    int width() const { return m_width; }
    int height() const { return m_height; }

    Color32 GetPixel(int x, int y) const;
    void SetPixel(int x, int y, Color32 c);
    const std::vector<Color32>& Pixels() const {
        EnsureResident();
        return m_pixels;
    }
    // Direct access for bulk writers (painting); call MarkDirty for what changed.
    std::vector<Color32>& MutablePixels() {
        EnsureResident();
        return m_pixels;
    }
    void MarkDirty(const PixelRect& rect);
    void Apply();

    // Renderer side: the region applied since the last call (empty when none).
    PixelRect TakeUploadRegion();
    uint64_t Version() const { return m_version; }
    // Gives the CPU copy up; `restore` returns the width() x height() pixels again and
    // is called (once) at the first access. Ignored while nothing is held to give up.
    void ReleasePixels(std::function<std::vector<Color32>()> restore);
    bool pixelsResident() const { return !m_restore; }
    void EnsureResident() const {
        if (m_restore) Restore();
    }
    // Expires when this texture is destroyed or given other contents by assignment (a
    // renderer keyed by address tells a new texture at the same address from the old).
    std::weak_ptr<const void> life() const { return m_life; }

    bool mipmaps = true;

private:
    std::string m_name;
    int m_width = 0, m_height = 0;
    void Restore() const;

    mutable std::vector<Color32> m_pixels;
    mutable std::function<std::vector<Color32>()> m_restore;  // set while the pixels are given up
    std::shared_ptr<const char> m_life = std::make_shared<const char>('\0');
    PixelRect m_pending;
    PixelRect m_applied;
    uint64_t m_version = 0;
};

} // namespace rw
