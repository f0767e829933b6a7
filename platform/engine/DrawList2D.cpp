// 2D draw lists and the registry of their producers.
#include "engine/DrawList2D.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace rw {

// Shapes that share a texture and clip go into one command. A last command without indices is
// rewritten in place instead of being left behind empty; its firstIndex still holds, because no
// index was added since it was made.
void DrawList2D::SetState(const Texture2D* texture, std::optional<PixelRect> clip) {
    if (!commands.empty()) {
        const DrawCommand2D& last = commands.back();
        bool sameClip = last.clip.has_value() == clip.has_value() &&
                        (!clip || (last.clip->x == clip->x && last.clip->y == clip->y &&
                                   last.clip->width == clip->width && last.clip->height == clip->height));
        if (last.texture == texture && sameClip) return;
        if (last.indexCount == 0) {
            commands.back().texture = texture;
            commands.back().clip = clip;
            return;
        }
    }
    commands.push_back({texture, static_cast<uint32_t>(indices.size()), 0, clip});
}

void DrawList2D::AddQuad(glm::vec2 mn, glm::vec2 mx, glm::vec2 uvMin, glm::vec2 uvMax, glm::vec4 color,
                         const Texture2D* texture) {
    // The quad keeps the clip of the last command, so a change of texture does not drop a clip set
    // earlier.
    std::optional<PixelRect> clip = commands.empty() ? std::nullopt : commands.back().clip;
    SetState(texture, clip);
    const Vertex2D v[4] = {{{mn.x, mn.y}, {uvMin.x, uvMin.y}, color},
                           {{mx.x, mn.y}, {uvMax.x, uvMin.y}, color},
                           {{mx.x, mx.y}, {uvMax.x, uvMax.y}, color},
                           {{mn.x, mx.y}, {uvMin.x, uvMax.y}, color}};
    const uint32_t idx[6] = {0, 1, 2, 0, 2, 3};
    AddTriangles(v, 4, idx, 6);
}

void DrawList2D::AddTriangles(const Vertex2D* verts, uint32_t vertexCount, const uint32_t* idx, uint32_t indexCount) {
    if (commands.empty()) SetState(nullptr);
    // Callers number their vertices from 0, so the size before the insert is the offset. With 4
    // vertices already stored, 0, 1, 2, 0, 2, 3 becomes 4, 5, 6, 4, 6, 7.
    const uint32_t base = static_cast<uint32_t>(vertices.size());
    vertices.insert(vertices.end(), verts, verts + vertexCount);
    for (uint32_t i = 0; i < indexCount; ++i) indices.push_back(base + idx[i]);
    commands.back().indexCount += indexCount;
}

namespace {

constexpr float kPi = 3.14159265358979f;

// The outline of a rounded rectangle, counter-clockwise, with outward normals; the
// rectangle is grown by `grow` (negative shrinks) keeping the corner centres.
void RoundedOutline(glm::vec2 mn, glm::vec2 mx, float radius, float grow, std::vector<glm::vec2>& pts,
                    std::vector<glm::vec2>& normals) {
    pts.clear();
    normals.clear();
    const glm::vec2 half = (mx - mn) * 0.5f;
    // Without the upper limit, opposite corner arcs would cross. std::clamp also needs that limit
    // to be at least 0, which callers ensure by returning early on an empty or inverted rectangle.
    radius = std::clamp(radius, 0.0f, std::min(half.x, half.y));
    // Steps per corner grow with the radius: 4 gives 3, 12 gives 6, 30 gives 10. A square corner
    // takes one step: two points in the same place, each with the normal of its own side.
    const int seg = radius <= 0.0f ? 1 : std::clamp(static_cast<int>(radius * 0.5f), 3, 10);
    const glm::vec2 centres[4] = {{mx.x - radius, mn.y + radius},
                                  {mx.x - radius, mx.y - radius},
                                  {mn.x + radius, mx.y - radius},
                                  {mn.x + radius, mn.y + radius}};
    for (int c = 0; c < 4; ++c) {
        // The first corner, bottom right, turns from -90 to 0 degrees and each next one goes on
        // from there, so the order of the centres must match these start angles.
        const float start = -90.0f + 90.0f * static_cast<float>(c);
        for (int i = 0; i <= seg; ++i) {
            const float a = (start + 90.0f * static_cast<float>(i) / static_cast<float>(seg)) * kPi / 180.0f;
            const glm::vec2 n{std::cos(a), std::sin(a)};
            pts.push_back(centres[c] + n * (radius + grow));
            normals.push_back(n);
        }
    }
}

// Slot 0 holds points and slot 1 normals. The rounded shapes share them, so the next outline
// overwrites what is here.
std::vector<glm::vec2>& Scratch(int i) {
    static std::vector<glm::vec2> s[2];
    return s[i];
}

} // namespace

