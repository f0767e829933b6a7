// The modelling kit: shapes become charts (triangles with metre coordinates in their
// own plane) as they are added; Build packs the charts into one atlas, welds normals
// below the crease angle, bakes occlusion, paints the colour texture and caches it all.
#include "content/modelling/Model.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <mutex>
#include <numeric>
#include <unordered_map>

#include <glm/gtc/matrix_transform.hpp>

#include "content/modelling/Occlusion.h"
#include "engine/Log.h"
#include "kits/paint/RowWorkers.h"

namespace content::modelling {

namespace {

// The shape methods check their input, make sure this model owns its parts, write charts in their
// own frame and pass each to Place, which moves it into model space, fixes the winding and stores
// it. Input that fails the check adds no chart and is logged through Warn. Build hashes the name,
// the options and every chart, and returns the cached result for a known key; otherwise
// BuildUncached lays out, welds, bakes and paints in that order. One process-wide cache behind a
// mutex holds the results, so equal models share the work.
constexpr float kPi = 3.14159265358979f;
// Must be at least twice kBleedTexels plus two, as BuildUncached rounds each chart's rectangle
// outward before adding the bleed; with less, neighbours could paint over each other.
constexpr float kGapTexels = 6.0f;  // between charts, at the final density
constexpr int kBleedTexels = 2;     // each chart painted this far into its gap (the rest is dilated)
constexpr float kMaxFlatCell = 0.6f;  // flat spans are split so occlusion has vertices to land on
constexpr int kMaxFlatCells = 6;
constexpr float kSweepChartLength = 3.0f;  // a long sweep is cut into charts this long

} // namespace

// A chart: triangles whose vertices carry their place in the chart's plane, in metres.
struct Chart {
    // pos, nrm and st run in step, one entry per vertex, and tri holds three indices per triangle
    // into them. st is a flat unrolling in metres, so one texel density serves all charts; it may
    // start anywhere, as the packing subtracts its minimum.
    std::vector<glm::vec3> pos, nrm;
    std::vector<glm::vec2> st;
    std::vector<uint32_t> tri;
    Surface surface;

    uint32_t V(glm::vec3 p, glm::vec3 n, glm::vec2 s) {
        pos.push_back(p);
        nrm.push_back(n);
        st.push_back(s);
        return static_cast<uint32_t>(pos.size() - 1);
    }
    // Corners bottom-left, top-left, top-right, bottom-right seen from the front.
    void Quad(uint32_t bl, uint32_t tl, uint32_t tr, uint32_t br) { tri.insert(tri.end(), {bl, tl, tr, bl, tr, br}); }
};

struct Model::Impl {
    std::vector<Chart> charts;
    bool warned = false;
};

namespace {

bool Finite(glm::vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool Finite(glm::vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

// Positive for anticlockwise rings and negative for clockwise ones, which is how callers find the
// direction. The ring closes itself, so the first point need not be repeated. An empty list gives
// 0.
float SignedArea(const std::vector<glm::vec2>& p) {
    float a = 0.0f;
    for (size_t i = 0; i < p.size(); ++i) {
        const glm::vec2 u = p[i], v = p[(i + 1) % p.size()];
        a += u.x * v.y - v.x * u.y;
    }
    return 0.5f * a;
}

// Consecutive repeats (and a last point equal to the first, for closed rings) dropped.
template <class V>
std::vector<V> Distinct(const std::vector<V>& in, bool ring) {
    std::vector<V> out;
    for (const V& p : in)
        if (out.empty() || glm::length(p - out.back()) > 1e-6f) out.push_back(p);
    if (ring)
        while (out.size() > 1 && glm::length(out.front() - out.back()) <= 1e-6f) out.pop_back();
    return out;
}

// Anticlockwise copy of a ring.
std::vector<glm::vec2> Anticlockwise(std::vector<glm::vec2> p) {
    if (SignedArea(p) < 0.0f) std::reverse(p.begin(), p.end());
    return p;
}

// Ear clipping of a simple polygon in 2D; indices into `p`.
std::vector<uint32_t> Triangulate(const std::vector<glm::vec2>& p) {
    std::vector<uint32_t> out;
    const size_t n = p.size();
    if (n < 3) return out;
    std::vector<uint32_t> ring(n);
    std::iota(ring.begin(), ring.end(), 0u);
    if (SignedArea(p) < 0.0f) std::reverse(ring.begin(), ring.end());
    auto cross = [](glm::vec2 o, glm::vec2 a, glm::vec2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); };
    size_t guard = 0;
    // Each round cuts one ear and starts again, so a simple ring of n points gives n - 2
    // triangles: a square loses one corner, then the last three points form the second. The guard
    // bounds the rounds.
    while (ring.size() > 3 && guard++ < n * n) {
        bool clipped = false;
        for (size_t i = 0; i < ring.size(); ++i) {
            const uint32_t ia = ring[(i + ring.size() - 1) % ring.size()], ib = ring[i], ic = ring[(i + 1) % ring.size()];
            const glm::vec2 a = p[ia], b = p[ib], c = p[ic];
            if (cross(a, b, c) <= 1e-12f) continue;  // reflex or flat corner
            bool inside = false;
            for (uint32_t j : ring) {
                if (j == ia || j == ib || j == ic) continue;
                // Points on an edge count as inside too, so a corner is not cut off while another
                // vertex touches its triangle.
                if (cross(a, b, p[j]) >= 0.0f && cross(b, c, p[j]) >= 0.0f && cross(c, a, p[j]) >= 0.0f) {
                    inside = true;
                    break;
                }
            }
            if (inside) continue;
            out.insert(out.end(), {ia, ib, ic});
            ring.erase(ring.begin() + static_cast<long>(i));
            clipped = true;
            break;
        }
        if (!clipped) break;  // not simple: what is left stays open
    }
    if (ring.size() == 3) out.insert(out.end(), {ring[0], ring[1], ring[2]});
    return out;
}

// A flat chart of a ring of 2D points placed by origin + x*right + y*up, facing `normal`.
Chart FlatChart(const std::vector<glm::vec2>& pts, glm::vec3 origin, glm::vec3 right, glm::vec3 up, glm::vec3 normal,
                const Surface& surface, glm::vec2 stScale = {1.0f, 1.0f}) {
    Chart c;
    c.surface = surface;
    // One vertex per point in the same order, because Triangulate's indices refer to that order.
    // Which way the triangles wind does not matter here: Place turns them towards the normal.
    for (const glm::vec2& p : pts) c.V(origin + p.x * right + p.y * up, normal, p * stScale);
    c.tri = Triangulate(pts);
    return c;
}

void Warn(Model::Impl& impl, const std::string& name, const char* what) {
    if (impl.warned) return;
    impl.warned = true;
    rw::Log::Warning("Model '" + name + "': " + what + " left out (degenerate input)");
}

// FNV-1a over bytes, for the build cache.
struct Hasher {
    uint64_t h = 1469598103934665603ull;
    void Bytes(const void* data, size_t size) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < size; ++i) h = (h ^ p[i]) * 1099511628211ull;
    }
    template <class T>
    void Add(const T& v) {
        // Hashes the object's raw bytes, so T must hold no pointers and no padding, whose bytes
        // could differ between equal values.
        Bytes(&v, sizeof(T));
    }
    template <class T>
    void AddAll(const std::vector<T>& v) {
        // The length goes in first, so that moving an element from the end of one list to the
        // start of the next changes the key even though the bytes in a row stay the same.
        Add(v.size());
        if (!v.empty()) Bytes(v.data(), v.size() * sizeof(T));
    }
};

// Built models by content, bounded by bytes; the oldest go first.
struct BuildCache {
    // A place's models are about 40 MB (Career_1: 39 MB of atlases and meshes): room for
    // the place played and the two before it keeps Restart and Next warm, not a session's worth.
    static constexpr size_t kMaxBytes = size_t{128} << 20;
    std::mutex lock;
    std::unordered_map<uint64_t, Built> byKey;
    // Order of insertion; Get does not move an entry, so a model in frequent use is still dropped
    // when its turn comes.
    std::deque<uint64_t> order;
    size_t bytes = 0;
    static size_t SizeOf(const Built& b) {
        // Four bytes per texel and 56 per vertex (position, normal, two UV sets, colour), plus 4
        // per index; a 1024 x 1024 atlas counts 4 MiB. Put takes the sum again on eviction, so it
        // must then return what was added for that entry.
        size_t s = b.albedo ? static_cast<size_t>(b.maskWidth) * b.maskHeight * 4 : 0;
        if (b.mesh) s += b.mesh->vertices().size() * (12 + 12 + 8 + 8 + 16) + b.mesh->triangles().size() * 4;
        return s;
    }
    bool Get(uint64_t key, Built& out) {
        std::lock_guard<std::mutex> hold(lock);
        auto it = byKey.find(key);
        if (it == byKey.end()) return false;
        out = it->second;
        return true;
    }
    void Put(uint64_t key, const Built& b) {
        std::lock_guard<std::mutex> hold(lock);
        // Building happens outside the lock, so two threads may finish the same model; the first
        // result stays, and adding the key twice would count its bytes twice.
        if (byKey.count(key)) return;
        byKey[key] = b;
        order.push_back(key);
        bytes += SizeOf(b);
        while (bytes > kMaxBytes && order.size() > 1) {
            auto it = byKey.find(order.front());
            order.pop_front();
            if (it == byKey.end()) continue;
            bytes -= SizeOf(it->second);
            byKey.erase(it);
        }
    }
};

BuildCache& Cache() {
    static BuildCache cache;
    return cache;
}

} // namespace

