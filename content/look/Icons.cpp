// The icons' drawings (128 x 128, y up).
#include "content/look/Icons.h"

#include <algorithm>
#include <array>
#include <utility>
#include <cmath>
#include <map>
#include <string>

#include "content/look/Raster.h"
#include "content/look/Style.h"
#include "content/WasherGuns.h"

namespace content::look {

namespace {

// Paints small pictures from geometric shapes on a transparent 128-unit square and keeps each
// finished sprite in a static map. IconSprite and GunIcon look in their own maps first and paint
// only when the key is new, so later calls get the stored sprite. Within a drawing the order
// carries meaning: later shapes cover earlier ones, and an erased hole cuts what was painted
// before it but leaves later shapes whole. Coordinates stay in units of this square even when a
// gun picture is made at another texel size.
constexpr int kSize = 128;
const glm::vec4 kWhite{1.0f};

glm::vec4 Shade(glm::vec4 c, float k) { return {glm::clamp(glm::vec3(c) * k, 0.0f, 1.0f), c.a}; }

void DrawArrowHead(Raster& img, glm::vec2 tip, glm::vec2 dir, float size, glm::vec4 c) {
    // The tip is the anchor: the base lies size behind it and is 1.5 times size wide, half on
    // either side along n, which is dir turned a quarter anticlockwise. dir must not be zero,
    // since it is normalised.
    const glm::vec2 d = glm::normalize(dir), n{-d.y, d.x};
    const glm::vec2 back = tip - d * size;
    std::vector<glm::vec2> tri{tip, back + n * size * 0.75f, back - n * size * 0.75f};
    // Counter-clockwise order for the polygon painter.
    const glm::vec2 e1 = tri[1] - tri[0], e2 = tri[2] - tri[0];
    if (e1.x * e2.y - e1.y * e2.x < 0.0f) std::swap(tri[1], tri[2]);
    img.Polygon(tri, c);
}

// An arc from a0 to a1 (counter-clockwise) with an arrow head at its a1 end.
void TurnArrow(Raster& img, glm::vec2 centre, float r, float width, float a0, float a1) {
    img.ArcShape(centre, r, width, a0, a1 - 14.0f, kWhite);
    const float t = glm::radians(a1 - 14.0f);
    const glm::vec2 end = centre + r * glm::vec2(std::cos(t), std::sin(t));
    const glm::vec2 tangent{-std::sin(t), std::cos(t)};
    // The band stopped 14 degrees short of a1 to leave room for this head, which starts a little
    // behind the band's end so no gap shows. At width 11 the tip lies 20.9 units beyond that end
    // and the head is 24.2 long, so they overlap by 3.3.
    DrawArrowHead(img, end + tangent * width * 1.9f, tangent, width * 2.2f, kWhite);
}

// Starts from an empty picture on each call; keeping the result is IconSprite's job. A new enum
// value needs its own case, as without one the picture comes out fully transparent.
rw::Sprite Draw(Icon icon) {
    Raster img(kSize, kSize);
    const glm::vec2 c{64.0f, 64.0f};
    switch (icon) {
    case Icon::Pause:
        img.Box({34, 28}, {56, 100}, 7, kWhite);
        img.Box({72, 28}, {94, 100}, 7, kWhite);
        break;
    case Icon::Rotate:  // a nozzle's fan inside a turning arrow
        TurnArrow(img, c, 46, 11, 70, 330);
        img.Circle({52, 64}, 9, kWhite);
        img.Polygon({{56, 60}, {82, 48}, {82, 80}, {56, 68}}, kWhite);
        break;
    case Icon::Eye: {  // the dirt preview: an eye
        img.Shape(kWhite, [=](float x, float y) {
            // Two circle arcs meeting at the corners: the eye's almond.
            const float r = 78.0f;
            // Both circles have radius 78, with centres 52 below and above the middle; the larger
            // distance keeps only their overlap. The almond therefore reaches 26 units up and down
            // and about 58 to either side, from sqrt(78 * 78 - 52 * 52).
            const float d1 = glm::length(glm::vec2(x, y) - glm::vec2(64, 64 - 52)) - r;
            const float d2 = glm::length(glm::vec2(x, y) - glm::vec2(64, 64 + 52)) - r;
            return std::max(d1, d2);
        });
        // Hole, pupil and glint must stay in this order: the hole of radius 24 would wipe out a
        // pupil painted before it, and the glint has to cut into the finished pupil.
        img.Erase([=](float x, float y) { return glm::length(glm::vec2(x, y) - c) - 24.0f; });
        img.Circle(c, 16, kWhite);
        img.Erase([=](float x, float y) { return glm::length(glm::vec2(x, y) - glm::vec2(70, 71)) - 5.0f; });
        break;
    }
    case Icon::Spray:  // drops leaving a nozzle
        img.Box({14, 54}, {52, 74}, 6, kWhite);
        img.Polygon({{50, 58}, {62, 52}, {62, 76}, {50, 70}}, kWhite);
        for (int k = 0; k < 3; ++k) {
            const float a = glm::radians(-22.0f + 22.0f * static_cast<float>(k));
            for (int j = 0; j < 3; ++j) {
                const float r = 22.0f + 16.0f * static_cast<float>(j);
                img.Circle({66 + std::cos(a) * r, 64 + std::sin(a) * r}, 6.5f - static_cast<float>(j), kWhite);
            }
        }
        break;
    case Icon::Play:
        img.Shape(kWhite, [](float x, float y) {
            const glm::vec2 p{x, y};
            const std::array<glm::vec2, 3> t{glm::vec2(40, 24), glm::vec2(102, 64), glm::vec2(40, 104)};
            // Takes the largest of the three signed distances to the edges: it is negative only
            // where the point is behind all of them, which is the inside of the triangle. The
            // start value is low enough for the first edge to replace it.
            float d = -1e9f;
            for (int i = 0; i < 3; ++i) {
                const glm::vec2 a = t[i], b = t[(i + 1) % 3];
                const glm::vec2 n = glm::normalize(glm::vec2(b.y - a.y, a.x - b.x));
                d = std::max(d, glm::dot(p - a, n));
            }
            return d + 6.0f;  // grown back by the rounding below
        });
        break;
    case Icon::Home:
        img.Polygon({{12, 62}, {116, 62}, {64, 112}}, kWhite);
        img.Box({30, 18}, {98, 70}, 4, kWhite);
        // The door reaches down to y = 10, below the wall's foot at 18, so the cut is open at the
        // bottom and its lower rounded corners fall outside the wall.
        img.Erase([](float x, float y) { return Raster::BoxDistance({x, y}, {54, 10}, {74, 48}, 3); });
        break;
    case Icon::Restart:
        TurnArrow(img, c, 40, 13, 100, 390);
        break;
    case Icon::Shop:  // a shopping bag
        img.Box({22, 14}, {106, 84}, 10, kWhite);
        img.ArcShape({64, 84}, 22, 9, 0, 180, kWhite);
        img.Erase([](float x, float y) { return glm::length(glm::vec2(x, y) - glm::vec2(44, 66)) - 5.0f; });
        img.Erase([](float x, float y) { return glm::length(glm::vec2(x, y) - glm::vec2(84, 66)) - 5.0f; });
        break;
    case Icon::Lock:
        img.ArcShape({64, 70}, 24, 12, 0, 180, kWhite);
        img.Segment({40, 70}, {40, 62}, 12, kWhite);
        img.Segment({88, 70}, {88, 62}, 12, kWhite);
        img.Box({24, 12}, {104, 66}, 10, kWhite);
        img.Erase([](float x, float y) { return glm::length(glm::vec2(x, y) - glm::vec2(64, 44)) - 8.0f; });
        img.Erase([](float x, float y) { return Raster::BoxDistance({x, y}, {60, 24}, {68, 44}, 2); });
        break;
    case Icon::Coin:
        img.Circle(c, 58, Shade(kCoin, 0.62f));
        img.Circle({64, 66}, 52, kCoin);
        img.RingShape({64, 66}, 40, 4, Shade(kCoin, 0.8f));
        img.Box({56, 38}, {72, 94}, 6, Shade(kCoin, 0.66f));
        img.Box({58, 42}, {70, 92}, 5, Shade(kCoin, 1.15f));
        break;
    case Icon::Ticket:
        img.Box({8, 30}, {120, 98}, 12, kTicket);
        img.Erase([](float x, float y) { return glm::length(glm::vec2(x, y) - glm::vec2(8, 64)) - 12.0f; });
        img.Erase([](float x, float y) { return glm::length(glm::vec2(x, y) - glm::vec2(120, 64)) - 12.0f; });
        for (int y = 36; y < 94; y += 11) img.Box({82, float(y)}, {87, float(y + 6)}, 2, Shade(kTicket, 0.6f));
        img.Box({24, 52}, {66, 76}, 5, glm::vec4(1.0f, 1.0f, 1.0f, 0.9f));  // the printed label
        break;
    case Icon::Ring:
        img.RingShape(c, 54, 14, kWhite);
        break;
    case Icon::RingThin:
        img.RingShape(c, 56, 9, kWhite);
        break;
    case Icon::Disc:
        img.Circle(c, 62, kWhite);
        break;
    case Icon::SlotFill:
        img.Box({2, 2}, {126, 126}, 26, kWhite);
        break;
    case Icon::SlotFrame:
        // The absolute distance turns the box into a band centred on its outline: 3.5 units either
        // way, so 7 wide, and its outer edge stays half a unit inside the picture.
        img.Shape(kWhite, [](float x, float y) { return std::abs(Raster::BoxDistance({x, y}, {4, 4}, {124, 124}, 26)) - 3.5f; });
        break;
    }
    rw::Sprite s{img.Texture("UI Icon " + std::to_string(static_cast<int>(icon))), {}};
    return s;
}

} // namespace

rw::Sprite IconSprite(Icon icon) {
    static std::map<int, rw::Sprite> made;
    const int key = static_cast<int>(icon);
    if (auto it = made.find(key); it != made.end()) return it->second;
    return made[key] = Draw(icon);
}

rw::Sprite GunIcon(InventoryType type, int texels) {
    static std::map<std::pair<int32_t, int>, rw::Sprite> made;
    const auto key = static_cast<int32_t>(type);
    // Clamped before the lookup, so sizes that end up equal share one entry: 10 and 32 both give
    // the 32-texel picture.
    texels = std::clamp(texels, 32, 1024);
    if (auto it = made.find({key, texels}); it != made.end()) return it->second;
    // Per gun: lance length, nozzle, and the water's look (fan width, beam, rotor).
    struct Look {
        float lance;
        float fan;   // half-spread of the fan in texels; 0: a beam
        bool rotor;
        glm::vec4 body;
    };
    static const Look looks[] = {
        {30.0f, 26.0f, false, {}},  // wide fan, short lance
        {40.0f, 16.0f, false, {}},  // medium fan
        {50.0f, 8.0f, false, {}},   // narrow fan, longer lance
        {60.0f, 0.0f, false, {}},   // straight beam, the long lance
        {54.0f, 0.0f, true, {}},    // turbo rotor
    };
    // Rows are picked by the enum's number, so their order must follow the enum; a number outside
    // 0 to 4 takes the first row's shape but still its own colour.
    Look l = looks[key >= 0 && key < 5 ? key : 0];
    l.body = WasherGunSpecFor(type).color;  // the gun's own colour, as its model wears
    const glm::vec4 steel{0.86f, 0.89f, 0.93f, 1.0f}, rubber{0.16f, 0.17f, 0.2f, 1.0f};
    const glm::vec4 water{0.72f, 0.92f, 1.0f, 0.85f};
    Raster img(texels, texels);
    // All coordinates below stay in the 128-unit drawing; at 512 texels each unit covers 4 texels.
    img.SetUnit(static_cast<float>(texels) / static_cast<float>(kSize));
    const float y = 76.0f;                // the lance's line
    const float bodyEnd = 50.0f;
    const float lanceEnd = bodyEnd + l.lance;
    img.Segment({8, 40}, {16, 40}, 10, rubber);                                  // hose stub
    img.Polygon({{14, 22}, {30, 22}, {40, 68}, {24, 68}}, rubber);                // grip, leaning back
    img.Box({10, y - 12}, {bodyEnd, y + 10}, 8, l.body);                          // housing
    img.Box({14, y + 2}, {bodyEnd - 4, y + 8}, 3, Shade(l.body, 1.25f));         // its highlight
    img.Segment({36, y - 20}, {40, y - 12}, 6, Shade(l.body, 0.6f));             // trigger
    img.Segment({bodyEnd - 2, y}, {lanceEnd, y}, 6, steel);                      // lance
    img.Box({lanceEnd - 4, y - 6}, {lanceEnd + 6, y + 6}, 3, rubber);             // nozzle
    if (l.rotor) {
        img.Circle({lanceEnd + 6, y}, 9, rubber);
        img.RingShape({lanceEnd + 6, y}, 13, 3, water);
    }
    // The water begins past the nozzle, or just outside the rotor's disc and within its ring when
    // there is one. The lance lengths in the table put the tip between 88 and 120, left of the
    // picture's edge.
    const float tip = lanceEnd + (l.rotor ? 16.0f : 8.0f);
    if (l.fan > 0.0f) {
        img.Polygon({{tip, y - 2}, {126, y - l.fan}, {126, y + l.fan}, {tip, y + 2}}, water);
    } else if (tip < 124.0f) {
        img.Segment({tip, y}, {124, y}, 4, water);
    }
    return made[{key, texels}] =
               rw::Sprite{img.Texture(std::string("UI GunIcon ") + ToString(type) + " " + std::to_string(texels)), {}};
}

} // namespace content::look
