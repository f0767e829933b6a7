// Building the texel -> surface-point map: UV-space rasterisation with dilation,
// quantisation into tiles, and the tile hierarchy brushes search.
#include "kits/paint/SurfaceMap.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "engine/Log.h"
#include "kits/paint/RowWorkers.h"

namespace rw::paint {

namespace {

// Marks a texel that no triangle has reached. Being larger than any real distance, it lets the
// first dilation candidate win the comparison in Build.
constexpr float kEmpty = std::numeric_limits<float>::infinity();

struct Vec2d {
    double x, y;
};

// Twice the signed area of triangle a, b, p. Divided by the length of ab it is the distance of p
// from that line: a = (0,0), b = (4,0), p = (1,2) gives 8, and 8 / 4 = 2.
double Edge(const Vec2d& a, const Vec2d& b, const Vec2d& p) { return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x); }

// Closest point of segment ab to p: its parameter and squared distance.
void ClosestOnSegment(const Vec2d& a, const Vec2d& b, const Vec2d& p, double& t, double& d2) {
    const double ex = b.x - a.x, ey = b.y - a.y;
    const double len2 = ex * ex + ey * ey;
    // Clamping keeps the closest point on the segment rather than on its endless line. A
    // zero-length segment takes t = 0, which avoids dividing by zero.
    t = len2 > 0.0 ? std::clamp(((p.x - a.x) * ex + (p.y - a.y) * ey) / len2, 0.0, 1.0) : 0.0;
    const double dx = a.x + ex * t - p.x, dy = a.y + ey * t - p.y;
    d2 = dx * dx + dy * dy;
}

// std::round without the library call: exact wherever |v| < 2^23 (the fraction
// v - trunc(v) is exact there); beyond that v is already whole.
inline float RoundHalfAway(float v) {
    // The negated test also returns NaN and infinity here, before the cast to int, which is
    // undefined for them.
    if (!(std::abs(v) < 8388608.0f)) return v;
    // The cast cuts toward zero, so f keeps the sign of v: -2.5 gives t = -2 and f = -0.5, hence
    // -3.
    const float t = static_cast<float>(static_cast<int>(v));
    const float f = v - t;
    return f >= 0.5f ? t + 1.0f : (f <= -0.5f ? t - 1.0f : t);
}

} // namespace

// Swapping with empty vectors releases their memory, which clear() would not have to do. Build
// starts here, so a Build that returns false leaves an empty map.
void SurfaceMap::Clear() {
    m_width = m_height = m_tilesX = m_tilesY = 0;
    m_covered = m_overlaps = 0;
    m_origin = glm::vec3(0.0f);
    m_step = 1.0f;
    std::vector<Tile>().swap(m_tiles);
    std::vector<uint16_t>().swap(m_q);
    std::vector<Node>().swap(m_nodes);
    std::vector<int>().swap(m_order);
}

size_t SurfaceMap::MemoryBytes() const {
    return m_tiles.size() * sizeof(Tile) + m_q.size() * sizeof(uint16_t) + m_nodes.size() * sizeof(Node) +
           m_order.size() * sizeof(int);
}