// ---- poses ---------------------------------------------------------------------------

Pose Pose::Yaw(float degrees) const {
    // Multiplied on the right, so the turn is about the pose's own Y axis, after any tilt it
    // already has.
    return {position, rotation * glm::angleAxis(glm::radians(degrees), glm::vec3(0.0f, 1.0f, 0.0f))};
}

// Replaces the rotation rather than adding to it: local +Z ends along forward, and local X stays
// level. A forward of no length returns the pose unchanged.
Pose Pose::Facing(glm::vec3 forward) const {
    const float len = glm::length(forward);
    if (!(len > 1e-8f)) return *this;
    const glm::vec3 f = forward / len;
    // The usual up would be parallel to a vertical direction and the cross product would vanish.
    // With these ups local X stays +X: for straight up, (0, 0, -1) x (0, 1, 0) = (1, 0, 0).
    const glm::vec3 up = std::abs(f.y) > 0.999f ? glm::vec3(0.0f, 0.0f, f.y > 0.0f ? -1.0f : 1.0f) : glm::vec3(0, 1, 0);
    const glm::vec3 x = glm::normalize(glm::cross(up, f));
    const glm::vec3 y = glm::cross(f, x);
    return {position, glm::normalize(glm::quat_cast(glm::mat3(x, y, f)))};
}

Pose Pose::Aligned(glm::vec3 axis) const {
    const float len = glm::length(axis);
    if (!(len > 1e-8f)) return *this;
    const glm::vec3 a = axis / len;
    // Straight down gives no cross product to turn about, so a half turn round X is chosen;
    // straight up needs no turn at all. In between, the angle from +Y is acos(a.y), about the axis
    // at right angles to both.
    if (glm::dot(a, glm::vec3(0, 1, 0)) < -0.9999f)
        return {position, glm::angleAxis(kPi, glm::vec3(1.0f, 0.0f, 0.0f))};
    const glm::vec3 axisOf = glm::cross(glm::vec3(0.0f, 1.0f, 0.0f), a);
    if (glm::length(axisOf) < 1e-7f) return {position, glm::quat(1.0f, 0.0f, 0.0f, 0.0f)};
    return {position, glm::angleAxis(std::acos(std::clamp(a.y, -1.0f, 1.0f)), glm::normalize(axisOf))};
}

Pose Pose::Then(const Pose& local) const {
    // local is read in this pose's frame: its offset is turned first, then added. Normalising
    // keeps long chains of poses from drifting away from a unit rotation.
    return {position + rotation * local.position, glm::normalize(rotation * local.rotation)};
}

glm::mat4 Pose::Matrix() const { return glm::translate(glm::mat4(1.0f), position) * glm::mat4_cast(rotation); }

std::vector<Pose> ArrayOf(const Pose& first, glm::vec3 step, int count) {
    std::vector<Pose> out;
    // step lies in first's frame, so a turned pose turns the whole row: (0.5, 0, 0) with count 3
    // gives offsets of 0, 0.5 and 1 along its local X. A count of zero or less gives an empty
    // list.
    for (int i = 0; i < count; ++i) out.push_back(first.Then(Pose::At(step * static_cast<float>(i))));
    return out;
}

std::vector<glm::vec2> WheelProfile(float radius, float width) {
    // Points are (radius, height) from bottom to top, the direction in which the lathe's normals
    // face outward. The 17 points make 16 bands, and WheelSurfaces picks bands by index, so adding
    // or moving points means changing its range too.
    const float R = radius, h = width * 0.5f, rim = radius * 0.62f;
    // Bottom (inner side) to top (outer side): hub, rim, bead, sidewall, tread, sidewall,
    // bead, the rim's flange, then its dish down to the hub boss.
    return {{0.0f, -h * 0.55f},      {rim * 0.95f, -h * 0.55f}, {rim, -h * 0.8f},        {R * 0.8f, -h},
            {R * 0.93f, -h * 0.93f}, {R * 0.99f, -h * 0.75f},  {R, -h * 0.5f},          {R, h * 0.5f},
            {R * 0.99f, h * 0.75f},  {R * 0.93f, h * 0.93f},   {R * 0.8f, h},           {rim, h * 0.8f},
            {rim * 0.94f, h * 0.9f}, {rim * 0.86f, h * 0.55f}, {rim * 0.38f, h * 0.35f}, {rim * 0.3f, h * 0.55f},
            {0.0f, h * 0.55f}};
}

std::vector<Surface> WheelSurfaces(const Surface& tyre, const Surface& rim) {
    std::vector<Surface> s(WheelProfile(1.0f, 1.0f).size() - 1, rim);
    // Band i joins points i and i + 1, so bands 2 to 10 run from the point at rim radius below to
    // the one at rim radius above; the others keep the rim's surface.
    for (size_t i = 2; i <= 10; ++i) s[i] = tyre;  // bead to bead
    return s;
}

// ---- the model -----------------------------------------------------------------------

Model::Model(std::string name) : m_name(std::move(name)), m_impl(std::make_shared<Impl>()) {}

namespace {

// Parts are shared between copies until one of them changes.
Model::Impl& Own(std::shared_ptr<Model::Impl>& impl) {
    // Copy on write: anything that changes the charts or the warning flag has to go through here
    // first, or it would alter each Model copy that shares them.
    if (impl.use_count() > 1) impl = std::make_shared<Model::Impl>(*impl);
    return *impl;
}

// Places a chart (given in the pose's frame) into the model: every triangle turned to
// face along its vertices' normals, slivers dropped, the metre coordinates kept.
void Place(Model::Impl& impl, Chart c, const Pose& pose) {
    const glm::mat3 rot = glm::mat3_cast(pose.rotation);
    for (glm::vec3& p : c.pos) p = pose.position + rot * p;
    for (glm::vec3& n : c.nrm) {
        n = rot * n;
        const float len = glm::length(n);
        n = len > 1e-12f ? n / len : glm::vec3(0, 1, 0);
    }
    std::vector<uint32_t> kept;
    for (size_t i = 0; i + 2 < c.tri.size(); i += 3) {
        uint32_t a = c.tri[i], b = c.tri[i + 1], d = c.tri[i + 2];
        const glm::vec3 n = glm::cross(c.pos[b] - c.pos[a], c.pos[d] - c.pos[a]);
        if (glm::length(n) < 1e-9f) continue;
        // Shapes may emit either winding; swapping two corners makes the geometric normal agree
        // with the vertex normals, which must therefore point outward when a chart arrives.
        if (glm::dot(n, c.nrm[a] + c.nrm[b] + c.nrm[d]) < 0.0f) std::swap(b, d);
        kept.insert(kept.end(), {a, b, d});
    }
    if (kept.empty()) return;
    c.tri = std::move(kept);
    impl.charts.push_back(std::move(c));
}

struct BandSample {
    float c;  // coordinate on the inner box (or along the flat span)
    float t;  // tangent of the rounding angle (0 on the flat span)
};

// Samples along one axis of a rounded box face: the half-band in, the flat span, the
// half-band out (each face takes the rounding up to 45 degrees; its neighbour the rest).
std::vector<BandSample> AxisSamples(float inner, float radius, int segments) {
    std::vector<float> angles;
    if (radius > 0.0f) {
        // Angles are the multiples of 90 / segments below 45, then 45 itself: 4 segments give 22.5
        // and 45, 1 gives only 45. Ending at exactly 45 makes a face meet its neighbour on the
        // same line.
        const float step = 90.0f / static_cast<float>(segments);
        for (int k = 1; static_cast<float>(k) * step < 45.0f - 1e-3f; ++k) angles.push_back(static_cast<float>(k) * step);
        angles.push_back(45.0f);
    }
    std::vector<BandSample> s;
    for (auto it = angles.rbegin(); it != angles.rend(); ++it) s.push_back({-inner, -std::tan(glm::radians(*it))});
    // A 1 m span becomes ceil(1 / 0.6) = 2 cells, and anything above 3 m gets 6. A box with no
    // flat span still gets one cell of zero width, whose triangles are dropped for having no area.
    const int cells = inner > 0.0f ? std::clamp(static_cast<int>(std::ceil(2.0f * inner / kMaxFlatCell)), 1, kMaxFlatCells) : 1;
    for (int k = 0; k <= cells; ++k)
        s.push_back({-inner + 2.0f * inner * static_cast<float>(k) / static_cast<float>(cells), 0.0f});
    for (float a : angles) s.push_back({inner, std::tan(glm::radians(a))});
    return s;
}

} // namespace

