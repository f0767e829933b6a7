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
#include "content/look/Raster.h"

namespace content::canvas {

namespace {

using look::Raster;

rw::Sprite Whole(std::shared_ptr<rw::Texture2D> tex) { return rw::Sprite{std::move(tex), {}}; }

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

rw::Sprite Disc() { return look::IconSprite(look::Icon::Disc); }

rw::Sprite Ring() { return look::IconSprite(look::Icon::Ring); }

rw::Sprite CoinIcon() { return look::IconSprite(look::Icon::Coin); }

rw::Sprite TicketIcon() { return look::IconSprite(look::Icon::Ticket); }

rw::Sprite GunPicture(InventoryType type) { return look::GunIcon(type, 320); }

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