// Works in four steps: set up each triangle in texel space, rasterise into per-texel scratch
// arrays, quantise the points into tiles, then build the tree that TilesNear searches. Members are
// filled only once some texel holds a point. On failure normalsOut, if given, is left empty.
bool SurfaceMap::Build(const Mesh& mesh, int width, int height, int dilation, std::vector<glm::vec3>* normalsOut) {
    Clear();
    if (normalsOut) normalsOut->clear();
    if (width < 1 || height < 1 || width > 8192 || height > 8192) {
        Log::Warning("SurfaceMap: texture size " + std::to_string(width) + "x" + std::to_string(height) +
                     " is outside 1..8192; give the paintable texture a size in that range");
        return false;
    }
    const auto& pos = mesh.vertices();
    const auto& uv = mesh.uv();
    const auto& nrm = mesh.normals();
    const auto& tri = mesh.triangles();
    if (tri.empty() || uv.size() != pos.size()) {
        Log::Warning("SurfaceMap: mesh '" + mesh.name() +
                     "' has no triangles or not one UV per vertex; a paintable mesh needs both");
        return false;
    }
    const bool vertexNormals = nrm.size() == pos.size();
    dilation = std::clamp(dilation, 0, 8);

    const size_t texels = static_cast<size_t>(width) * height;
    // Scratch per texel, filled by the band that owns the texel's row (so the pages are
    // first touched by the threads that use them).
    std::unique_ptr<glm::vec3[]> points(new glm::vec3[texels]);
    std::unique_ptr<float[]> distance(new float[texels]);  // 0 = covered, else texels to the nearest triangle
    std::unique_ptr<int[]> owner(new int[texels]);
    std::vector<glm::vec3> normals(texels, glm::vec3(0.0f));

    const glm::vec3 meshSize = mesh.bounds().size();
    // A thousandth of the longest mesh side: a mesh 2 units long lets two claims on a texel differ
    // by 0.002. The inner floor keeps the tolerance above zero for a mesh without size.
    const float overlapTolerance = 1e-3f * std::max({meshSize.x, meshSize.y, meshSize.z, 1e-6f});

    // Each triangle's UV image and the rows it may touch, made once.
    struct Raster {
        // Corners, edge lengths and area are in texel units, in double precision. The ranges
        // x0..x1 and y0..y1 are inclusive and already clipped to the texture.
        Vec2d a, b, c;
        double area, sign, lab, lbc, lca;
        int x0, x1, y0, y1, triangle;
        glm::vec3 p0, p1, p2, n0, n1, n2;
    };
    std::vector<Raster> rasters;
    rasters.reserve(tri.size() / 3);
    for (size_t t = 0; t + 2 < tri.size(); t += 3) {
        const uint32_t i0 = tri[t], i1 = tri[t + 1], i2 = tri[t + 2];
        Raster r;
        // Scaling UVs to texels makes edge distances directly comparable with dilation. UVs are
        // not wrapped, so whatever lies outside 0..1 falls off the texture.
        r.a = {uv[i0].x * width, uv[i0].y * height};
        r.b = {uv[i1].x * width, uv[i1].y * height};
        r.c = {uv[i2].x * width, uv[i2].y * height};
        const Vec2d &a = r.a, &b = r.b, &c = r.c;
        r.area = Edge(a, b, c);
        // A triangle with no UV area covers nothing, and its area is a divisor below.
        if (std::abs(r.area) < 1e-12) continue;
        r.p0 = pos[i0], r.p1 = pos[i1], r.p2 = pos[i2];
        if (vertexNormals) {
            r.n0 = nrm[i0], r.n1 = nrm[i1], r.n2 = nrm[i2];
        } else {
            // The cross product is left unnormalised because the blended normals are brought to
            // unit length after rasterising.
            r.n0 = r.n1 = r.n2 = glm::cross(r.p1 - r.p0, r.p2 - r.p0);
        }
        // Signed distances to the three edge lines, positive inside.
        r.sign = r.area > 0 ? 1.0 : -1.0;
        r.lab = std::hypot(b.x - a.x, b.y - a.y), r.lbc = std::hypot(c.x - b.x, c.y - b.y),
        r.lca = std::hypot(a.x - c.x, a.y - c.y);
        // Solves for texel centres, x + 0.5, within the dilation of the triangle, rounding
        // outward. With a leftmost corner at 10.2 and dilation 2, floor(7.7) starts at texel 7;
        // the exact distance test discards the surplus.
        r.x0 = std::max(0, static_cast<int>(std::floor(std::min({a.x, b.x, c.x}) - 0.5 - dilation)));
        r.x1 = std::min(width - 1, static_cast<int>(std::ceil(std::max({a.x, b.x, c.x}) - 0.5 + dilation)));
        r.y0 = std::max(0, static_cast<int>(std::floor(std::min({a.y, b.y, c.y}) - 0.5 - dilation)));
        r.y1 = std::min(height - 1, static_cast<int>(std::ceil(std::max({a.y, b.y, c.y}) - 0.5 + dilation)));
        r.triangle = static_cast<int>(t / 3);
        // Drops triangles wholly off the texture, so the band indices computed from y0 and y1
        // below stay in range.
        if (r.x0 > r.x1 || r.y0 > r.y1) continue;
        rasters.push_back(r);
    }

    // Rasterise in bands of rows: a band sees its triangles in mesh order, so every
    // texel is claimed exactly as a serial pass over the whole mesh claims it.
    constexpr int kBand = kTile;
    const int bands = (height + kBand - 1) / kBand;
    std::vector<std::vector<int>> inBand(static_cast<size_t>(bands));
    for (size_t r = 0; r < rasters.size(); ++r)
        for (int band = rasters[r].y0 / kBand; band <= rasters[r].y1 / kBand; ++band)
            inBand[static_cast<size_t>(band)].push_back(static_cast<int>(r));
    // Per worker: overlaps met, and the bounds and counts of the points held (exact
    // sums, minima and maxima, so the order rows are met in does not matter).
    struct Tally {
        // The bounds start inside out, so the first point replaces both and a worker that met no
        // point does not affect the merge.
        size_t overlaps = 0;
        glm::vec3 lo{std::numeric_limits<float>::max()}, hi{-std::numeric_limits<float>::max()};
        size_t held = 0, covered = 0;
    };
    std::vector<Tally> tallies(static_cast<size_t>(RowWorkers::Threads()));

    RowWorkers::Run(height, [&](int rowBegin, int rowEnd, int worker) {
        Tally& tally = tallies[static_cast<size_t>(worker)];
        // Counted in a local and added to the shared tally array once per chunk, not at each
        // overlap.
        size_t overlaps = 0;
        const int w = width, dil = dilation;  // locals: the texel writes below cannot alias them
        const size_t first = static_cast<size_t>(rowBegin) * w, last = static_cast<size_t>(rowEnd) * w;
        std::fill(points.get() + first, points.get() + last, glm::vec3(0.0f));
        std::fill(distance.get() + first, distance.get() + last, kEmpty);
        std::fill(owner.get() + first, owner.get() + last, -1);
        for (int band = rowBegin / kBand; band * kBand < rowEnd; ++band) {
            for (const int ri : inBand[static_cast<size_t>(band)]) {
                const Raster r = rasters[static_cast<size_t>(ri)];  // a copy: the writes below cannot alias it
                const Vec2d &a = r.a, &b = r.b, &c = r.c;
                // Clipping to the band as well as to the chunk matters: a triangle on rows 10..40
                // is listed in bands 0, 1 and 2, and would otherwise visit its rows once per band.
                const int y0 = std::max(r.y0, std::max(rowBegin, band * kBand));
                const int y1 = std::min(r.y1, std::min(rowEnd, (band + 1) * kBand) - 1);
                for (int y = y0; y <= y1; ++y) {
                    for (int x = r.x0; x <= r.x1; ++x) {
                        const Vec2d p{x + 0.5, y + 0.5};
                        // Each value belongs to the corner opposite its edge: e0, measured from
                        // bc, becomes the weight of a.
                        const double e0 = Edge(b, c, p) * r.sign, e1 = Edge(c, a, p) * r.sign,
                                     e2 = Edge(a, b, p) * r.sign;
                        const size_t i = static_cast<size_t>(y) * w + x;
                        double w0, w1, w2;
                        float dist;
                        // Edges count as inside, so a texel centre exactly on a shared edge leaves
                        // no gap; the earlier triangle in mesh order keeps it.
                        if (e0 >= 0 && e1 >= 0 && e2 >= 0) {
                            w0 = e0 / std::abs(r.area);
                            w1 = e1 / std::abs(r.area);
                            w2 = 1.0 - w0 - w1;
                            dist = 0.0f;
                        } else {
                            // A covered texel is not given up to a dilated one, however near.
                            if (distance[i] == 0.0f || dil == 0) continue;
                            // Far outside one edge line: cannot be within the dilation.
                            if (-e0 / r.lbc > dil || -e1 / r.lca > dil || -e2 / r.lab > dil) continue;
                            double tab, dab, tbc, dbc, tca, dca;
                            ClosestOnSegment(a, b, p, tab, dab);
                            ClosestOnSegment(b, c, p, tbc, dbc);
                            ClosestOnSegment(c, a, p, tca, dca);
                            double d2 = dab;
                            // The closest edge point is a blend of that edge's two ends. Edge ca
                            // runs from c to a, so tca = 0.25 gives a weight 0.25 and c weight
                            // 0.75.
                            w0 = 1.0 - tab, w1 = tab, w2 = 0.0;
                            if (dbc < d2) d2 = dbc, w0 = 0.0, w1 = 1.0 - tbc, w2 = tbc;
                            if (dca < d2) d2 = dca, w0 = tca, w1 = 0.0, w2 = 1.0 - tca;
                            dist = static_cast<float>(std::sqrt(d2));
                            // Near a corner the line test above can pass texels that are too far:
                            // 1.5 and 1.9 past two perpendicular edges is 2.42 from the corner,
                            // beyond a dilation of 2. On equal distances the earlier triangle
                            // stays.
                            if (dist > dil || dist >= distance[i]) continue;
                        }
                        const glm::vec3 point = r.p0 * static_cast<float>(w0) + r.p1 * static_cast<float>(w1) +
                                                r.p2 * static_cast<float>(w2);
                        if (dist == 0.0f && distance[i] == 0.0f) {
                            // Claimed before: a shared edge (same point) or overlapping UVs.
                            if (owner[i] != r.triangle && glm::length(point - points[i]) > overlapTolerance)
                                ++overlaps;
                            continue;
                        }
                        points[i] = point;
                        normals[i] = r.n0 * static_cast<float>(w0) + r.n1 * static_cast<float>(w1) +
                                     r.n2 * static_cast<float>(w2);
                        // A covering triangle stores 0 here, replacing an earlier dilated point
                        // and shutting out later ones.
                        distance[i] = dist;
                        owner[i] = r.triangle;
                    }
                }
            }
        }
        tally.overlaps += overlaps;
        // These rows are final now: take their bounds, and make their normals unit.
        for (size_t i = first; i < last; ++i) {
            if (distance[i] == kEmpty) continue;
            tally.lo = glm::min(tally.lo, points[i]);
            tally.hi = glm::max(tally.hi, points[i]);
            ++tally.held;
            // Counts texels inside a triangle, while held also includes the dilated ones.
            tally.covered += distance[i] == 0.0f;
            if (normalsOut) {
                glm::vec3& n = normals[i];
                const float len = glm::length(n);
                // Opposing normals can cancel out; such a texel keeps a zero normal instead of
                // dividing by zero.
                n = len > 0.0f ? n / len : glm::vec3(0.0f);
            }
        }
    }, kBand);
    // Quantise onto a grid over the bounds of every point held.
    glm::vec3 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
    size_t held = 0, covered = 0, overlaps = 0;
    for (const Tally& t : tallies) {
        lo = glm::min(lo, t.lo);
        hi = glm::max(hi, t.hi);
        held += t.held;
        covered += t.covered;
        overlaps += t.overlaps;
    }
    if (held == 0) {
        Log::Warning("SurfaceMap: mesh '" + mesh.name() + "' covers no texel of its UV square; check its UVs");
        return false;
    }

    m_width = width;
    m_height = height;
    m_tilesX = (width + kTile - 1) / kTile;
    m_tilesY = (height + kTile - 1) / kTile;
    // Despite its name, this takes held, so dilated texels are included.
    m_covered = held;
    m_overlaps = overlaps;
    m_origin = lo;
    const glm::vec3 extent = hi - lo;
    // One step serves all three axes, so a sphere stays a sphere in grid units. A longest side of
    // 6.5535 gives a step of 0.0001 and a rounding error of about half that per axis.
    m_step = std::max({extent.x, extent.y, extent.z}) / 65535.0f;
    // When all points coincide the extent is zero; a small step keeps the division below defined.
    if (!(m_step > 0.0f)) m_step = 1e-6f;
    const size_t tileCount = static_cast<size_t>(m_tilesX) * m_tilesY;
    m_tiles.assign(tileCount, Tile{});
    m_q.assign(tileCount * 3 * kTileTexels, 0);

    // Chunks of whole tile rows: every tile is written by one thread.
    RowWorkers::Run(height, [&](int rowBegin, int rowEnd, int) {
        for (int y = rowBegin; y < rowEnd; ++y) {
            for (int x = 0; x < width; ++x) {
                const size_t i = static_cast<size_t>(y) * width + x;
                if (distance[i] == kEmpty) continue;
                const int ti = TileIndex(x, y);
                Tile& tile = m_tiles[static_cast<size_t>(ti)];
                const glm::vec3 g = (points[i] - m_origin) / m_step;
                // The far bound lands at about 65535, and float error could push it past; the
                // clamp keeps the narrowing to 16 bits in range.
                const glm::vec3 q = glm::clamp(glm::vec3(RoundHalfAway(g.x), RoundHalfAway(g.y), RoundHalfAway(g.z)),
                                               glm::vec3(0.0f), glm::vec3(65535.0f));
                // Each tile stores its x values, then its y values, then its z values, row by row.
                // Texel (18, 5) sits at 5 * 16 + 2 = 82 in each block of its tile.
                const size_t base = static_cast<size_t>(ti) * kTileTexels * 3 + (y % kTile) * kTile + (x % kTile);
                m_q[base] = static_cast<uint16_t>(q.x);
                m_q[base + kTileTexels] = static_cast<uint16_t>(q.y);
                m_q[base + 2 * kTileTexels] = static_cast<uint16_t>(q.z);
                if (tile.covered == 0) {
                    // The first texel seeds the bounds, since a fresh tile's values are not real
                    // points. Bounds are kept in grid units.
                    tile.lo = tile.hi = q;
                } else {
                    tile.lo = glm::min(tile.lo, q);
                    tile.hi = glm::max(tile.hi, q);
                }
                // One bit per column: x = 18 sets bit 2 of its row's mask.
                tile.cover[y % kTile] = static_cast<uint16_t>(tile.cover[y % kTile] | (1u << (x % kTile)));
                ++tile.covered;
            }
        }
    }, kTile);

    std::vector<glm::vec3> centers(tileCount);
    for (size_t i = 0; i < tileCount; ++i) {
        if (m_tiles[i].covered == 0) continue;
        // Only tiles holding a point enter the tree, so the unset centres of the others are not
        // read.
        m_order.push_back(static_cast<int>(i));
        centers[i] = (m_tiles[i].lo + m_tiles[i].hi) * 0.5f;
    }
    m_nodes.reserve(m_order.size() / 2 + 1);
    BuildNodes(0, static_cast<int>(m_order.size()), centers);

    // Warns above half a percent: with 10000 covered texels, 50 overlaps pass and 51 warn. The map
    // is still built and usable.
    if (covered > 0 && overlaps * 200 > covered)
        Log::Warning("SurfaceMap: mesh '" + mesh.name() + "' maps " + std::to_string(overlaps) +
                     " texels to two places; paint would show twice. Give it non-overlapping (atlas) UVs");

    if (normalsOut) *normalsOut = std::move(normals);
    return true;
}