void Model::RoundedBox(const Pose& pose, glm::vec3 size, float radius, const Surface& surface, int segments,
                       const std::string& faces) {
    Impl& impl = Own(m_impl);
    if (!Finite(size) || !(size.x > 0.0f && size.y > 0.0f && size.z > 0.0f) || !std::isfinite(radius)) {
        Warn(impl, m_name, "a box of no size");
        return;
    }
    const glm::vec3 half = size * 0.5f;
    const float r = std::clamp(radius, 0.0f, std::min({half.x, half.y, half.z}));
    const int segs = std::clamp(segments, 1, 16);
    const bool chamfer = segs == 1;
    // The surface is this inner box pushed out by r: each point takes a position on the inner box
    // and a direction, so flats, edges and corners all come from one formula. Limiting r to half
    // the smallest side keeps the inner box from going negative.
    const glm::vec3 inner = half - r;
    struct FaceDef {
        const char* tag;
        int k;
        float sign;
        glm::vec3 up;
    };
    const FaceDef defs[6] = {{"+x", 0, 1.0f, {0, 1, 0}}, {"-x", 0, -1.0f, {0, 1, 0}}, {"+y", 1, 1.0f, {0, 0, 1}},
                             {"-y", 1, -1.0f, {0, 0, 1}}, {"+z", 2, 1.0f, {0, 1, 0}}, {"-z", 2, -1.0f, {0, 1, 0}}};
    for (const FaceDef& f : defs) {
        // Faces are picked by searching for the tag, so a string such as "+x-x+y" makes three
        // charts and leaves the other sides open.
        if (faces.find(f.tag) == std::string::npos) continue;
        const int i = (f.k + 1) % 3, j = (f.k + 2) % 3;
        glm::vec3 nrm(0.0f);
        nrm[f.k] = f.sign;
        const glm::vec3 right = glm::cross(nrm, f.up);
        const std::vector<BandSample> si = AxisSamples(inner[i], r, segs), sj = AxisSamples(inner[j], r, segs);
        // Arc length along each axis (the edge's cross-section), centred on the face.
        auto arc = [&](const std::vector<BandSample>& s) {
            std::vector<float> len(s.size(), 0.0f);
            glm::vec2 prev(0.0f);
            for (size_t q = 0; q < s.size(); ++q) {
                // Uses the same scaling as point does, so the lengths fit the real cross-section.
                // For side 1, radius 0.1 and one segment, each half-bevel adds 0.071 to the flat
                // 0.8, giving 0.941 across.
                const float norm = chamfer ? 1.0f + std::abs(s[q].t) : std::sqrt(1.0f + s[q].t * s[q].t);
                const glm::vec2 p(s[q].c + r * s[q].t / norm, r / norm);
                if (q > 0) len[q] = len[q - 1] + glm::length(p - prev);
                prev = p;
            }
            // The last element is shifted last, so len.back() still holds the full length while
            // the others move.
            for (float& l : len) l -= len.back() * 0.5f;
            return len;
        };
        const std::vector<float> li = arc(si), lj = arc(sj);
        auto point = [&](size_t a, size_t b, glm::vec3& p, glm::vec3& n) {
            glm::vec3 centre(0.0f), d(0.0f);
            centre[f.k] = f.sign * inner[f.k];
            centre[i] = si[a].c;
            centre[j] = sj[b].c;
            d[f.k] = f.sign;
            d[i] = si[a].t;
            d[j] = sj[b].t;
            n = glm::normalize(d);
            // Dividing by the sum of the parts puts the points on flat bevels, and normalising
            // puts them on a sphere. At an edge d = (1, 1) gives (0.5, 0.5) times r, the middle of
            // the bevel, where the next face takes over.
            p = centre + r * (chamfer ? d / (1.0f + std::abs(d[i]) + std::abs(d[j])) : n);
        };
        auto stOf = [&](size_t a, size_t b) {
            glm::vec3 m(0.0f);
            m[i] = li[a];
            m[j] = lj[b];
            return glm::vec2(glm::dot(m, right), glm::dot(m, f.up));
        };
        Chart c;
        c.surface = surface;
        const size_t ni = si.size(), nj = sj.size();
        // Rounded faces share one grid of vertices, stored row by row so that vertex (a, b) is b *
        // ni + a; the triangle loop relies on that. Bevelled faces add their own vertices per
        // triangle instead, because each flat needs its own normal.
        if (!chamfer) {
            for (size_t b = 0; b < nj; ++b)
                for (size_t a = 0; a < ni; ++a) {
                    glm::vec3 p, n;
                    point(a, b, p, n);
                    c.V(p, n, stOf(a, b));
                }
        }
        for (size_t b = 0; b + 1 < nj; ++b)
            for (size_t a = 0; a + 1 < ni; ++a) {
                // Split each cell along the diagonal that runs towards the box's corner, so
                // a bevel's corner cells lie flat in the corner's plane.
                const size_t cornerA[4] = {a, a + 1, a + 1, a}, cornerB[4] = {b, b, b + 1, b + 1};
                float w[4];
                for (int q = 0; q < 4; ++q) w[q] = std::abs(si[cornerA[q]].t) + std::abs(sj[cornerB[q]].t);
                const bool mainDiagonal = std::abs(w[0] - w[2]) >= std::abs(w[1] - w[3]);
                const int tris[2][3] = {{0, 1, 2}, {0, 2, 3}};
                const int other[2][3] = {{0, 1, 3}, {1, 2, 3}};
                for (int t = 0; t < 2; ++t) {
                    const int* q = mainDiagonal ? tris[t] : other[t];
                    uint32_t id[3];
                    glm::vec3 p[3], n[3];
                    for (int e = 0; e < 3; ++e) point(cornerA[q[e]], cornerB[q[e]], p[e], n[e]);
                    if (chamfer) {
                        glm::vec3 fn = glm::cross(p[1] - p[0], p[2] - p[0]);
                        if (glm::length(fn) < 1e-12f) continue;
                        fn = glm::normalize(fn);
                        if (glm::dot(fn, n[0] + n[1] + n[2]) < 0.0f) fn = -fn;
                        for (int e = 0; e < 3; ++e) id[e] = c.V(p[e], fn, stOf(cornerA[q[e]], cornerB[q[e]]));
                    } else {
                        for (int e = 0; e < 3; ++e) id[e] = static_cast<uint32_t>(cornerB[q[e]] * ni + cornerA[q[e]]);
                    }
                    c.tri.insert(c.tri.end(), {id[0], id[1], id[2]});
                }
            }
        Place(impl, std::move(c), pose);
    }
}

