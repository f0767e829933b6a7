// Surfaces, textures, materials and scenery blocks of the challenge places.
#include "content/ChallengeProps.h"

#include <algorithm>
#include <cmath>

#include "content/ProceduralTextures.h"
#include "content/Props.h"
#include "content/WasherGuns.h"
#include "engine/BoxCollider.h"
#include "engine/Mathf.h"
#include "engine/MeshRenderer.h"
#include "engine/ProceduralMesh.h"
#include "engine/Light.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/SceneManager.h"

namespace content::ChallengeProps {

namespace {

// Appends to the three arrays together and returns the new vertex's index. The arrays must stay
// the same length, because one index in triangles picks the position, normal and uv at once.
uint32_t Push(Sketch& s, glm::vec3 p, glm::vec3 n, glm::vec2 uv) {
    s.positions.push_back(p);
    s.normals.push_back(n);
    s.uvs.push_back(uv);
    return static_cast<uint32_t>(s.positions.size() - 1);
}

// Fills `at` with the distance walked up to each point and returns the whole length. Points at x =
// 0, 1 and 3 give 0, 1, 3 and return 3; no points give 0.
float ArcLength(const std::vector<glm::vec3>& pts, std::vector<float>& at) {
    at.assign(pts.size(), 0.0f);
    for (size_t i = 1; i < pts.size(); ++i) at[i] = at[i - 1] + glm::length(pts[i] - pts[i - 1]);
    return at.empty() ? 0.0f : at.back();
}

} // namespace

// The face looks along cross(up, right): with right = +X and up = +Y that is -Z. The triangles are
// wound so that their own cross product points the same way, so swapping right and up turns the
// quad over. Neither may be zero or parallel to the other, or there is no normal to normalise. The
// four vertices belong to this quad alone, which keeps its edges hard.
void AddQuad(Sketch& s, glm::vec3 origin, glm::vec3 right, glm::vec3 up, glm::vec2 uv0, glm::vec2 uv1) {
    const glm::vec3 n = glm::normalize(glm::cross(up, right));
    const uint32_t bl = Push(s, origin, n, uv0);
    const uint32_t tl = Push(s, origin + up, n, {uv0.x, uv1.y});
    const uint32_t tr = Push(s, origin + up + right, n, uv1);
    const uint32_t br = Push(s, origin + right, n, {uv1.x, uv0.y});
    s.triangles.insert(s.triangles.end(), {bl, tl, tr, bl, tr, br});
}

// `size` and the holes are measured along right and up, so those two should be unit vectors. A 4 x
// 3 panel with a hole from (1, 1) to (2, 2) is cut at x = 0, 1, 2, 4 and y = 0, 1, 2, 3, which
// gives nine cells and eight quads. Both sides of size must be above zero, since the uvs divide by
// them.
void AddPanel(Sketch& s, glm::vec3 origin, glm::vec3 right, glm::vec3 up, glm::vec2 size,
              const std::vector<Hole>& holes, glm::vec2 uv0, glm::vec2 uv1) {
    // Cut the panel along every hole edge; keep the cells no hole covers.
    std::vector<float> xs{0.0f, size.x}, ys{0.0f, size.y};
    for (const Hole& h : holes) {
        // Clamping lets a hole run over the panel's edge, as a door opening may, without adding
        // cells outside the panel.
        xs.insert(xs.end(), {std::clamp(h.x0, 0.0f, size.x), std::clamp(h.x1, 0.0f, size.x)});
        ys.insert(ys.end(), {std::clamp(h.y0, 0.0f, size.y), std::clamp(h.y1, 0.0f, size.y)});
    }
    // Sorts the cuts and merges those closer than 0.0001, so holes that share an edge, or touch
    // the panel's border, leave no sliver cells with a useless normal.
    auto tidy = [](std::vector<float>& v) {
        std::sort(v.begin(), v.end());
        v.erase(std::unique(v.begin(), v.end(), [](float a, float b) { return std::abs(a - b) < 1e-4f; }), v.end());
    };
    tidy(xs);
    tidy(ys);
    // The uvs are taken over the whole panel and not per cell, so a texture runs on unbroken
    // around the holes.
    auto uvAt = [&](float x, float y) { return uv0 + (uv1 - uv0) * glm::vec2(x / size.x, y / size.y); };
    for (size_t i = 0; i + 1 < xs.size(); ++i)
        for (size_t j = 0; j + 1 < ys.size(); ++j) {
            // Every hole edge is also a cut, so a cell lies either wholly inside a hole or wholly
            // outside it. Testing the centre is therefore enough, and it keeps clear of rounding
            // at the edges. Overlapping holes need no special care.
            const float cx = 0.5f * (xs[i] + xs[i + 1]), cy = 0.5f * (ys[j] + ys[j + 1]);
            const bool cut = std::any_of(holes.begin(), holes.end(), [&](const Hole& h) {
                return cx > h.x0 && cx < h.x1 && cy > h.y0 && cy < h.y1;
            });
            if (cut) continue;
            AddQuad(s, origin + right * xs[i] + up * ys[j], right * (xs[i + 1] - xs[i]), up * (ys[j + 1] - ys[j]),
                    uvAt(xs[i], ys[j]), uvAt(xs[i + 1], ys[j + 1]));
        }
}

// A fan around a centre vertex, facing cross(up, right) like AddQuad. Only the directions of right
// and up count here, since both are normalised and radius sets the size. uvRadius has a separate
// value for each axis, so the disc can be round on a texture region that is not square.
void AddDisc(Sketch& s, glm::vec3 centre, glm::vec3 right, glm::vec3 up, float radius, int segments,
             glm::vec2 uvCentre, glm::vec2 uvRadius) {
    segments = std::max(segments, 3);
    const glm::vec3 n = glm::normalize(glm::cross(up, right));
    const glm::vec3 r = glm::normalize(right), u = glm::normalize(up);
    const uint32_t c = Push(s, centre, n, uvCentre);
    const uint32_t first = static_cast<uint32_t>(s.positions.size());
    for (int i = 0; i < segments; ++i) {
        const float a = 2.0f * rw::Mathf::PI * static_cast<float>(i) / static_cast<float>(segments);
        const glm::vec2 d{std::cos(a), std::sin(a)};
        Push(s, centre + radius * (d.x * r + d.y * u), n, uvCentre + uvRadius * d);
    }
    for (int i = 0; i < segments; ++i) {
        // The modulo joins the last rim vertex to the first. The rim runs from right towards up,
        // so the order centre, b, a is what makes the winding agree with the normal.
        const uint32_t a = first + static_cast<uint32_t>(i), b = first + static_cast<uint32_t>((i + 1) % segments);
        s.triangles.insert(s.triangles.end(), {c, b, a});
    }
}

// Each row runs along right and the rows follow each other along up, with the front on the
// cross(up, right) side as in AddQuad. All rows need at least as many points as the first, whose
// count is used for every one. Fewer than two rows or columns adds nothing.
void AddGrid(Sketch& s, const std::vector<std::vector<glm::vec3>>& rows, glm::vec2 uv0, glm::vec2 uv1) {
    if (rows.size() < 2 || rows[0].size() < 2) return;
    const size_t cols = rows[0].size();
    std::vector<float> along, up;
    // Spacing u by distance along the first row, and not by column number, keeps a texture even
    // where points are bunched. The other rows reuse these values, so a column has one u from
    // bottom to top. A first row of no length gives every vertex uv0.x.
    const float width = ArcLength(rows[0], along);
    // The middle column gives v: an end column may shrink to a point (a hull's stem).
    std::vector<glm::vec3> midColumn;
    for (const auto& row : rows) midColumn.push_back(row[cols / 2]);
    const float height = ArcLength(midColumn, up);
    const uint32_t base = static_cast<uint32_t>(s.positions.size());
    for (size_t j = 0; j < rows.size(); ++j)
        for (size_t i = 0; i < cols; ++i) {
            const glm::vec2 t{width > 0 ? along[i] / width : 0.0f, height > 0 ? up[j] / height : 0.0f};
            // The normals start at zero because the face loop below adds into them.
            Push(s, rows[j][i], {0, 0, 0}, uv0 + (uv1 - uv0) * t);
        }
    auto at = [&](size_t i, size_t j) { return base + static_cast<uint32_t>(j * cols + i); };
    for (size_t j = 0; j + 1 < rows.size(); ++j)
        for (size_t i = 0; i + 1 < cols; ++i) {
            const uint32_t bl = at(i, j), tl = at(i, j + 1), tr = at(i + 1, j + 1), br = at(i + 1, j);
            s.triangles.insert(s.triangles.end(), {bl, tl, tr, bl, tr, br});
        }
    // Smooth normals from the grid's own faces, weighted by area.
    for (size_t k = (s.triangles.size() - (rows.size() - 1) * (cols - 1) * 6); k < s.triangles.size(); k += 3) {
        const uint32_t a = s.triangles[k], b = s.triangles[k + 1], c = s.triangles[k + 2];
        // Left unnormalised on purpose: the cross product's length is twice the triangle's area,
        // which does the weighting. A triangle collapsed to a line or point adds nothing.
        const glm::vec3 n = glm::cross(s.positions[b] - s.positions[a], s.positions[c] - s.positions[a]);
        s.normals[a] += n;
        s.normals[b] += n;
        s.normals[c] += n;
    }
    // Starts at base so that pieces already in the sketch keep their normals. A vertex that
    // touched only collapsed triangles has no direction to normalise and gets straight up instead
    // of a division by zero.
    for (size_t k = base; k < s.normals.size(); ++k) {
        const float len = glm::length(s.normals[k]);
        s.normals[k] = len > 1e-8f ? s.normals[k] / len : glm::vec3(0, 1, 0);
    }
}

// Turns a profile of (radius, height) points around the vertical axis through base. Points listed
// from the bottom up face outwards; listed from the top down, the wall faces the axis.
void AddLathe(Sketch& s, glm::vec3 base, const std::vector<glm::vec2>& profile, int segments, glm::vec2 uv0,
              glm::vec2 uv1) {
    segments = std::max(segments, 3);
    std::vector<std::vector<glm::vec3>> rows;
    for (const glm::vec2& p : profile) {
        std::vector<glm::vec3> row;
        // One column more than there are segments: the last lies on the first but carries the far
        // end of u. Sharing one column would squeeze the whole texture backwards into the last
        // segment.
        for (int i = 0; i <= segments; ++i) {
            const float a = 2.0f * rw::Mathf::PI * static_cast<float>(i) / static_cast<float>(segments);
            row.push_back(base + glm::vec3(p.x * std::cos(a), p.y, p.x * std::sin(a)));
        }
        rows.push_back(std::move(row));
    }
    AddGrid(s, rows, uv0, uv1);
}

// Hands the arrays over by move, so the sketch is used up and should not be added to afterwards.
std::shared_ptr<rw::Mesh> ToMesh(Sketch&& s, std::string name) {
    auto m = std::make_shared<rw::Mesh>(std::move(name));
    m->SetVertices(std::move(s.positions));
    m->SetNormals(std::move(s.normals));
    m->SetUVs(std::move(s.uvs));
    m->SetTriangles(std::move(s.triangles));
    return m;
}

glm::ivec2 MaskSize(glm::vec2 metres) {
    // One density both ways; a surface too long for it at 1024 gets a coarser one.
    const float longest = std::max({metres.x, metres.y, 1e-3f});
    // A 20 m by 3 m surface is held to at most 1024 / 20 = 51.2 texels per metre. At that density
    // its short side needs 153.6 texels, which rounds up to 160.
    const float density = std::min(kTexelsPerMetre, 1024.0f / longest);
    auto side = [&](float m) {
        // Rounds up to a multiple of 32. The small subtraction stops a size that is already a
        // multiple from gaining another 32 through float error. The clamp then gives even a zero
        // side 64 texels.
        const int texels = static_cast<int>(std::ceil(m * density / 32.0f - 1e-3f)) * 32;
        return std::clamp(texels, 64, 1024);
    };
    return {side(metres.x), side(metres.y)};
}

// Calls paint once per texel, at the texel's centre: with w = 4, u is 0.125, 0.375, 0.625 and
// 0.875, so never quite 0 or 1. Row 0 holds the lowest v.
std::shared_ptr<rw::Texture2D> Painted(std::string name, int w, int h,
                                       const std::function<rw::Color32(float u, float v)>& paint) {
    auto tex = std::make_shared<rw::Texture2D>(std::move(name), w, h);
    auto& px = tex->MutablePixels();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            px[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] =
                paint((static_cast<float>(x) + 0.5f) / static_cast<float>(w),
                      (static_cast<float>(y) + 0.5f) / static_cast<float>(h));
    tex->MarkDirty({0, 0, w, h});
    tex->Apply();
    return tex;
}

// Clamps before scaling so that a value above 1 stays at 255 and does not wrap round in the byte;
// 0.5 becomes 128. Alpha is always opaque, so a caller that wants another sets it afterwards.
rw::Color32 Rgb(glm::vec3 c) {
    auto b = [](float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    return {b(c.r), b(c.g), b(c.b), 255};
}

std::shared_ptr<rw::Material> Plain(const std::string& name, glm::vec4 color, float gloss) {
    return Props::Coloured(name, color, gloss);
}

std::shared_ptr<rw::Material> Textured(const std::string& name, std::shared_ptr<rw::Texture2D> texture, float gloss,
                                       glm::vec2 scale) {
    auto m = Props::Coloured(name, {1, 1, 1, 1}, gloss);
    m->SetMainTexture(std::move(texture));
    m->SetMainTextureScale(scale);
    return m;
}

std::shared_ptr<rw::Material> GrimyPaint(const std::string& name, std::shared_ptr<rw::Texture2D> texture,
                                         glm::vec4 dirt, float gloss, uint32_t seed, glm::vec2 metres,
                                         glm::vec4 color) {
    auto m = Props::Grimy(name, color, dirt, gloss, seed, 1.0f);
    // The dirt pattern repeats about every 1.5 m, so its grain looks alike on large and small
    // surfaces: 6 m by 3 m gets 4 by 2 repeats. Below 1.5 m it stays at one repeat.
    m->SetTextureScale("_DecalTex", glm::max(metres / 1.5f, glm::vec2(1.0f)));
    if (texture) m->SetMainTexture(std::move(texture));
    m->SetColor("_EmissionColor", {0.0f, 0.0f, 0.0f, 1.0f});  // the shine glows up from black
    return m;
}

// The collider is optional: a null or empty surface gives a block that is only seen. Otherwise the
// box has the mesh's size and is centred on the object, so it follows the position and yaw.
rw::GameObject* Block(const char* name, glm::vec3 size, glm::vec3 centre, std::shared_ptr<rw::Material> material,
                      const char* surface, rw::Transform* parent, float yaw) {
    rw::GameObject* go = Props::Solid(name, rw::ProceduralMesh::Box(size), std::move(material), centre, yaw, parent);
    if (surface && *surface) {
        auto* box = go->AddComponent<rw::BoxCollider>();
        box->SetSize(size);
        box->SetCenter({0, 0, 0});
        box->SetStatic(true);
        box->sharedMaterial = WasherSurface(surface);
    }
    return go;
}

rw::GameObject* Shape(const char* name, std::shared_ptr<rw::Mesh> mesh, std::shared_ptr<rw::Material> material,
                      glm::vec3 position, rw::Transform* parent, glm::vec3 euler, glm::vec3 scale) {
    rw::GameObject* go = Props::Solid(name, std::move(mesh), std::move(material), position, 0.0f, parent);
    // Solid takes only a yaw, so the full rotation and the scale are set once the object exists.
    go->transform()->SetEulerAngles(euler);
    go->transform()->SetLocalScale(scale);
    return go;
}

// A collider with no mesh, so it stops things without being seen. The centre is the middle of the
// box, not its foot.
rw::GameObject* Barrier(const char* name, glm::vec3 size, glm::vec3 centre, const char* surface,
                        rw::Transform* parent) {
    rw::GameObject* go = rw::GameObject::Create(name, parent);
    go->transform()->SetPosition(centre);
    auto* box = go->AddComponent<rw::BoxCollider>();
    box->SetSize(size);
    box->SetCenter({0, 0, 0});
    box->SetStatic(true);
    box->sharedMaterial = WasherSurface(surface);
    return go;
}

void Tree(glm::vec3 foot, float height, glm::vec4 leaves, rw::Transform* parent) {
    // One bark material is made on the first call and shared by all trees; the leaves get their
    // own on each call because their colour is an argument.
    static const auto bark = Plain("Bark", {0.36f, 0.26f, 0.18f, 1.0f}, 0.05f);
    const float trunk = height * 0.45f;
    Shape("Tree Trunk", rw::ProceduralMesh::Cylinder(0.08f * height * 0.3f + 0.08f, trunk, 8), bark,
          foot + glm::vec3(0, trunk * 0.5f, 0), parent);
    // The crown overlaps the trunk's top and ends at the asked height: 0.45 for the trunk, 0.22 up
    // to the crown's centre and 0.3 x 1.1 for its stretched radius add up to 1.0.
    Shape("Tree Crown", rw::ProceduralMesh::Sphere(height * 0.3f, 10, 7), Plain("Leaves", leaves, 0.05f),
          foot + glm::vec3(0, trunk + height * 0.22f, 0), parent, {0, 0, 0}, {1.0f, 1.1f, 1.0f});
}

// The ridge runs along X and y = 0 is the eaves: width 8, depth 6 and rise 2 put the ridge from
// (-4, 2, 0) to (4, 2, 0). Without endsToo the two triangular ends stay open.
std::shared_ptr<rw::Mesh> GableRoof(float width, float depth, float rise, bool endsToo) {
    Sketch s;
    const float w = width * 0.5f, d = depth * 0.5f;
    AddQuad(s, {-w, 0, -d}, {width, 0, 0}, {0, rise, d});   // the slope facing -Z
    AddQuad(s, {w, 0, d}, {-width, 0, 0}, {0, rise, -d});   // the slope facing +Z
    AddQuad(s, {-w, 0, d}, {width, 0, 0}, {0, 0, -depth});  // the soffit, facing down
    if (endsToo) {
        for (float x : {-w, w}) {
            const glm::vec3 n{x > 0 ? 1.0f : -1.0f, 0, 0};
            const uint32_t a = Push(s, {x, 0, -d}, n, {0, 0});
            const uint32_t b = Push(s, {x, 0, d}, n, {1, 0});
            const uint32_t c = Push(s, {x, rise, 0}, n, {0.5f, 1});
            // The same three corners run the opposite way round when seen from the other end, so
            // the +X end swaps two of them to keep both faces outwards.
            if (x > 0) s.triangles.insert(s.triangles.end(), {a, c, b});
            else s.triangles.insert(s.triangles.end(), {a, b, c});
        }
    }
    return ToMesh(std::move(s), "Gable Roof");
}

// ---- built with the modelling kit ---------------------------------------------------

namespace {

struct DirtLook {
    glm::vec4 tint;
    uint32_t seed;
};

// The tint colours the dirt and the seed makes each kind's noise its own. A kind without a case
// gets the brown at the end.
DirtLook LookOf(Dirt kind) {
    switch (kind) {
        case Dirt::RoadFilm: return {{0.44f, 0.41f, 0.36f, 1.0f}, 11};
        case Dirt::Soot: return {{0.17f, 0.16f, 0.15f, 1.0f}, 12};
        case Dirt::Moss: return {{0.25f, 0.33f, 0.13f, 1.0f}, 13};
        case Dirt::Algae: return {{0.19f, 0.33f, 0.22f, 1.0f}, 14};
        case Dirt::Weathering: return {{0.38f, 0.35f, 0.29f, 1.0f}, 15};
        case Dirt::Rust: return {{0.55f, 0.27f, 0.1f, 1.0f}, 16};
    }
    return {{0.36f, 0.27f, 0.17f, 1.0f}, 10};
}

// The pattern of each kind, made once: film and soot a soft cloud, moss and algae in
// blotches, weathering along the grain, rust in runs down from where it starts. Its
// alpha stays high: dirt that is there always shows.
std::shared_ptr<rw::Texture2D> DirtTexture(Dirt kind) {
    // One slot per kind, indexed by the enum's value, so a new kind needs a larger array as well
    // as a case in LookOf. Materials of the same kind share the texture, and a change to its
    // pixels would show on all of them.
    static std::shared_ptr<rw::Texture2D> made[6];
    auto& tex = made[static_cast<int>(kind)];
    if (tex) return tex;
    constexpr int kSize = 128;
    const uint32_t seed = LookOf(kind).seed;
    tex = std::make_shared<rw::Texture2D>("Dirt Pattern", kSize, kSize);
    auto& px = tex->MutablePixels();
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const float u = (static_cast<float>(x) + 0.5f) / kSize, v = (static_cast<float>(y) + 0.5f) / kSize;
            const float cloud = ProceduralTextures::TilingNoise(u, v, 6, seed, 4);
            // Road film and soot keep this shade and full alpha; the other kinds replace one or
            // both in the switch.
            float shade = 0.75f + 0.55f * (cloud - 0.5f);
            float alpha = 1.0f;
            switch (kind) {
                case Dirt::Moss:
                case Dirt::Algae: {
                    const float blot = ProceduralTextures::TilingNoise(u, v, 10, seed + 7, 3);
                    // Blot values up to 0.35 stay at the dark floor of 0.55, and from about 0.8
                    // the blotch is at full strength. A blot of 0.6 with a cloud of 0.5 gives 0.55
                    // + 0.75 x 0.55 x 1.0, about 0.96.
                    shade = 0.55f + 0.75f * std::clamp((blot - 0.35f) * 2.2f, 0.0f, 1.0f) * (0.8f + 0.4f * cloud);
                    alpha = 0.85f + 0.15f * blot;
                    break;
                }
                case Dirt::Weathering:
                    // Halving v stretches the noise to twice its length in that direction, which
                    // makes the grain.
                    shade = 0.7f + 0.5f * (ProceduralTextures::TilingNoise(u, 0.5f * v + 0.1f, 24, seed, 3) - 0.5f) +
                            0.2f * (cloud - 0.5f);
                    break;
                case Dirt::Rust: {
                    // With v held fixed the noise changes only across u, so each streak runs
                    // straight down the texture; the cloud then varies its strength along the way.
                    // Runs of 0.7 with a cloud of 0.5 give a shade of 0.5 + 0.9 x 0.4 = 0.86.
                    const float runs = ProceduralTextures::TilingNoise(u, 0.3f, 20, seed, 3);
                    shade = 0.5f + 0.9f * std::clamp(runs - 0.3f, 0.0f, 0.7f) * (0.75f + 0.5f * cloud);
                    alpha = 0.88f + 0.12f * runs;
                    break;
                }
                default: break;
            }
            // Kept close to grey, because the kind's colour comes from _DecalColor.
            rw::Color32 c = Rgb({shade, shade * 0.97f, shade * 0.93f});
            c.a = static_cast<uint8_t>(std::lround(255.0f * std::clamp(alpha, 0.0f, 1.0f)));
            px[static_cast<size_t>(y) * kSize + static_cast<size_t>(x)] = c;
        }
    tex->MarkDirty({0, 0, kSize, kSize});
    tex->Apply();
    return tex;
}

} // namespace

// Colour, pattern and scale are set together and replace the dirt the material had, so call it
// after Props::Grimy.
void TintDirt(rw::Material& material, Dirt kind, glm::vec2 scale) {
    material.SetColor("_DecalColor", LookOf(kind).tint);
    material.SetTexture("_DecalTex", DirtTexture(kind));
    material.SetTextureScale("_DecalTex", scale);
}

// Changes the shared material itself, so every object that uses it changes too. The pattern's
// present scale is kept, such as the one GrimyPaint worked out from the size in metres. A null
// object, or one without a renderer or material, is left alone.
void TintDirt(rw::GameObject* go, Dirt kind) {
    auto* renderer = go ? go->GetComponent<rw::MeshRenderer>() : nullptr;
    if (!renderer || !renderer->sharedMaterial()) return;
    TintDirt(*renderer->sharedMaterial(), kind, renderer->sharedMaterial()->GetTextureScale("_DecalTex"));
}

modelling::Pose FacingPose(glm::vec3 centre, glm::vec3 normal) {
    normal = glm::normalize(normal);
    // Within about 2.6 degrees of vertical the normal is treated as exactly vertical. The normal
    // may have any length except zero.
    if (std::abs(normal.y) > 0.999f) {
        // Straight up (or down): +Z turned onto +Y (-Y) about X; local Y then runs along -Z (+Z).
        const float angle = normal.y > 0.0f ? -90.0f : 90.0f;
        return {centre, glm::angleAxis(glm::radians(angle), glm::vec3(1, 0, 0))};
    }
    return modelling::Pose::At(centre).Facing(normal);
}

void Rect(modelling::Model& model, glm::vec3 centre, glm::vec3 normal, glm::vec2 size,
          const modelling::Surface& surface) {
    const glm::vec2 h = 0.5f * size;
    // The corners go round the centre in the pose's local X and Y. On a face that looks straight
    // up, local Y lies along Z, so a size of {2, 1} covers 2 along X and 1 along Z.
    model.Polygon(FacingPose(centre, normal), {{-h.x, -h.y}, {h.x, -h.y}, {h.x, h.y}, {-h.x, h.y}}, surface);
}

std::shared_ptr<rw::Material> KitMaterial(const std::string& name, const modelling::Built& built, float gloss,
                                          float reflectivity) {
    auto m = Props::Coloured(name, {1, 1, 1, 1}, gloss);
    // A model built without an albedo keeps the plain white base.
    if (built.albedo) m->SetMainTexture(built.albedo);
    m->SetFloat("_Specular", 0.8f);
    m->SetFloat("_Reflectivity", reflectivity);
    return m;
}

rw::GameObject* Scenery(const char* name, const modelling::Model& model, rw::Transform* parent, float gloss,
                        float reflectivity, float occlusionRadius) {
    const modelling::Built b = model.Build({.texelsPerMetre = 48.0f, .maxSize = 1024, .occlusionRadius = occlusionRadius,
                                            .occlusionRays = 16});
    // The object is put at zero, so the coordinates used in the model decide where it stands.
    return Props::Solid(name, b.mesh, KitMaterial(name, b, gloss, reflectivity), {0, 0, 0}, 0.0f, parent);
}

// Builds the mesh, gives it a dirty material and makes it washable, in that order. The spec is a
// copy, so the caller's own is not changed.
Paint3D_Activation* KitWashable(const char* name, const modelling::Model& model, WashableSpec spec, Dirt kind,
                                rw::Transform* parent, float gloss, float reflectivity) {
    const modelling::Built b = model.Build({.texelsPerMetre = kTexelsPerMetre, .maxSize = 1024});
    auto m = Props::Grimy(name, {1, 1, 1, 1}, LookOf(kind).tint, gloss, spec.seed, 1.0f);
    if (b.albedo) m->SetMainTexture(b.albedo);
    m->SetColor("_EmissionColor", {0.0f, 0.0f, 0.0f, 1.0f});  // the shine glows up from black
    m->SetFloat("_Specular", 0.8f);
    m->SetFloat("_Reflectivity", reflectivity);
    // Comes after Grimy to replace its dirt pattern with the one for this kind.
    TintDirt(*m, kind);
    rw::GameObject* go = Props::Solid(name, b.mesh, m, {0, 0, 0}, 0.0f, parent);
    // The mask size comes from the build and overwrites whatever the caller put in the spec. It
    // has to be set before MakeWashable, which receives the spec.
    spec.maskWidth = b.maskWidth;
    spec.maskHeight = b.maskHeight;
    return MakeWashable(go, spec);
}

// Leaves one lit sun per scene: the new one is made first, then any older active object called
// "Sun" in a scene of the same name is switched off. If no sun comes back, nothing is switched off
// and the result is null.
rw::GameObject* Surroundings(look::Daylight daylight, const look::Backdrop& backdrop) {
    rw::GameObject* sun = look::ApplyEnvironment(daylight);
    // The scene is still being built (not loaded), where Find does not look: go
    // through the objects for a sun of this scene made before this one.
    std::vector<rw::GameObject*> earlier;
    for (rw::GameObject* go : rw::Runtime::Current().AllObjects())
        if (sun && go != sun && go->name() == "Sun" && go->activeInHierarchy() &&
            go->scene().name() == sun->scene().name())
            earlier.push_back(go);
    // Done in a second pass so that no object changes state while the list of all objects is being
    // walked.
    for (rw::GameObject* go : earlier) go->SetActive(false);
    look::HorizonBackdrop(backdrop);
    return sun;
}

} // namespace content::ChallengeProps