// Adds the subtree for m_order[begin, end) in preorder and returns its index. The left child
// therefore sits directly after its parent, and only the right child's index is stored. Ten tiles
// give root 0, left child 1 with leaves 2 and 3, and right child 4 with leaves 5 and 6.
int SurfaceMap::BuildNodes(int begin, int end, std::vector<glm::vec3>& centers) {
    // Nodes are reached by index, not by reference, because the recursion may outgrow the reserved
    // space: ten tiles reserve 6 nodes but need 7.
    const int index = static_cast<int>(m_nodes.size());
    m_nodes.push_back({});
    glm::vec3 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
    glm::vec3 clo = lo, chi = hi;
    for (int i = begin; i < end; ++i) {
        const Tile& t = m_tiles[static_cast<size_t>(m_order[static_cast<size_t>(i)])];
        lo = glm::min(lo, t.lo);
        hi = glm::max(hi, t.hi);
        const glm::vec3& c = centers[static_cast<size_t>(m_order[static_cast<size_t>(i)])];
        clo = glm::min(clo, c);
        chi = glm::max(chi, c);
    }
    if (begin == end) lo = hi = glm::vec3(0.0f);
    constexpr int kLeafTiles = 4;
    if (end - begin <= kLeafTiles) {
        // A leaf names a run of m_order. Its non-zero count is what tells it from an inner node,
        // which stores 0.
        m_nodes[static_cast<size_t>(index)] = {lo, hi, begin, end - begin};
        return index;
    }
    const glm::vec3 spread = chi - clo;
    // Splits along the axis where the tile centres, not the boxes, spread furthest.
    const int axis = spread.x >= spread.y && spread.x >= spread.z ? 0 : (spread.y >= spread.z ? 1 : 2);
    const int mid = (begin + end) / 2;
    // Partitions around the median without a full sort. Halving by count bounds the depth even
    // when many centres coincide. Only this node's range is reordered, so finished leaves keep
    // their runs.
    std::nth_element(m_order.begin() + begin, m_order.begin() + mid, m_order.begin() + end,
                     [&](int a, int b) { return centers[static_cast<size_t>(a)][axis] < centers[static_cast<size_t>(b)][axis]; });
    BuildNodes(begin, mid, centers);
    const int right = BuildNodes(mid, end, centers);
    m_nodes[static_cast<size_t>(index)] = {lo, hi, right, 0};
    return index;
}