void Model::Extrude(const Pose& pose, const std::vector<glm::vec2>& profileIn, float depth, float bevel,
                    const Surface& side, const Surface& caps) {
    Impl& impl = Own(m_impl);
    std::vector<glm::vec2> p = Distinct(profileIn, true);
    bool finite = std::isfinite(depth) && std::isfinite(bevel);
    for (const glm::vec2& q : p) finite = finite && Finite(q);
    if (!finite || p.size() < 3 || !(depth > 0.0f) || std::abs(SignedArea(p)) < 1e-8f) {
        Warn(impl, m_name, "an extrusion with no area or depth");
        return;
    }
    p = Anticlockwise(std::move(p));
    const size_t n = p.size();
    float shortest = 1e30f;
    for (size_t k = 0; k < n; ++k) shortest = std::min(shortest, glm::length(p[(k + 1) % n] - p[k]));
    // Kept below half the depth, so the two bevels leave some side between them, and to 0.45 of
    // the shortest edge, so the two inset ends of an edge do not cross at right-angled corners.
    // With depth 0.1, shortest edge 0.04 and bevel 0.05 the result is 0.018.
    const float b = std::clamp(bevel, 0.0f, std::min(0.49f * depth, 0.45f * shortest));
    const float zf = depth * 0.5f, zs = zf - b;
    // Inset ring for the caps: each point moved in along its corner's mitre.
    std::vector<glm::vec2> q(n);
    auto inward = [&](size_t k) {
        const glm::vec2 e = glm::normalize(p[(k + 1) % n] - p[k]);
        return glm::vec2(-e.y, e.x);
    };
    for (size_t k = 0; k < n; ++k) {
        const glm::vec2 n0 = inward((k + n - 1) % n), n1 = inward(k);
        glm::vec2 m = n0 + n1;
        // Dividing the summed normals by 1 + cos moves both adjoining edges in by exactly b: on a
        // square corner d = 1 and the point goes b along each normal, on a straight one d = 2 and
        // it goes b along the common normal.
        const float d = 1.0f + glm::dot(n0, n1);
        m = d > 0.2f ? m / d : n1;  // a very sharp corner keeps a short mitre
        q[k] = p[k] + b * m;
    }
    // Caps.
    {
        Chart front = FlatChart(q, {0, 0, zf}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, caps);
        Place(impl, std::move(front), pose);
        // The same ring as the front, with x negated in its layout only, so the pattern is not
        // mirrored when seen from behind.
        Chart back = FlatChart(q, {0, 0, -zf}, {1, 0, 0}, {0, 1, 0}, {0, 0, -1}, caps, {-1.0f, 1.0f});
        Place(impl, std::move(back), pose);
    }
    // Sides: one chart per edge, the bevels above and below it unrolled with it.
    const float slant = b * std::sqrt(2.0f);
    for (size_t k = 0; k < n; ++k) {
        const size_t k1 = (k + 1) % n;
        const glm::vec2 e = glm::normalize(p[k1] - p[k]);
        const glm::vec3 out(e.y, -e.x, 0.0f);
        auto u = [&](glm::vec2 at) { return glm::dot(at - p[k], e); };
        Chart c;
        c.surface = side;
        // Adds both ends of one row and returns the first index; the second is the next one. v
        // runs on down the strip: with depth 0.1 and b = 0.01 the rows lie at 0, 0.014, 0.094 and
        // 0.108.
        auto row = [&](const glm::vec2& a, const glm::vec2& bb, float z, glm::vec3 nrm, float v) {
            const uint32_t i0 = c.V({a.x, a.y, z}, nrm, {u(a), v});
            c.V({bb.x, bb.y, z}, nrm, {u(bb), v});
            return i0;
        };
        // Rows from the front cap (v = 0) to the back; the side seen from outside has
        // its "up" along -z, which only orients its texels.
        if (b > 0.0f) {
            const glm::vec3 bn = glm::normalize(out + glm::vec3(0, 0, 1));
            const uint32_t top = row(q[k], q[k1], zf, bn, 0.0f), low = row(p[k], p[k1], zs, bn, slant);
            c.Quad(top, low, low + 1, top + 1);
        }
        // The flat side does not reuse the bevels' vertices although the points coincide, because
        // the normals differ; WeldNormals blends them later if the crease angle allows.
        const uint32_t s0 = row(p[k], p[k1], zs, out, slant), s1 = row(p[k], p[k1], -zs, out, slant + 2.0f * zs);
        c.Quad(s0, s1, s1 + 1, s0 + 1);
        if (b > 0.0f) {
            const glm::vec3 bn = glm::normalize(out - glm::vec3(0, 0, 1));
            const uint32_t top = row(p[k], p[k1], -zs, bn, slant + 2.0f * zs),
                           low = row(q[k], q[k1], -zf, bn, 2.0f * slant + 2.0f * zs);
            c.Quad(top, low, low + 1, top + 1);
        }
        Place(impl, std::move(c), pose);
    }
}

namespace {

// One band of a lathe: the surface swept by profile segment (a, b) round Y, unrolled
// exactly (a cone frustum opens into a ring sector, a cylinder into a rectangle).
Chart LatheBand(glm::vec2 a, glm::vec2 b, int segments, float degrees, bool full, const Surface& surface) {
    Chart c;
    c.surface = surface;
    const glm::vec2 d = b - a;
    const float slant = glm::length(d);
    const glm::vec2 n2 = glm::vec2(d.y, -d.x) / slant;  // outward in (radius, height)
    // A nearly straight band is laid out as a rectangle, since its cone apex would be far away: a
    // spread of 0.02 at radius 0.5 puts it 25 m off, and the layout would lose precision.
    const bool cylinder = std::abs(d.x) < 0.02f * slant;
    // A flat disc has spread 1 and unrolls to itself; a 45 degree cone has 0.707 and opens to
    // about 255 degrees for a full turn.
    const float spread = std::abs(d.x) / slant;  // sector angle per radian round the axis
    for (int row = 0; row < 2; ++row) {
        const glm::vec2 pr = row == 0 ? a : b;
        for (int k = 0; k <= segments; ++k) {
            // On a full turn the last column repeats the first one's position exactly, so the seam
            // closes and its normals can weld, while thetaSt goes on to the end so the layout does
            // not fold back.
            const int kk = full && k == segments ? 0 : k;
            const float theta = glm::radians(degrees) * static_cast<float>(kk) / static_cast<float>(segments);
            const float thetaSt = glm::radians(degrees) * static_cast<float>(k) / static_cast<float>(segments);
            const float cs = std::cos(theta), sn = std::sin(theta);
            const glm::vec3 p(pr.x * cs, pr.y, pr.x * sn);
            const glm::vec3 n(n2.x * cs, n2.y, n2.x * sn);
            glm::vec2 st;
            if (cylinder) {
                st = {thetaSt * pr.x, row == 0 ? 0.0f : slant};
            } else {
                // Distance from the cone's apex along the slant, so rings keep their true length:
                // rho times phi equals radius times angle. A point on the axis lands on the
                // sector's centre.
                const float rho = pr.x / spread;
                const float phi = thetaSt * spread;
                st = {rho * std::cos(phi), rho * std::sin(phi)};
            }
            c.V(p, n, st);
        }
    }
    const uint32_t w = static_cast<uint32_t>(segments + 1);
    for (uint32_t k = 0; k < static_cast<uint32_t>(segments); ++k) c.Quad(k, w + k, w + k + 1, k + 1);
    return c;
}

} // namespace

void Model::Lathe(const Pose& pose, const std::vector<glm::vec2>& profileIn, int segments, const Surface& surface,
                  float degrees) {
    // One surface per profile segment. Fewer than two points give no bands, which the overload
    // below turns into a warning.
    std::vector<Surface> bands(profileIn.size() > 1 ? profileIn.size() - 1 : 0, surface);
    Lathe(pose, profileIn, segments, bands, degrees);
}

