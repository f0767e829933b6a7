// Checker, dirt-mask and grime textures.
#include "content/ProceduralTextures.h"

#include <algorithm>
#include <cmath>

namespace content::ProceduralTextures {

namespace {
// Mixes lattice coordinates and seed in unsigned arithmetic, so overflow and negative coordinates
// simply wrap. The low 24 bits fit a float exactly, giving 0..1 with both ends included.
float Hash(int x, int y, uint32_t seed) {
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return static_cast<float>(h & 0xFFFFFFu) / static_cast<float>(0xFFFFFF);
}
// The slope is zero at t = 0 and t = 1, so neighbouring noise cells join without a crease.
float Smooth(float t) { return t * t * (3.0f - 2.0f * t); }
uint8_t Byte(float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }
} // namespace

// Blends hashed lattice corners per octave, each octave with twice the cells and half the weight
// of the last. Needs `octaves` >= 1 and `period` >= 1, as they become divisors.
float TilingNoise(float x, float y, int period, uint32_t seed, int octaves) {
    float sum = 0.0f, amp = 0.5f, norm = 0.0f;
    for (int o = 0; o < octaves; ++o) {
        int p = period << o;
        float fx = x * static_cast<float>(p), fy = y * static_cast<float>(p);
        int x0 = static_cast<int>(std::floor(fx)), y0 = static_cast<int>(std::floor(fy));
        float tx = Smooth(fx - static_cast<float>(x0)), ty = Smooth(fy - static_cast<float>(y0));
        // The double modulo also wraps negative indices: with p = 8, -1 becomes 7 and 8 becomes 0,
        // so the right edge meets the left.
        auto at = [&](int i, int j) { return Hash(((i % p) + p) % p, ((j % p) + p) % p, seed + static_cast<uint32_t>(o)); };
        float a = at(x0, y0), b = at(x0 + 1, y0), c = at(x0, y0 + 1), d = at(x0 + 1, y0 + 1);
        sum += amp * ((a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty);
        norm += amp;
        amp *= 0.5f;
    }
    // Four octaves weigh 0.9375 together; dividing by that restores the 0..1 range.
    return sum / norm;
}

std::shared_ptr<rw::Texture2D> Checker(std::string name, int size, int cells, rw::Color32 a, rw::Color32 b) {
    auto t = std::make_shared<rw::Texture2D>(std::move(name), size, size);
    cells = std::max(cells, 1);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Integer division picks the cell: at size 256 with 8 cells, x = 32 starts cell 1.
            int cx = x * cells / size, cy = y * cells / size;
            t->SetPixel(x, y, ((cx + cy) & 1) ? b : a);
        }
    t->Apply();
    return t;
}

std::shared_ptr<rw::Texture2D> DirtMask(std::string name, int size, uint32_t seed, float coverage) {
    auto t = std::make_shared<rw::Texture2D>(std::move(name), size, size, rw::Color32{255, 255, 255, 0});
    // Threshold of a fine noise so that about `coverage` of it lies above, with soft
    // edges; a coarse noise varies how thick the dirt is from place to place.
    const float threshold = 1.0f - std::clamp(coverage, 0.0f, 1.0f);
    const float lo = 0.5f - 0.22f, hi = 0.5f + 0.22f;  // the noise mostly lives here
    // Coverage 0.55 gives threshold 0.45 and cut = 0.28 + 0.44 * 0.45 = 0.478.
    const float cut = lo + (hi - lo) * threshold;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            float u = (x + 0.5f) / size, v = (y + 0.5f) / size;
            float n = TilingNoise(u, v, 20, seed, 4);
            // The seed offset keeps this coarse noise from reusing the lattices of the fine one,
            // which takes seed to seed + 3.
            float thick = 0.55f + 0.45f * TilingNoise(u, v, 6, seed + 101, 2);
            // A ramp 0.18 wide centred on the cut: for 0.478, alpha is 0 at 0.388 and 1 at 0.568.
            float a = std::clamp((n - cut) / 0.18f + 0.5f, 0.0f, 1.0f);
            a = a * a * (3.0f - 2.0f * a);
            t->SetPixel(x, y, {255, 255, 255, Byte(a * std::min(1.0f, thick * 1.25f))});
        }
    t->Apply();
    return t;
}

std::shared_ptr<rw::Texture2D> Grime(std::string name, int size, uint32_t seed) {
    auto t = std::make_shared<rw::Texture2D>(std::move(name), size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            float n = TilingNoise((x + 0.5f) / size, (y + 0.5f) / size, 8, seed, 4);
            // Brightness runs from 0.4 to 1.0, averaging about 0.7; the smaller green and blue
            // factors warm it.
            float v = 0.7f + 0.6f * (n - 0.5f);
            t->SetPixel(x, y, {Byte(v), Byte(v * 0.95f), Byte(v * 0.88f), 255});
        }
    t->Apply();
    return t;
}

} // namespace content::ProceduralTextures
