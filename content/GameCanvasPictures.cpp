// The in-game interface's pictures, drawn into textures in code: rounded boxes, the
// crosshair ring, coin and ticket icons, a side view of each washer gun, the loading
// screen's scenes and the ad break's splash frames. Deterministic; the larger pictures
// are drawn once and shared by every build of the canvas.
#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

#include "content/GameCanvasParts.h"

#include "content/WasherGuns.h"

namespace content::canvas {

namespace {

// A small RGBA float raster with anti-aliased shapes (coverage from signed distances).
class Raster {
public:
    Raster(int w, int h, glm::vec4 fill = glm::vec4(0.0f)) : m_w(w), m_h(h), m_px(static_cast<size_t>(w * h), fill) {}
    int w() const { return m_w; }
    int h() const { return m_h; }

    // Coverage function over pixel centres (x right, y up), painted over with `c`.
    template <class Sdf> void Shape(glm::vec4 c, Sdf sdf) {
        for (int y = 0; y < m_h; ++y)
            for (int x = 0; x < m_w; ++x) {
                const float d = sdf(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
                const float cover = std::clamp(0.5f - d, 0.0f, 1.0f);
                if (cover > 0.0f) Blend(x, y, c, cover);
            }
    }
    void Circle(glm::vec2 centre, float r, glm::vec4 c) {
        Shape(c, [=](float x, float y) { return glm::length(glm::vec2(x, y) - centre) - r; });
    }
    void RingShape(glm::vec2 centre, float r, float width, glm::vec4 c) {
        Shape(c, [=](float x, float y) { return std::abs(glm::length(glm::vec2(x, y) - centre) - r) - width * 0.5f; });
    }
    void Box(glm::vec2 min, glm::vec2 max, float radius, glm::vec4 c) {
        const glm::vec2 centre = (min + max) * 0.5f, half = (max - min) * 0.5f;
        Shape(c, [=](float x, float y) {
            const glm::vec2 q = glm::abs(glm::vec2(x, y) - centre) - half + glm::vec2(radius);
            return glm::length(glm::max(q, glm::vec2(0.0f))) + std::min(std::max(q.x, q.y), 0.0f) - radius;
        });
    }
    // A convex polygon (points counter-clockwise, y up; clockwise ones draw nothing).
    void Polygon(const std::vector<glm::vec2>& pts, glm::vec4 c) {
        Shape(c, [&](float x, float y) {
            float d = -1e9f;
            for (size_t i = 0; i < pts.size(); ++i) {
                const glm::vec2 a = pts[i], b = pts[(i + 1) % pts.size()];
                const glm::vec2 n = glm::normalize(glm::vec2(b.y - a.y, a.x - b.x));  // outward
                d = std::max(d, glm::dot(glm::vec2(x, y) - a, n));
            }
            return d;
        });
    }
    void VerticalGradient(glm::vec4 bottom, glm::vec4 top, int y0 = 0, int y1 = -1) {
        if (y1 < 0) y1 = m_h;
        for (int y = y0; y < y1; ++y) {
            const float t = static_cast<float>(y - y0) / static_cast<float>(std::max(1, y1 - y0 - 1));
            for (int x = 0; x < m_w; ++x) At(x, y) = glm::mix(bottom, top, t);
        }
    }

    std::shared_ptr<rw::Texture2D> Texture(const std::string& name) const {
        auto tex = std::make_shared<rw::Texture2D>(name, m_w, m_h);
        auto& px = tex->MutablePixels();
        auto c8 = [](float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
        for (size_t i = 0; i < m_px.size(); ++i) {
            const glm::vec4 c = m_px[i];
            // Straight alpha; colour under transparent texels kept white so edges filter clean.
            const glm::vec3 rgb = c.a > 0.0f ? glm::vec3(c) : glm::vec3(1.0f);
            px[i] = {c8(rgb.r), c8(rgb.g), c8(rgb.b), c8(c.a)};
        }
        tex->MarkDirty({0, 0, m_w, m_h});
        tex->Apply();
        return tex;
    }

private:
    glm::vec4& At(int x, int y) { return m_px[static_cast<size_t>(y * m_w + x)]; }
    void Blend(int x, int y, glm::vec4 c, float cover) {
        glm::vec4& d = At(x, y);
        const float a = c.a * cover;
        const float outA = a + d.a * (1.0f - a);
        if (outA <= 0.0f) return;
        const glm::vec3 rgb = (glm::vec3(c) * a + glm::vec3(d) * d.a * (1.0f - a)) / outA;
        d = glm::vec4(rgb, outA);
    }

    int m_w, m_h;
    std::vector<glm::vec4> m_px;
};

rw::Sprite Whole(std::shared_ptr<rw::Texture2D> tex) { return rw::Sprite{std::move(tex), {}}; }

glm::vec4 Shade(glm::vec4 c, float k) { return {glm::vec3(c) * k, c.a}; }

const glm::vec4 kWhite{1.0f};

} // namespace

rw::Sprite RoundedBox(glm::vec2 size, float radius) {
    // Half resolution is plenty: the texture is filtered and the shapes are soft.
    const int w = std::max(8, static_cast<int>(std::lround(size.x * 0.5f)));
    const int h = std::max(8, static_cast<int>(std::lround(size.y * 0.5f)));
    const int r = std::max(1, static_cast<int>(std::lround(radius * 0.5f)));
    Raster img(w, h);
    img.Box({0.0f, 0.0f}, {static_cast<float>(w), static_cast<float>(h)}, static_cast<float>(std::min({r, w / 2, h / 2})),
            kWhite);
    rw::Sprite s = Whole(img.Texture("UI Box " + std::to_string(w) + "x" + std::to_string(h)));
    s.texture->mipmaps = false;
    return s;
}

rw::Sprite Disc() {
    // Made once and shared: the pictures never change, and the canvas is built
    // again with every gameplay scene.
    static const auto made = [] {
        Raster img(64, 64);
        img.Circle({32, 32}, 31, kWhite);
        return Whole(img.Texture("UI Disc"));
    }();
    return made;
}

rw::Sprite Ring() {
    // Made once and shared: the pictures never change, and the canvas is built
    // again with every gameplay scene.
    static const auto made = [] {
        Raster img(128, 128);
        img.RingShape({64, 64}, 54, 14, kWhite);
        return Whole(img.Texture("UI Ring"));
    }();
    return made;
}

rw::Sprite CoinIcon() {
    // Made once and shared: the pictures never change, and the canvas is built
    // again with every gameplay scene.
    static const auto made = [] {
        Raster img(64, 64);
        img.Circle({32, 32}, 30, Shade(kCoin, 0.75f));
        img.Circle({32, 33}, 25, kCoin);
        img.Box({27, 18}, {37, 48}, 4, Shade(kCoin, 0.7f));  // the stamped bar
        return Whole(img.Texture("UI Coin"));
    }();
    return made;
}

rw::Sprite TicketIcon() {
    // Made once and shared: the pictures never change, and the canvas is built
    // again with every gameplay scene.
    static const auto made = [] {
        Raster img(64, 64);
        img.Box({4, 14}, {60, 50}, 6, kTicket);
        for (int y = 18; y < 48; y += 6) img.Box({40, float(y)}, {43, float(y + 3)}, 1, Shade(kTicket, 0.65f));
        img.Box({12, 26}, {34, 38}, 3, glm::vec4(1.0f, 1.0f, 1.0f, 0.85f));
        return Whole(img.Texture("UI Ticket"));
    }();
    return made;
}

rw::Sprite GunPicture(InventoryType type) {
    // Made once per gun and shared (the canvas is built again with every gameplay scene).
    static std::map<int32_t, rw::Sprite> made;
    const auto key = static_cast<int32_t>(type);
    if (auto it = made.find(key); it != made.end()) return it->second;
    const WasherGunSpec& spec = WasherGunSpecFor(type);
    const glm::vec4 body = spec.color, dark = Shade(spec.color, 0.62f);
    const glm::vec4 steel{0.72f, 0.75f, 0.8f, 1.0f}, rubber{0.13f, 0.13f, 0.15f, 1.0f};
    const glm::vec4 water{0.7f, 0.9f, 1.0f, 0.55f};
    Raster img(320, 160);
    // Lance length and nozzle by kind: wider fans are shorter, beams the longest.
    const float lance = 70.0f + 12.0f * static_cast<float>(key);
    const float lanceEnd = 150.0f + lance;
    // Water leaving the nozzle: a fan for the fan guns, a thin beam for the others.
    if (spec.shape == rw::ParticleShapeType::Fan) {
        const float spread = spec.angle * 1.1f;
        img.Polygon({{lanceEnd + 8, 104}, {318, 104 - spread}, {318, 104 + spread}}, water);
    } else {
        img.Box({lanceEnd + 8, 101}, {318, 107}, 3, water);
    }
    img.Box({140, 99}, {lanceEnd, 109}, 4, steel);                      // lance
    img.Box({lanceEnd - 4, 95}, {lanceEnd + 12, 113}, 4, rubber);        // nozzle
    if (spec.spins) img.RingShape({lanceEnd + 4, 104}, 14, 4, dark);     // the rotor
    img.Polygon({{40, 26}, {70, 26}, {82, 96}, {52, 96}}, rubber);        // grip (leaning back)
    img.Box({30, 86}, {150, 124}, 12, body);                             // housing
    img.Box({36, 114}, {144, 122}, 5, Shade(body, 1.2f));                // highlight
    img.Box({84, 70}, {94, 90}, 3, dark);                                // trigger
    img.Box({60, 124}, {120, 134}, 4, dark);                             // top rail
    img.Circle({30, 105}, 11, rubber);                                   // hose stub
    return made[key] = Whole(img.Texture(std::string("UI Gun ") + ToString(type)));
}

std::vector<rw::Sprite> LoadingSlides() {
    // Made once and shared: the pictures never change, and the canvas is built
    // again with every gameplay scene.
    static const auto made = [] {
        std::vector<rw::Sprite> out;
        const int W = 320, H = 180;
        {   // A van in the drive, half washed, under a blue sky.
            Raster img(W, H);
            img.VerticalGradient({0.55f, 0.78f, 0.95f, 1}, {0.2f, 0.45f, 0.8f, 1}, 60, H);
            img.VerticalGradient({0.35f, 0.36f, 0.38f, 1}, {0.5f, 0.5f, 0.52f, 1}, 0, 60);
            img.Circle({270, 150}, 16, {1.0f, 0.95f, 0.7f, 1});
            img.Box({70, 38}, {250, 120}, 14, {0.52f, 0.44f, 0.3f, 1});   // dirty body
            img.Box({70, 38}, {160, 120}, 14, {0.95f, 0.96f, 0.98f, 1});   // the clean half
            img.Box({195, 80}, {245, 112}, 6, {0.3f, 0.45f, 0.6f, 1});     // windscreen
            img.Circle({110, 38}, 17, {0.1f, 0.1f, 0.12f, 1});
            img.Circle({210, 38}, 17, {0.1f, 0.1f, 0.12f, 1});
            img.Polygon({{20, 40}, {150, 92}, {150, 100}}, {0.75f, 0.92f, 1.0f, 0.75f});  // the jet
            out.push_back(Whole(img.Texture("Loading Van")));
        }
        {   // A brick wall with a clean stripe and the dirt coming off.
            Raster img(W, H, {0.42f, 0.3f, 0.22f, 1});
            for (int row = 0; row < 9; ++row)
                for (int col = -1; col < 9; ++col) {
                    const float x0 = static_cast<float>(col * 40 + (row % 2) * 20), y0 = static_cast<float>(row * 20);
                    img.Box({x0 + 2, y0 + 2}, {x0 + 38, y0 + 18}, 3, {0.5f, 0.36f, 0.27f, 1});
                }
            img.Box({110, 0}, {210, 180}, 0, {0.85f, 0.55f, 0.42f, 0.9f});  // the washed band
            for (int i = 0; i < 8; ++i)
                img.Circle({115.0f + 12.0f * static_cast<float>(i), 20.0f + 19.0f * static_cast<float>((i * 5) % 8)}, 5,
                           {0.8f, 0.93f, 1.0f, 0.8f});
            out.push_back(Whole(img.Texture("Loading Wall")));
        }
        {   // A yard at sunset: a house, a fence and a sparkling clean patio.
            Raster img(W, H);
            img.VerticalGradient({1.0f, 0.62f, 0.35f, 1}, {0.35f, 0.3f, 0.6f, 1}, 50, H);
            img.VerticalGradient({0.25f, 0.45f, 0.25f, 1}, {0.35f, 0.58f, 0.3f, 1}, 0, 50);
            img.Box({60, 50}, {180, 120}, 2, {0.9f, 0.85f, 0.75f, 1});
            img.Polygon({{50, 120}, {190, 120}, {120, 160}}, {0.6f, 0.25f, 0.2f, 1});
            img.Box({105, 50}, {135, 95}, 2, {0.45f, 0.3f, 0.2f, 1});
            for (int x = 200; x < 320; x += 16) img.Box({float(x), 40}, {float(x + 8), 80}, 2, {0.95f, 0.95f, 0.92f, 1});
            img.Box({200, 22}, {320, 30}, 0, {0.8f, 0.82f, 0.85f, 1});
            for (int i = 0; i < 5; ++i)
                img.Polygon({{230.0f + 18 * i, 12}, {234.0f + 18 * i, 16}, {230.0f + 18 * i, 20}, {226.0f + 18 * i, 16}},
                            {1, 1, 1, 0.9f});
            out.push_back(Whole(img.Texture("Loading Yard")));
        }
        return out;
    }();
    return made;
}

std::vector<rw::Sprite> AdBreakFrames() {
    // Made once and shared: the pictures never change, and the canvas is built
    // again with every gameplay scene.
    static const auto made = [] {
        std::vector<rw::Sprite> out;
        constexpr int kFrames = 10;
        for (int f = 0; f < kFrames; ++f) {
            const float t = static_cast<float>(f) / static_cast<float>(kFrames - 1);
            Raster img(128, 128);
            img.Circle({64, 64}, 20.0f + 36.0f * t, {kAccent.r, kAccent.g, kAccent.b, 0.35f * (1.0f - t) + 0.15f});
            img.RingShape({64, 64}, 16.0f + 44.0f * t, 5, {1, 1, 1, 0.9f - 0.5f * t});
            for (int k = 0; k < 8; ++k) {
                const float a = glm::radians(45.0f * static_cast<float>(k) + 20.0f * t);
                const float r = 12.0f + 46.0f * t;
                img.Circle({64 + std::cos(a) * r, 64 + std::sin(a) * r}, 5.0f - 2.0f * t, {0.85f, 0.95f, 1.0f, 1});
            }
            img.Circle({64, 64}, 12.0f * (1.0f - 0.5f * t), kWhite);
            out.push_back(Whole(img.Texture("AdBreak " + std::to_string(f))));
        }
        return out;
    }();
    return made;
}

std::vector<std::string> LoadingTips() {
    return {
        "Aim at anything dirty: the panel under the crosshair shows how clean it is.",
        "Lost a spot? Press DIRT (or F) and what is still dirty glows for a moment.",
        "Turn the nozzle (R) to sweep wide surfaces in fewer passes.",
        "Step closer: water only cleans within your gun's reach.",
        "Every finished level pays coins and tickets. Save up for a stronger gun!",
        "Tired arms? Pause any time; the dirt will wait for you.",
    };
}

} // namespace content::canvas