void Model::Lathe(const Pose& pose, const std::vector<glm::vec2>& profileIn, int segments,
                  const std::vector<Surface>& bands, float degrees) {
    Impl& impl = Own(m_impl);
    bool ok = std::isfinite(degrees) && degrees > 0.0f && !bands.empty();
    std::vector<glm::vec2> profile;
    std::vector<Surface> looks;
    for (size_t i = 0; i < profileIn.size() && ok; ++i) {
        ok = Finite(profileIn[i]);
        const glm::vec2 pt(std::max(0.0f, profileIn[i].x), profileIn[i].y);
        if (!profile.empty() && glm::length(pt - profile.back()) <= 1e-6f) continue;
        // This is the band that ends at point i, so dropping a repeated point drops its band with
        // it, and looks stays one shorter than profile. A short list repeats its last surface.
        if (!profile.empty()) looks.push_back(bands[std::min(i - 1, bands.size() - 1)]);
        profile.push_back(pt);
    }
    float widest = 0.0f;
    for (const glm::vec2& pt : profile) widest = std::max(widest, pt.x);
    if (!ok || profile.size() < 2 || widest <= 1e-6f) {
        Warn(impl, m_name, "a lathe with no profile");
        return;
    }
    // A full turn closes on itself; anything less leaves the two cut ends open, as no chart is
    // made for them.
    const bool full = degrees >= 359.99f;
    const float sweep = std::min(degrees, 360.0f);
    const int segs = std::clamp(segments, 3, 256);
    for (size_t i = 0; i + 1 < profile.size(); ++i) {
        if (profile[i].x <= 0.0f && profile[i + 1].x <= 0.0f) continue;  // along the axis: no surface
        Place(impl, LatheBand(profile[i], profile[i + 1], segs, sweep, full, looks[i]), pose);
    }
}

namespace {

struct Frame {
    // Unit axes at right angles, with u = t x r. A profile's x runs along r and its y along u,
    // while t is the path's direction.
    glm::vec3 r, u, t;
};

// Rotation-minimising frames along a path (double reflection), a closed path's twist
// spread evenly so its frames meet.
std::vector<Frame> PathFrames(const std::vector<glm::vec3>& x, bool closed) {
    const size_t n = x.size();
    std::vector<glm::vec3> t(n);
    for (size_t i = 0; i < n; ++i) {
        const bool first = i == 0, last = i + 1 == n;
        glm::vec3 in = !first ? x[i] - x[i - 1] : (closed ? x[0] - x[n - 1] : glm::vec3(0.0f));
        glm::vec3 out = !last ? x[i + 1] - x[i] : (closed ? x[0] - x[n - 1] : glm::vec3(0.0f));
        if (glm::length(in) > 0.0f) in = glm::normalize(in);
        if (glm::length(out) > 0.0f) out = glm::normalize(out);
        // The tangent halves the turn between the edges on either side, so a ring lies in the
        // mitre plane. Where the path doubles straight back the sum is zero and the outgoing edge
        // decides.
        glm::vec3 s = in + out;
        t[i] = glm::length(s) > 1e-6f ? glm::normalize(s) : (glm::length(out) > 0.0f ? out : in);
    }
    std::vector<Frame> f(n);
    const glm::vec3 ref = std::abs(t[0].y) > 0.9f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
    f[0].t = t[0];
    f[0].r = glm::normalize(glm::cross(ref, t[0]));
    f[0].u = glm::cross(t[0], f[0].r);
    auto transport = [](const Frame& a, glm::vec3 xa, glm::vec3 xb, glm::vec3 tb) {
        // The first mirror lies across the plane midway between the two points; the second carries
        // the mirrored tangent onto the new one. Two mirrors make a rotation without added spin
        // about the path. A mirror whose vector has almost no length is skipped, as it would
        // divide by zero.
        const glm::vec3 v1 = xb - xa;
        const float c1 = glm::dot(v1, v1);
        glm::vec3 rl = a.r, tl = a.t;
        if (c1 > 1e-12f) {
            rl = a.r - (2.0f / c1) * glm::dot(v1, a.r) * v1;
            tl = a.t - (2.0f / c1) * glm::dot(v1, a.t) * v1;
        }
        const glm::vec3 v2 = tb - tl;
        const float c2 = glm::dot(v2, v2);
        glm::vec3 r = c2 > 1e-12f ? rl - (2.0f / c2) * glm::dot(v2, rl) * v2 : rl;
        r = glm::normalize(r - tb * glm::dot(r, tb));
        return Frame{r, glm::cross(tb, r), tb};
    };
    for (size_t i = 1; i < n; ++i) f[i] = transport(f[i - 1], x[i - 1], x[i], t[i]);
    if (closed) {
        // Carrying the last frame back to the start shows how far it misses the first. Ring i
        // takes i / n of that angle: a miss of 40 degrees over 4 points turns rings 1 to 3 by 10,
        // 20 and 30.
        const Frame back = transport(f[n - 1], x[n - 1], x[0], t[0]);
        const float twist = std::atan2(glm::dot(glm::cross(back.r, f[0].r), t[0]), glm::dot(back.r, f[0].r));
        for (size_t i = 1; i < n; ++i) {
            const float a = twist * static_cast<float>(i) / static_cast<float>(n);
            const glm::quat q = glm::angleAxis(a, f[i].t);
            f[i].r = q * f[i].r;
            f[i].u = glm::cross(f[i].t, f[i].r);
        }
    }
    return f;
}

} // namespace

void Model::SweepShape(const Pose& pose, const std::vector<glm::vec3>& pathIn, const std::vector<glm::vec2>& profileIn,
                       const Surface& surface, bool closed, bool smooth) {
    Impl& impl = Own(m_impl);
    std::vector<glm::vec3> path = Distinct(pathIn, closed);
    std::vector<glm::vec2> prof = Distinct(profileIn, true);
    bool finite = true;
    for (const glm::vec3& x : path) finite = finite && Finite(x);
    for (const glm::vec2& q : prof) finite = finite && Finite(q);
    if (!finite || path.size() < (closed ? 3u : 2u) || prof.size() < 3 || std::abs(SignedArea(prof)) < 1e-10f) {
        Warn(impl, m_name, "a sweep with no path or profile");
        return;
    }
    prof = Anticlockwise(std::move(prof));
    const size_t n = path.size(), m = prof.size();
    const std::vector<Frame> frames = PathFrames(path, closed);
    // Ring i's points: the profile in the plane across the path, stretched along the
    // bend so the tube keeps its thickness round a corner.
    auto ringPoint = [&](size_t i, glm::vec2 q) {
        const Frame& f = frames[i % n];
        glm::vec3 o = q.x * f.r + q.y * f.u;
        const bool inner = closed || (i > 0 && i + 1 < n);
        if (inner) {
            const glm::vec3 din = glm::normalize(path[i % n] - path[(i + n - 1) % n]);
            const glm::vec3 bend = glm::normalize(path[(i + 1) % n] - path[i % n]) - din;
            // Cosine of half the turn. A 90 degree bend gives 0.707, so the profile is stretched
            // 1.41 times along the bend's direction; the floor of 0.3 stops the stretch at 3.33
            // times on hairpins.
            const float cosHalf = std::max(glm::dot(din, f.t), 0.3f);
            if (glm::length(bend) > 1e-5f) {
                const glm::vec3 b = glm::normalize(bend);
                o += b * glm::dot(o, b) * (1.0f / cosHalf - 1.0f);
            }
        }
        return path[i % n] + o;
    };
    // Profile columns: per edge (a crease at every corner, welded later below the
    // crease angle) or shared round a smooth tube.
    std::vector<float> around(m + 1, 0.0f);
    for (size_t j = 0; j < m; ++j) around[j + 1] = around[j] + glm::length(prof[(j + 1) % m] - prof[j]);
    std::vector<float> along(n + 1, 0.0f);
    for (size_t i = 1; i <= n; ++i) along[i] = along[i - 1] + glm::length(path[i % n] - path[i - 1]);
    const size_t rings = closed ? n + 1 : n;
    size_t begin = 0;
    while (begin + 1 < rings) {
        // A chart takes at least one path segment, however long, then more while it stays within
        // kSweepChartLength. Seven points 1 m apart make charts of rings 0 to 3 and 3 to 6; the
        // shared ring is added to both, so no gap opens.
        size_t end = begin + 1;
        while (end + 1 < rings && along[end + 1] - along[begin] <= kSweepChartLength) ++end;
        Chart c;
        c.surface = surface;
        for (size_t i = begin; i <= end; ++i) {
            const Frame& f = frames[i % n];
            if (smooth) {
                for (size_t j = 0; j <= m; ++j) {
                    const glm::vec2 q = prof[j % m];
                    // Fits a round profile centred on the path, as Tube's circle is: the normal
                    // points straight away from the path.
                    glm::vec3 nrm = q.x * f.r + q.y * f.u;
                    nrm = glm::length(nrm) > 1e-9f ? glm::normalize(nrm) : f.u;
                    c.V(ringPoint(i, q), nrm, {around[j], along[i]});
                }
            } else {
                for (size_t j = 0; j < m; ++j) {
                    const glm::vec2 e = prof[(j + 1) % m] - prof[j];
                    const glm::vec2 out = glm::normalize(glm::vec2(e.y, -e.x));
                    const glm::vec3 nrm = glm::normalize(out.x * f.r + out.y * f.u);
                    c.V(ringPoint(i, prof[j]), nrm, {around[j], along[i]});
                    c.V(ringPoint(i, prof[(j + 1) % m]), nrm, {around[j + 1], along[i]});
                }
            }
        }
        // Vertices per ring: a smooth sweep has one column per corner plus the closing one, a
        // creased one has a pair per edge, which is why its quads step by 2.
        const uint32_t w = static_cast<uint32_t>(smooth ? m + 1 : 2 * m);
        for (size_t i = 0; i + begin < end; ++i) {
            const uint32_t r0 = static_cast<uint32_t>(i) * w, r1 = r0 + w;
            for (uint32_t j = 0; j < static_cast<uint32_t>(m); ++j) {
                const uint32_t a = smooth ? j : 2 * j, b = smooth ? j + 1 : 2 * j + 1;
                c.Quad(r0 + a, r1 + a, r1 + b, r0 + b);
            }
        }
        Place(impl, std::move(c), pose);
        begin = end;
    }
    if (!closed) {
        for (int endCap = 0; endCap < 2; ++endCap) {
            const size_t i = endCap == 0 ? 0 : n - 1;
            Chart cap;
            cap.surface = surface;
            const glm::vec3 nrm = endCap == 0 ? -frames[i].t : frames[i].t;
            for (const glm::vec2& q : prof) cap.V(ringPoint(i, q), nrm, endCap == 0 ? glm::vec2(-q.x, q.y) : q);
            cap.tri = Triangulate(prof);
            Place(impl, std::move(cap), pose);
        }
    }
}