// The query must be in grid units, like the stored bounds. A tile has to meet the query box and,
// unless the radius is negative, the sphere too. The result is conservative: a listed tile may
// hold no texel inside the sphere.
void SurfaceMap::TilesNear(const Query& query, std::vector<int>& out) const {
    out.clear();
    if (m_nodes.empty()) return;
    const float r2 = query.radius >= 0.0f ? query.radius * query.radius : -1.0f;
    auto meets = [&](const glm::vec3& lo, const glm::vec3& hi) {
        if (query.hi.x < lo.x || query.lo.x > hi.x || query.hi.y < lo.y || query.lo.y > hi.y || query.hi.z < lo.z ||
            query.lo.z > hi.z)
            return false;
        if (r2 < 0.0f) return true;
        // Gap from the centre to the box on each axis, zero where the centre lies within it. Gaps
        // of 3 and 4 give 25, so a radius of 5 just touches and counts.
        const glm::vec3 d = glm::max(glm::max(lo - query.center, query.center - hi), glm::vec3(0.0f));
        return glm::dot(d, d) <= r2;
    };
    // Each level adds at most one entry net. The largest texture has 512 * 512 = 2^18 tiles, about
    // 16 halvings down to leaves of four, so the stack stays far from full.
    int stack[64];
    int top = 0;
    stack[top++] = 0;
    while (top > 0) {
        const Node& n = m_nodes[static_cast<size_t>(stack[--top])];
        // A node's box encloses everything below it, so one miss discards the whole subtree.
        if (!meets(n.lo, n.hi)) continue;
        if (n.count > 0) {
            for (int i = n.first; i < n.first + n.count; ++i) {
                const int ti = m_order[static_cast<size_t>(i)];
                const Tile& t = m_tiles[static_cast<size_t>(ti)];
                if (meets(t.lo, t.hi)) out.push_back(ti);
            }
            continue;
        }
        const int self = static_cast<int>(&n - m_nodes.data());
        if (top + 2 > 64) continue;  // cannot happen: depth is log2 of the tile count
        stack[top++] = n.first;
        // The left child follows its parent in m_nodes. Pushed last, it is popped first, so tiles
        // come out in m_order order.
        stack[top++] = self + 1;
    }
}

} // namespace rw::paint