// A band between an inner and an outer ring of the same outline: colours per ring.
static void AddBand(DrawList2D& dl, const std::vector<glm::vec2>& pts, const std::vector<glm::vec2>& normals, float inner,
                    float outer, glm::vec4 innerColor, glm::vec4 outerColor) {
    const uint32_t n = static_cast<uint32_t>(pts.size());
    static std::vector<Vertex2D> v;
    static std::vector<uint32_t> idx;
    v.clear();
    idx.clear();
    for (uint32_t i = 0; i < n; ++i) {
        v.push_back({pts[i] + normals[i] * inner, {0.0f, 0.0f}, innerColor});
        v.push_back({pts[i] + normals[i] * outer, {0.0f, 0.0f}, outerColor});
    }
    for (uint32_t i = 0; i < n; ++i) {
        // Point i owns vertices 2i (inner) and 2i + 1 (outer). For i = 0 the triangles are 0, 1, 3
        // and 0, 3, 2; the modulo joins the last point to the first and closes the ring.
        const uint32_t j = (i + 1) % n;
        const uint32_t a = 2 * i, b = 2 * i + 1, c = 2 * j, d = 2 * j + 1;
        idx.insert(idx.end(), {a, b, d, a, d, c});
    }
    dl.AddTriangles(v.data(), static_cast<uint32_t>(v.size()), idx.data(), static_cast<uint32_t>(idx.size()));
}

// Drops the texture but keeps the current clip, so vector shapes stay scissored like what came
// before them.
static void PlainState(DrawList2D& dl) {
    dl.SetState(nullptr, dl.commands.empty() ? std::nullopt : dl.commands.back().clip);
}

void DrawList2D::AddRoundedRect(glm::vec2 mn, glm::vec2 mx, float radius, glm::vec4 color, float feather) {
    if (mx.x <= mn.x || mx.y <= mn.y || color.a <= 0.0f) return;
    PlainState(*this);
    auto& pts = Scratch(0);
    auto& normals = Scratch(1);
    // The fade is centred on the outline: with feather 1 the solid part stops 0.5 pixels inside it
    // and the band ends 0.5 pixels outside.
    const float f = std::max(feather, 0.0f) * 0.5f;
    RoundedOutline(mn, mx, radius, 0.0f, pts, normals);
    // The solid inside: a fan over the outline pulled in by half the feather.
    const glm::vec2 centre = (mn + mx) * 0.5f;
    static std::vector<Vertex2D> v;
    static std::vector<uint32_t> idx;
    v.clear();
    idx.clear();
    v.push_back({centre, {0.0f, 0.0f}, color});
    const uint32_t n = static_cast<uint32_t>(pts.size());
    for (uint32_t i = 0; i < n; ++i) v.push_back({pts[i] - normals[i] * f, {0.0f, 0.0f}, color});
    // Vertex 0 is the centre and the outline starts at 1, so with 28 points the last triangle is
    // 0, 28, 1.
    for (uint32_t i = 0; i < n; ++i) idx.insert(idx.end(), {0u, 1 + i, 1 + (i + 1) % n});
    AddTriangles(v.data(), static_cast<uint32_t>(v.size()), idx.data(), static_cast<uint32_t>(idx.size()));
    if (f > 0.0f) AddBand(*this, pts, normals, -f, f, color, glm::vec4(glm::vec3(color), 0.0f));
}

void DrawList2D::AddRoundedRectOutline(glm::vec2 mn, glm::vec2 mx, float radius, float width, glm::vec4 color,
                                       float feather) {
    if (mx.x <= mn.x || mx.y <= mn.y || color.a <= 0.0f || width <= 0.0f) return;
    PlainState(*this);
    auto& pts = Scratch(0);
    auto& normals = Scratch(1);
    RoundedOutline(mn, mx, radius, 0.0f, pts, normals);
    const float f = std::max(feather, 0.0f) * 0.5f;
    const glm::vec4 clear{glm::vec3(color), 0.0f};
    // Offsets along the normal, negative being inside. Width 3 with feather 1 gives a solid band
    // from -2.5 to -0.5, with fades from -3 to -2.5 and from -0.5 to 0. The solid band is drawn
    // only when the width exceeds the feather.
    const float in = -width + f, out = -f;
    if (out > in) AddBand(*this, pts, normals, in, out, color, color);
    if (f > 0.0f) {
        AddBand(*this, pts, normals, std::min(in, out) - f, std::min(in, out), clear, color);
        AddBand(*this, pts, normals, std::max(in, out), std::max(in, out) + f, color, clear);
    }
}

void DrawList2D::AddRoundedRectShadow(glm::vec2 mn, glm::vec2 mx, float radius, float blur, glm::vec4 color) {
    if (mx.x <= mn.x || mx.y <= mn.y || color.a <= 0.0f) return;
    // With no feather the solid shape ends exactly on the outline, where the blur band starts with
    // the same colour.
    AddRoundedRect(mn, mx, radius, color, 0.0f);
    if (blur <= 0.0f) return;
    auto& pts = Scratch(0);
    auto& normals = Scratch(1);
    RoundedOutline(mn, mx, radius, 0.0f, pts, normals);
    AddBand(*this, pts, normals, 0.0f, blur, color, glm::vec4(glm::vec3(color), 0.0f));
}