void Model::Sweep(const Pose& pose, const std::vector<glm::vec3>& path, const std::vector<glm::vec2>& profile,
                  const Surface& surface, bool closed) {
    SweepShape(pose, path, profile, surface, closed, false);
}

void Model::Tube(const Pose& pose, const std::vector<glm::vec3>& path, float radius, int sides, const Surface& surface,
                 bool closed) {
    if (!(radius > 0.0f) || !std::isfinite(radius)) {
        Warn(Own(m_impl), m_name, "a tube of no radius");
        return;
    }
    const int k = std::clamp(sides, 3, 128);
    std::vector<glm::vec2> circle;
    for (int i = 0; i < k; ++i) {
        const float a = 2.0f * kPi * static_cast<float>(i) / static_cast<float>(k);
        circle.push_back({radius * std::cos(a), radius * std::sin(a)});
    }
    SweepShape(pose, path, circle, surface, closed, true);
}

void Model::InsetPanel(const Pose& pose, glm::vec2 size, float border, float depth, const Surface& frame,
                       const Surface& inner, float thickness) {
    Impl& impl = Own(m_impl);
    // The frame must leave an opening, so twice the border has to be less than the shorter side.
    // depth may be zero or negative, which sets the inner panel level with the frame or raises it.
    if (!Finite(size) || !std::isfinite(border) || !std::isfinite(depth) || !std::isfinite(thickness) ||
        !(size.x > 0.0f && size.y > 0.0f) || !(border > 0.0f) || 2.0f * border >= std::min(size.x, size.y) ||
        !(thickness > 0.0f)) {
        Warn(impl, m_name, "an inset panel of no size");
        return;
    }
    const float hw = size.x * 0.5f, hh = size.y * 0.5f, iw = hw - border, ih = hh - border;
    const float zf = thickness;
    // The back lies at z = 0 and the front at thickness. With thickness 0.05, a depth of 0.02 puts
    // the inner panel at 0.03, 0.2 stops at 0.001, and -0.01 raises it to 0.06.
    const float zi = zf - std::min(depth, thickness - 1e-3f);  // never through the back
    const glm::vec3 X(1, 0, 0), Y(0, 1, 0), Z(0, 0, 1);
    // Frame front: the ring between the outer and inner rectangles.
    {
        Chart c;
        c.surface = frame;
        const glm::vec2 o[4] = {{-hw, -hh}, {-hw, hh}, {hw, hh}, {hw, -hh}}, in[4] = {{-iw, -ih}, {-iw, ih}, {iw, ih}, {iw, -ih}};
        for (int k = 0; k < 4; ++k) c.V({o[k].x, o[k].y, zf}, Z, o[k]);
        for (int k = 0; k < 4; ++k) c.V({in[k].x, in[k].y, zf}, Z, in[k]);
        // Vertices 0 to 3 are the outer corners and 4 to 7 the inner ones, both going round the
        // same way, so quad k spans side k from the outer to the inner edge.
        for (uint32_t k = 0; k < 4; ++k) c.Quad(k, (k + 1) % 4, 4 + (k + 1) % 4, 4 + k);
        Place(impl, std::move(c), pose);
    }
    // A rectangle side (four corners) facing `n`, laid out by `right` and `up`.
    auto side = [&](glm::vec3 a, glm::vec3 b, glm::vec3 cc, glm::vec3 d, glm::vec3 n, glm::vec3 right, glm::vec3 up,
                    const Surface& s) {
        Chart c;
        c.surface = s;
        for (glm::vec3 p : {a, b, cc, d}) c.V(p, n, {glm::dot(p, right), glm::dot(p, up)});
        c.Quad(0, 1, 2, 3);
        Place(impl, std::move(c), pose);
    };
    // Outer sides and the back.
    side({hw, -hh, 0}, {hw, hh, 0}, {hw, hh, zf}, {hw, -hh, zf}, X, Z, Y, frame);
    side({-hw, -hh, zf}, {-hw, hh, zf}, {-hw, hh, 0}, {-hw, -hh, 0}, -X, -Z, Y, frame);
    side({-hw, hh, 0}, {-hw, hh, zf}, {hw, hh, zf}, {hw, hh, 0}, Y, X, Z, frame);
    side({-hw, -hh, zf}, {-hw, -hh, 0}, {hw, -hh, 0}, {hw, -hh, zf}, -Y, X, -Z, frame);
    side({hw, -hh, 0}, {hw, hh, 0}, {-hw, hh, 0}, {-hw, -hh, 0}, -Z, -X, Y, frame);
    // The reveal round the inner panel: facing in when set back, out when raised.
    if (std::abs(zi - zf) > 1e-5f) {
        const float s = zi < zf ? -1.0f : 1.0f;
        side({iw, -ih, zi}, {iw, ih, zi}, {iw, ih, zf}, {iw, -ih, zf}, s * X, Z, Y, frame);
        side({-iw, -ih, zf}, {-iw, ih, zf}, {-iw, ih, zi}, {-iw, -ih, zi}, -s * X, -Z, Y, frame);
        side({-iw, ih, zi}, {-iw, ih, zf}, {iw, ih, zf}, {iw, ih, zi}, s * Y, X, Z, frame);
        side({-iw, -ih, zf}, {-iw, -ih, zi}, {iw, -ih, zi}, {iw, -ih, zf}, -s * Y, X, -Z, frame);
    }
    Place(impl, FlatChart({{-iw, -ih}, {-iw, ih}, {iw, ih}, {iw, -ih}}, {0, 0, zi}, X, Y, Z, inner), pose);
}

void Model::Polygon(const Pose& pose, const std::vector<glm::vec2>& pointsIn, const Surface& surface) {
    Impl& impl = Own(m_impl);
    const std::vector<glm::vec2> pts = Distinct(pointsIn, true);
    bool finite = true;
    for (const glm::vec2& q : pts) finite = finite && Finite(q);
    if (!finite || pts.size() < 3 || std::abs(SignedArea(pts)) < 1e-10f) {
        Warn(impl, m_name, "a polygon with no area");
        return;
    }
    // Faces +Z whichever way the points go round: Triangulate accepts both directions and Place
    // turns the triangles to the normal.
    Place(impl, FlatChart(pts, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, surface), pose);
}

void Model::Add(const Model& other, const Pose& pose) {
    const std::vector<Chart> copy = other.m_impl->charts;  // `other` may be this model
    Impl& impl = Own(m_impl);
    for (const Chart& c : copy) Place(impl, c, pose);
}

int Model::triangleCount() const {
    size_t n = 0;
    for (const Chart& c : m_impl->charts) n += c.tri.size() / 3;
    return static_cast<int>(n);
}

// ---- building ------------------------------------------------------------------------

namespace {

struct Packed {
    glm::vec2 at{0.0f};      // metres in the atlas
    glm::vec2 stMin{0.0f};   // the chart's own minimum in its metres
    glm::vec2 size{0.0f};
};

// Shelf packing, tallest first, into a strip: of the widths tried, the one whose layout
// is the smallest square.
glm::vec2 Pack(std::vector<Packed>& charts, float gap) {
    std::vector<size_t> order(charts.size());
    std::iota(order.begin(), order.end(), size_t{0});
    // Stable, so charts of equal height keep the order in which they were added and the same model
    // packs the same way every time.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return charts[a].size.y > charts[b].size.y; });
    auto packInto = [&](float stripWidth) {
        // Each call overwrites the place of every chart, so the trials leave the last layout
        // behind and the best width has to be packed once more at the end.
        float x = gap, y = gap, shelf = 0.0f, right = 0.0f;
        for (size_t i : order) {
            Packed& c = charts[i];
            if (x + c.size.x + gap > stripWidth && x > gap) {
                x = gap;
                y += shelf + gap;
                shelf = 0.0f;
            }
            c.at = {x, y};
            x += c.size.x + gap;
            right = std::max(right, x);
            shelf = std::max(shelf, c.size.y);
        }
        return glm::vec2(right, y + shelf + gap);
    };
    float area = 0.0f, widest = 0.0f;
    for (const Packed& c : charts) {
        area += (c.size.x + gap) * (c.size.y + gap);
        widest = std::max(widest, c.size.x + 2.0f * gap);
    }
    float best = widest, bestSide = 1e30f;
    // Starts near the side of a square holding all charts and goes up in steps of 5 percent to
    // 2.15 times that: an area of 4 with no wide chart gives widths from 1.8 to 3.87.
    const float from = std::max(widest, std::sqrt(area) * 0.9f);
    for (int k = 0; k < 24; ++k) {
        const float w = from * (1.0f + 0.05f * static_cast<float>(k));
        const glm::vec2 e = packInto(w);
        const float sideLen = std::max(e.x, e.y) + 1e-3f * (e.x + e.y);
        if (sideLen < bestSide) {
            bestSide = sideLen;
            best = w;
        }
    }
    return packInto(best);
}

// Normals of vertices at one position averaged with those within the crease angle.
void WeldNormals(const std::vector<glm::vec3>& pos, std::vector<glm::vec3>& nrm, float creaseDegrees) {
    const std::vector<uint32_t> group = PositionGroups(pos);
    std::unordered_map<uint32_t, std::vector<uint32_t>> members;
    // group gives each vertex a root index at its position, and a root has its own index. Only
    // positions with two or more vertices enter members; the rest keep their normals.
    for (uint32_t i = 0; i < pos.size(); ++i)
        if (group[i] != i) members[group[i]].push_back(i);
    const float cosCrease = std::cos(glm::radians(std::clamp(creaseDegrees, 0.0f, 180.0f)));
    std::vector<uint32_t> all;
    std::vector<glm::vec3> welded;
    for (auto& [root, rest] : members) {
        all.assign(1, root);
        all.insert(all.end(), rest.begin(), rest.end());
        // Sums go to a separate list because each comparison must read the normals as they were;
        // writing at once would make the result depend on the order. At a crease of 40 degrees,
        // faces 30 apart blend and faces 90 apart stay sharp.
        welded.assign(all.size(), glm::vec3(0.0f));
        for (size_t a = 0; a < all.size(); ++a)
            for (size_t b = 0; b < all.size(); ++b)
                if (glm::dot(nrm[all[a]], nrm[all[b]]) >= cosCrease - 1e-6f) welded[a] += nrm[all[b]];
        for (size_t a = 0; a < all.size(); ++a)
            if (glm::length(welded[a]) > 1e-6f) nrm[all[a]] = glm::normalize(welded[a]);
    }
}

Built BuildUncached(const std::string& name, const std::vector<Chart>& charts, const BuildOptions& options) {
    Built out;
    // Rounded down to a multiple of 64 and no less than 64, so that rounding the final size up to
    // 64 still fits: 1000 becomes 960.
    const int maxSize = std::max(64, options.maxSize / 64 * 64);
    float density = std::isfinite(options.texelsPerMetre) ? std::max(options.texelsPerMetre, 1.0f) : 96.0f;
    std::vector<Packed> packed(charts.size());
    for (size_t i = 0; i < charts.size(); ++i) {
        glm::vec2 mn(1e30f), mx(-1e30f);
        for (const glm::vec2& s : charts[i].st) {
            mn = glm::min(mn, s);
            mx = glm::max(mx, s);
        }
        packed[i].stMin = mn;
        packed[i].size = glm::max(mx - mn, glm::vec2(1e-3f));
    }
    glm::vec2 extent = Pack(packed, kGapTexels / density);
    if (std::max(extent.x, extent.y) * density > static_cast<float>(maxSize)) {
        // Lower the density to fit, keeping the gap in texels at the lower density.
        for (int pass = 0; pass < 4 && std::max(extent.x, extent.y) * density > static_cast<float>(maxSize); ++pass) {
            // The gap is fixed in texels, so it widens in metres as the density falls and the
            // layout grows again; hence a new packing each time and 2 percent off in later passes.
            // An extent of 20 m with 2048 texels allowed starts at 102.4 texels per metre.
            density = static_cast<float>(maxSize) / std::max(extent.x, extent.y) * (pass == 0 ? 1.0f : 0.98f);
            extent = Pack(packed, kGapTexels / density);
        }
        density = std::min(density, static_cast<float>(maxSize) / std::max(extent.x, extent.y));
    }
    // The small offset absorbs rounding noise: 1024.001 stays 1024 and does not jump to 1088.
    auto up64 = [&](float v) { return std::clamp(static_cast<int>(std::ceil(v / 64.0f - 1e-4f)) * 64, 64, maxSize); };
    out.maskWidth = up64(extent.x * density);
    out.maskHeight = up64(extent.y * density);
    out.texelsPerMetre = density;
    // Taken from the rounded size, not the packed extent, so uv times the atlas size gives metres
    // times density and texels stay square.
    const glm::vec2 sizeMetres(static_cast<float>(out.maskWidth) / density, static_cast<float>(out.maskHeight) / density);
    out.decalScale = glm::max(glm::round(sizeMetres), glm::vec2(1.0f));

    std::vector<glm::vec3> pos, nrm;
    std::vector<glm::vec2> uv, uv2;
    std::vector<uint32_t> idx;
    float area = 0.0f;
    for (size_t ci = 0; ci < charts.size(); ++ci) {
        const Chart& c = charts[ci];
        const uint32_t first = static_cast<uint32_t>(pos.size());
        pos.insert(pos.end(), c.pos.begin(), c.pos.end());
        nrm.insert(nrm.end(), c.nrm.begin(), c.nrm.end());
        for (const glm::vec2& s : c.st) {
            uv.push_back((packed[ci].at + (s - packed[ci].stMin)) / sizeMetres);
            // The second set stays in metres and unpacked, so its values may be negative and
            // charts may overlap in it.
            uv2.push_back(s);
        }
        for (size_t t = 0; t + 2 < c.tri.size(); t += 3) {
            area += 0.5f * glm::length(glm::cross(c.pos[c.tri[t + 1]] - c.pos[c.tri[t]], c.pos[c.tri[t + 2]] - c.pos[c.tri[t]]));
            idx.insert(idx.end(), {first + c.tri[t], first + c.tri[t + 1], first + c.tri[t + 2]});
        }
    }
    out.surfaceArea = area;
    // Has to come before the bake, which is given the welded normals, and after the last chart is
    // in, so that vertices of different charts can meet.
    WeldNormals(pos, nrm, options.creaseDegrees);
    // The bake's result travels in the vertex colour's alpha; without a bake it stays 1.
    std::vector<glm::vec4> colors(pos.size(), glm::vec4(1.0f));
    if (options.bakeOcclusion) {
        const std::vector<float> open = BakeOcclusion(
            pos, nrm, idx,
            {.radius = options.occlusionRadius, .rays = options.occlusionRays, .ground = options.groundOcclusion,
             .groundY = options.groundY});
        for (size_t i = 0; i < pos.size(); ++i) colors[i].a = open[i];
    }
    out.mesh = std::make_shared<rw::Mesh>(name);
    out.mesh->SetVertices(std::move(pos));
    out.mesh->SetNormals(std::move(nrm));
    out.mesh->SetUVs(std::move(uv));
    out.mesh->SetUV2(std::move(uv2));
    out.mesh->SetColors(std::move(colors));
    out.mesh->SetTriangles(std::move(idx));

    if (!options.paintAlbedo) return out;
    const int W = out.maskWidth, H = out.maskHeight;
    out.albedo = std::make_shared<rw::Texture2D>(name + " Colour", W, H, rw::Color32{0, 0, 0, 0});
    std::vector<rw::Color32>& px = out.albedo->MutablePixels();
    // Each chart's texel rectangle and its bleed; rectangles never overlap (the gap is
    // wider than two bleeds), so rows can be painted on any thread in any order.
    struct Rect {
        int x0, y0, x1, y1;
    };
    std::vector<Rect> rects(charts.size());
    for (size_t ci = 0; ci < charts.size(); ++ci) {
        const Packed& p = packed[ci];
        rects[ci] = {std::max(0, static_cast<int>(std::floor(p.at.x * density)) - kBleedTexels),
                     std::max(0, static_cast<int>(std::floor(p.at.y * density)) - kBleedTexels),
                     std::min(W, static_cast<int>(std::ceil((p.at.x + p.size.x) * density)) + kBleedTexels),
                     std::min(H, static_cast<int>(std::ceil((p.at.y + p.size.y) * density)) + kBleedTexels)};
    }
    std::vector<uint8_t> painted(static_cast<size_t>(W) * H, 0);
    rw::paint::RowWorkers::Run(
        H,
        [&](int rowBegin, int rowEnd, int) {
            // Each call gets a band of rows and goes through all charts, painting only the rows
            // that fall in both; origin is shifted to the first such row so that the bands join
            // up.
            for (size_t ci = 0; ci < charts.size(); ++ci) {
                const Rect& r = rects[ci];
                const int y0 = std::max(r.y0, rowBegin), y1 = std::min(r.y1, rowEnd);
                if (y0 >= y1 || r.x0 >= r.x1) continue;
                // Texel (x, y) of the rectangle sits at stMin + (texel / density - at) metres.
                const glm::vec2 origin =
                    packed[ci].stMin + glm::vec2(static_cast<float>(r.x0), static_cast<float>(y0)) / density - packed[ci].at;
                PaintChart(charts[ci].surface, &px[static_cast<size_t>(y0) * W + r.x0], W, r.x1 - r.x0, y1 - y0, origin,
                           density);
                for (int y = y0; y < y1; ++y)
                    std::fill_n(painted.begin() + static_cast<long>(y) * W + r.x0, r.x1 - r.x0, uint8_t{1});
            }
        },
        16);
    // The rest of each gap takes its nearest chart's colour (mip maps keep the colour),
    // and what no chart reaches, the average. Each pass gives an unpainted texel the
    // colour of its first painted neighbour (left, right, up, down) as the last pass
    // left them; only texels next to painted ones can change, so a pass visits just
    // that front (the first one lies on the rectangles' rims).
    std::vector<uint32_t> front, grown;
    std::vector<uint8_t> queued(static_cast<size_t>(W) * H, 0);
    auto enqueue = [&](int x, int y) {
        if (x < 0 || y < 0 || x >= W || y >= H) return;
        const size_t i = static_cast<size_t>(y) * W + x;
        // queued keeps a texel from entering the front twice when two of its neighbours ask for
        // it.
        if (painted[i] || queued[i]) return;
        queued[i] = 1;
        front.push_back(static_cast<uint32_t>(i));
    };
    for (const Rect& r : rects) {
        if (r.y0 >= r.y1 || r.x0 >= r.x1) continue;
        for (int x = r.x0; x < r.x1; ++x) {
            enqueue(x, r.y0 - 1);
            enqueue(x, r.y1);
        }
        for (int y = r.y0; y < r.y1; ++y) {
            enqueue(r.x0 - 1, y);
            enqueue(r.x1, y);
        }
    }
    for (int pass = 0; pass < static_cast<int>(kGapTexels) && !front.empty(); ++pass) {
        grown.clear();
        for (const uint32_t i : front) {
            const int x = static_cast<int>(i % static_cast<uint32_t>(W)), y = static_cast<int>(i / static_cast<uint32_t>(W));
            const int nx[4] = {x - 1, x + 1, x, x}, ny[4] = {y, y, y - 1, y + 1};
            for (int k = 0; k < 4; ++k) {
                if (nx[k] < 0 || ny[k] < 0 || nx[k] >= W || ny[k] >= H) continue;
                const size_t j = static_cast<size_t>(ny[k]) * W + nx[k];
                if (!painted[j]) continue;
                // Sources are marked painted and no marked texel is written during the pass, so
                // the order within the front does not change the result.
                px[i] = px[j];
                grown.push_back(i);
                break;
            }
        }
        // Marked painted only now: within a pass every texel reads the last pass's state.
        for (const uint32_t i : front) queued[i] = 0;
        for (const uint32_t i : grown) painted[i] = 1;
        front.clear();
        for (const uint32_t i : grown) {
            const int x = static_cast<int>(i % static_cast<uint32_t>(W)), y = static_cast<int>(i / static_cast<uint32_t>(W));
            enqueue(x - 1, y);
            enqueue(x + 1, y);
            enqueue(x, y - 1);
            enqueue(x, y + 1);
        }
    }
    glm::dvec4 sum(0.0);
    size_t count = 0;
    for (size_t i = 0; i < px.size(); ++i)
        if (painted[i]) {
            sum += glm::dvec4(px[i].r, px[i].g, px[i].b, px[i].a);
            ++count;
        }
    // Averages the painted texels, the grown ones included, in double so that large atlases do not
    // lose precision. With nothing painted a light grey is used.
    const glm::dvec4 mean = count ? sum / static_cast<double>(count) : glm::dvec4(200, 200, 200, 255);
    const rw::Color32 fill{static_cast<uint8_t>(mean.r), static_cast<uint8_t>(mean.g), static_cast<uint8_t>(mean.b),
                           static_cast<uint8_t>(mean.a)};
    for (size_t i = 0; i < px.size(); ++i)
        if (!painted[i]) px[i] = fill;
    out.albedo->MarkDirty({0, 0, W, H});
    out.albedo->Apply();
    return out;
}

} // namespace