void DrawList2D::AddArc(glm::vec2 centre, float inner, float outer, float a0, float a1, glm::vec4 color, float feather) {
    if (outer <= inner || color.a <= 0.0f || a0 == a1) return;
    PlainState(*this);
    const float sweep = std::clamp(a1 - a0, -360.0f, 360.0f);
    // A full circle gets as many steps as its outer radius in pixels, held between 16 and 96, and
    // an arc gets its share: a quarter circle at radius 40 takes 10.
    const int seg = std::max(2, static_cast<int>(std::ceil(std::fabs(sweep) / 360.0f * std::clamp(outer, 16.0f, 96.0f))));
    const float f = std::max(feather, 0.0f) * 0.5f;
    const glm::vec4 clear{glm::vec3(color), 0.0f};
    // Four rings: outer fringe, outer edge, inner edge, inner fringe.
    const float radii[4] = {outer + f, outer - f, std::max(inner + f, 0.0f), std::max(inner - f, 0.0f)};
    // Without a hole the innermost ring shrinks to the centre point and keeps the full colour;
    // fading it would leave a clear spot in the middle.
    const glm::vec4 cols[4] = {clear, color, color, inner > 0.0f ? clear : color};
    static std::vector<Vertex2D> v;
    static std::vector<uint32_t> idx;
    v.clear();
    idx.clear();
    // There is one more spoke than steps. A full circle therefore repeats its first spoke at the
    // end, and the index loop needs no wrap-around.
    for (int i = 0; i <= seg; ++i) {
        const float a = (a0 + sweep * static_cast<float>(i) / static_cast<float>(seg)) * kPi / 180.0f;
        const glm::vec2 d{std::cos(a), std::sin(a)};
        for (int r = 0; r < 4; ++r) v.push_back({centre + d * radii[r], {0.0f, 0.0f}, cols[r]});
    }
    for (int i = 0; i < seg; ++i)
        for (int r = 0; r < 3; ++r) {
            const uint32_t a = static_cast<uint32_t>(4 * i + r), b = a + 1, c = a + 4, d = a + 5;
            idx.insert(idx.end(), {a, b, d, a, d, c});
        }
    AddTriangles(v.data(), static_cast<uint32_t>(v.size()), idx.data(), static_cast<uint32_t>(idx.size()));
}

namespace Overlay2D {
namespace {
struct Entry {
    int id;
    int order;
    Producer producer;
    bool removed = false;
};
// Entries stay put while they run (a producer may add or remove producers).
std::vector<std::unique_ptr<Entry>>& Entries() {
    static std::vector<std::unique_ptr<Entry>> entries;
    return entries;
}
int g_nextId = 1;
int g_collecting = 0;

void Sweep() {
    auto& e = Entries();
    e.erase(std::remove_if(e.begin(), e.end(), [](const auto& x) { return x->removed; }), e.end());
}
} // namespace

int AddProducer(int sortOrder, Producer producer) {
    auto& e = Entries();
    int id = g_nextId++;
    // upper_bound finds the place after equal orders, which keeps ties in registration order:
    // adding 5 to 0, 5, 5, 10 puts it fourth. A producer added while Collect runs is not in its
    // snapshot and has to wait for a later collect.
    auto at = std::upper_bound(e.begin(), e.end(), sortOrder,
                               [](int o, const std::unique_ptr<Entry>& x) { return o < x->order; });
    e.insert(at, std::make_unique<Entry>(Entry{id, sortOrder, std::move(producer)}));
    return id;
}

void RemoveProducer(int id) {
    for (auto& x : Entries())
        if (x->id == id) x->removed = true;
    // A producer may remove itself while it runs, and its function must not be destroyed under it,
    // so the sweep then waits for the end of Collect.
    if (g_collecting == 0) Sweep();
}

void Collect(DrawList2D& out, int width, int height) {
    out.Clear();
    out.width = width;
    out.height = height;
    if (g_collecting > 0) return;  // a producer asking for a collect would recurse
    ++g_collecting;
    static std::vector<Entry*> snapshot;  // reused: no allocation per frame
    snapshot.clear();
    for (auto& x : Entries()) snapshot.push_back(x.get());
    // Runs over copied pointers, because a producer that adds another can shift or reallocate the
    // entry vector. The flag is read just before each call, so a producer removed by an earlier
    // one in this pass is skipped.
    for (Entry* x : snapshot)
        if (!x->removed) x->producer(out);
    --g_collecting;
    if (g_collecting == 0) Sweep();
}
} // namespace Overlay2D

} // namespace rw