Built Model::Build(const BuildOptions& options) const {
    // The key must cover everything that changes the result: an option or a Surface field left out
    // would bring back a build made with another value. The name belongs to it, as the mesh and
    // the texture carry it.
    Hasher key;
    key.Bytes(m_name.data(), m_name.size());
    key.Add(options.texelsPerMetre);
    key.Add(options.maxSize);
    key.Add(options.creaseDegrees);
    key.Add(options.bakeOcclusion);
    key.Add(options.occlusionRadius);
    key.Add(options.occlusionRays);
    key.Add(options.groundOcclusion);
    key.Add(options.groundY);
    key.Add(options.paintAlbedo);
    key.Add(m_impl->charts.size());
    for (const Chart& c : m_impl->charts) {
        key.AddAll(c.pos);
        key.AddAll(c.nrm);
        key.AddAll(c.st);
        key.AddAll(c.tri);
        // The surface goes in field by field, since hashing the whole struct would take in any
        // padding bytes.
        key.Add(c.surface.finish);
        key.Add(c.surface.base);
        key.Add(c.surface.alt);
        key.Add(c.surface.cell);
        key.Add(c.surface.seed);
    }
    Built out;
    // A hit rests on the 64-bit key alone; the charts themselves are not compared.
    if (Cache().Get(key.h, out)) return out;
    out = BuildUncached(m_name, m_impl->charts, options);
    Cache().Put(key.h, out);
    return out;
}

} // namespace content::modelling
