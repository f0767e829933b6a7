// Per-vertex occlusion: a median-split bounding volume hierarchy over the triangles
// and any-hit short rays, vertices split over the load-time workers.
#include "content/modelling/Occlusion.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <unordered_map>

#include "kits/paint/RowWorkers.h"

namespace content::modelling {

namespace {

// Turns a triangle mesh into one openness value per vertex, from 0 (closed in) to 1 (nothing
// near). BakeOcclusion first merges vertices that share a place and a normal into samples, using
// PositionGroups, then builds a Hierarchy over the triangles and casts the same fan of rays from
// each sample, turned by a hash of its position. The hierarchy is complete before the parallel
// loop starts and is only read there, while each sample writes its own result slot. The results
// are finally copied back from samples to vertices, so duplicates along a seam get equal values.
constexpr float kBias = 2e-3f;  // ray start above the surface, metres
constexpr int kLeafSize = 4;

struct Node {
    glm::vec3 lo, hi;
    int first = 0;  // leaf: first triangle; inner: right child (left is the next node)
    int count = 0;  // triangles in a leaf, 0 for an inner node
};

// One corner and the two edges leaving it, the form HitsTri works with, so no edge is recomputed
// per ray.
struct Tri {
    glm::vec3 a, e1, e2;
};

// Nodes sit in one array in depth-first order with the root at 0. Triangles are stored in leaf
// order, so a leaf is a plain range of m_tris.
class Hierarchy {
public:
    Hierarchy(const std::vector<glm::vec3>& pos, const std::vector<uint32_t>& idx) {
        const size_t n = idx.size() / 3;
        std::vector<glm::vec3> centre(n), lo(n), hi(n);
        std::vector<uint32_t> order(n);
        std::iota(order.begin(), order.end(), 0u);
        for (size_t t = 0; t < n; ++t) {
            const glm::vec3 a = pos[idx[3 * t]], b = pos[idx[3 * t + 1]], c = pos[idx[3 * t + 2]];
            lo[t] = glm::min(a, glm::min(b, c));
            hi[t] = glm::max(a, glm::max(b, c));
            centre[t] = (lo[t] + hi[t]) * 0.5f;
        }
        // With no triangles the node array stays empty, which Hit tests for. Calling Split here
        // would make a leaf with count 0, and Hit would read that as an inner node.
        if (n == 0) return;
        // An estimate only: the binned split can leave fewer than kLeafSize triangles in a leaf,
        // so the array may still grow during Split.
        m_nodes.reserve(2 * n / kLeafSize + 2);
        Split(order, 0, n, centre, lo, hi);
        m_tris.reserve(n);
        // Split has permuted order, and leaves refer to positions in it, so the triangles must be
        // copied after Split and in that order.
        for (uint32_t t : order) {
            const glm::vec3 a = pos[idx[3 * t]], b = pos[idx[3 * t + 1]], c = pos[idx[3 * t + 2]];
            m_tris.push_back({a, b - a, c - a});
        }
    }

    // Whether anything lies along o + d*t for t in (0, tmax).
    bool Hit(glm::vec3 o, glm::vec3 d, float tmax) const {
        if (m_nodes.empty()) return false;
        // A component near zero becomes a tiny positive one, so the inverse stays finite. With an
        // infinite inverse, an origin lying exactly on a box plane would give 0 times infinity, a
        // NaN, in the slab test.
        const glm::vec3 inv(1.0f / (std::abs(d.x) > 1e-12f ? d.x : 1e-12f), 1.0f / (std::abs(d.y) > 1e-12f ? d.y : 1e-12f),
                            1.0f / (std::abs(d.z) > 1e-12f ? d.z : 1e-12f));
        int stack[128];
        int top = 0;
        stack[top++] = 0;
        while (top > 0) {
            const Node& node = m_nodes[static_cast<size_t>(stack[--top])];
            const glm::vec3 t0 = (node.lo - o) * inv, t1 = (node.hi - o) * inv;
            const glm::vec3 tn = glm::min(t0, t1), tf = glm::max(t0, t1);
            // The entry is held at 0 or more and the exit at tmax or less, so boxes behind the
            // origin or beyond the ray's reach are dropped, while a box holding the origin is
            // entered.
            const float enter = std::max(std::max(tn.x, tn.y), std::max(tn.z, 0.0f));
            const float leave = std::min(std::min(tf.x, tf.y), std::min(tf.z, tmax));
            if (enter > leave) continue;
            if (node.count > 0) {
                for (int i = node.first; i < node.first + node.count; ++i)
                    if (HitsTri(m_tris[static_cast<size_t>(i)], o, d, tmax)) return true;
                continue;
            }
            if (top + 2 > 128) return false;  // depth beyond any mesh of ours
            // The left child is pushed last and so visited first. Any hit ends the search, so this
            // order affects speed and not the answer.
            stack[top++] = node.first;
            stack[top++] = static_cast<int>(&node - m_nodes.data()) + 1;
        }
        return false;
    }

private:
    // Solves for the barycentric coordinates u and v and the distance along the ray, leaving as
    // soon as one is out of range. The sign of det is not tested, so triangles block from both
    // sides; a det near zero means a ray parallel to the plane or a triangle without area.
    static bool HitsTri(const Tri& t, glm::vec3 o, glm::vec3 d, float tmax) {
        const glm::vec3 p = glm::cross(d, t.e2);
        const float det = glm::dot(t.e1, p);
        if (std::abs(det) < 1e-12f) return false;
        const float inv = 1.0f / det;
        const glm::vec3 s = o - t.a;
        const float u = glm::dot(s, p) * inv;
        if (u < 0.0f || u > 1.0f) return false;
        const glm::vec3 q = glm::cross(s, t.e1);
        const float v = glm::dot(d, q) * inv;
        if (v < 0.0f || u + v > 1.0f) return false;
        const float dist = glm::dot(t.e2, q) * inv;
        return dist > 1e-4f && dist < tmax;
    }

    // Builds the subtree for order[begin, end) and returns its node index. It reorders that range
    // in place, and both halves are non-empty whenever it recurses, so the recursion ends.
    int Split(std::vector<uint32_t>& order, size_t begin, size_t end, const std::vector<glm::vec3>& centre,
              const std::vector<glm::vec3>& lo, const std::vector<glm::vec3>& hi) {
        const int at = static_cast<int>(m_nodes.size());
        m_nodes.push_back({});
        // Two boxes are grown: bl and bh round whole triangles, for the ray test, and cl and ch
        // round their centres, for choosing the split.
        glm::vec3 bl(1e30f), bh(-1e30f), cl(1e30f), ch(-1e30f);
        for (size_t i = begin; i < end; ++i) {
            bl = glm::min(bl, lo[order[i]]);
            bh = glm::max(bh, hi[order[i]]);
            cl = glm::min(cl, centre[order[i]]);
            ch = glm::max(ch, centre[order[i]]);
        }
        m_nodes[static_cast<size_t>(at)].lo = bl;
        m_nodes[static_cast<size_t>(at)].hi = bh;
        if (end - begin <= kLeafSize) {
            m_nodes[static_cast<size_t>(at)].first = static_cast<int>(begin);
            m_nodes[static_cast<size_t>(at)].count = static_cast<int>(end - begin);
            return at;
        }
        const glm::vec3 ext = ch - cl;
        const int axis = ext.x > ext.y ? (ext.x > ext.z ? 0 : 2) : (ext.y > ext.z ? 1 : 2);
        // Binned surface-area split on the longest axis (the median when all bins tie).
        constexpr int kBins = 12;
        struct Bin {
            glm::vec3 lo{1e30f}, hi{-1e30f};
            int count = 0;
        };
        Bin bins[kBins];
        // With centres spread over 6 m the scale is 2 bins per metre: a centre 2.3 m along falls
        // in bin 4, and the farthest gives 12, which binOf clamps to 11. With no spread the scale
        // is 0 and all land in bin 0.
        const float scale = ext[axis] > 1e-9f ? static_cast<float>(kBins) / ext[axis] : 0.0f;
        auto binOf = [&](uint32_t t) { return std::min(kBins - 1, static_cast<int>((centre[t][axis] - cl[axis]) * scale)); };
        for (size_t i = begin; i < end; ++i) {
            Bin& b = bins[binOf(order[i])];
            b.lo = glm::min(b.lo, lo[order[i]]);
            b.hi = glm::max(b.hi, hi[order[i]]);
            ++b.count;
        }
        // Half the surface area of a box, which is enough for comparing costs. The clamp to zero
        // covers the inverted box of an empty bin.
        auto area = [](glm::vec3 l, glm::vec3 h) {
            const glm::vec3 d = glm::max(h - l, glm::vec3(0.0f));
            return d.x * d.y + d.y * d.z + d.z * d.x;
        };
        float leftArea[kBins], rightArea[kBins];
        int leftCount[kBins], rightCount[kBins];
        glm::vec3 l(1e30f), h(-1e30f);
        int c = 0;
        // Running totals from the left, then from the right below, let each of the 11 possible
        // cuts be priced from two lookups.
        for (int k = 0; k < kBins; ++k) {
            l = glm::min(l, bins[k].lo);
            h = glm::max(h, bins[k].hi);
            c += bins[k].count;
            leftArea[k] = area(l, h);
            leftCount[k] = c;
        }
        l = glm::vec3(1e30f);
        h = glm::vec3(-1e30f);
        c = 0;
        for (int k = kBins - 1; k >= 0; --k) {
            l = glm::min(l, bins[k].lo);
            h = glm::max(h, bins[k].hi);
            c += bins[k].count;
            rightArea[k] = area(l, h);
            rightCount[k] = c;
        }
        int split = -1;
        float best = 1e30f;
        for (int k = 0; k + 1 < kBins; ++k) {
            // A cut with nothing on one side is skipped. If that rules out all of them, split
            // stays -1 and the range is halved by count instead.
            if (leftCount[k] == 0 || rightCount[k + 1] == 0) continue;
            const float cost = leftArea[k] * static_cast<float>(leftCount[k]) + rightArea[k + 1] * static_cast<float>(rightCount[k + 1]);
            if (cost < best) {
                best = cost;
                split = k;
            }
        }
        size_t mid = begin + (end - begin) / 2;
        if (split >= 0) {
            // Uses the same binOf as the counting pass, so the two sides hold exactly the
            // triangles that were priced.
            mid = static_cast<size_t>(std::partition(order.begin() + static_cast<long>(begin), order.begin() + static_cast<long>(end),
                                                     [&](uint32_t t) { return binOf(t) <= split; }) -
                                      order.begin());
        } else {
            std::nth_element(order.begin() + static_cast<long>(begin), order.begin() + static_cast<long>(mid),
                             order.begin() + static_cast<long>(end),
                             [&](uint32_t a, uint32_t b) { return centre[a][axis] < centre[b][axis]; });
        }
        // The left half must be built first, because Hit expects it at index at + 1. These calls
        // can reallocate m_nodes, so the parent is reached by index afterwards and no reference to
        // it may be held across them.
        Split(order, begin, mid, centre, lo, hi);
        const int right = Split(order, mid, end, centre, lo, hi);
        m_nodes[static_cast<size_t>(at)].first = right;
        m_nodes[static_cast<size_t>(at)].count = 0;
        return at;
    }

    std::vector<Node> m_nodes;
    std::vector<Tri> m_tris;
};

// Mirrors the 32 bits and scales by 2^-32, giving a fraction that spreads evenly for any run of
// indices: 1 gives 0.5, 2 gives 0.25, 3 gives 0.75.
float RadicalInverse(uint32_t bits) {
    bits = (bits << 16u) | (bits >> 16u);
    bits = ((bits & 0x55555555u) << 1u) | ((bits & 0xAAAAAAAAu) >> 1u);
    bits = ((bits & 0x33333333u) << 2u) | ((bits & 0xCCCCCCCCu) >> 2u);
    bits = ((bits & 0x0F0F0F0Fu) << 4u) | ((bits & 0xF0F0F0F0u) >> 4u);
    bits = ((bits & 0x00FF00FFu) << 8u) | ((bits & 0xFF00FF00u) >> 8u);
    return static_cast<float>(bits) * 2.3283064365386963e-10f;
}

// Rounds to whole millimetres before mixing, so the result depends on the position alone and
// repeats from build to build.
uint32_t HashPosition(glm::vec3 p) {
    const glm::ivec3 q(glm::round(p * 1000.0f));
    uint32_t h = static_cast<uint32_t>(q.x) * 73856093u ^ static_cast<uint32_t>(q.y) * 19349663u ^
                 static_cast<uint32_t>(q.z) * 83492791u;
    h = (h ^ (h >> 15)) * 2246822519u;
    return h ^ (h >> 13);
}

} // namespace

std::vector<uint32_t> PositionGroups(const std::vector<glm::vec3>& positions, float epsilon) {
    // A cell is wider than epsilon, so any match lies in the point's own cell or one of the 26
    // around it.
    const float cell = std::max(epsilon * 4.0f, 1e-4f);
    // Each axis keeps 21 bits, so far-apart cells can share a key. That costs extra comparisons
    // but merges nothing wrongly, since the distance is still checked.
    auto key = [](glm::ivec3 c) {
        return (static_cast<uint64_t>(static_cast<uint32_t>(c.x) & 0x1fffffu) << 42) |
               (static_cast<uint64_t>(static_cast<uint32_t>(c.y) & 0x1fffffu) << 21) |
               static_cast<uint64_t>(static_cast<uint32_t>(c.z) & 0x1fffffu);
    };
    std::unordered_map<uint64_t, std::vector<uint32_t>> cells;
    cells.reserve(positions.size());
    std::vector<uint32_t> group(positions.size());
    const float eps2 = epsilon * epsilon;
    for (uint32_t i = 0; i < positions.size(); ++i) {
        const glm::ivec3 c(glm::floor(positions[i] / cell));
        uint32_t found = i;
        for (int dz = -1; dz <= 1 && found == i; ++dz)
            for (int dy = -1; dy <= 1 && found == i; ++dy)
                for (int dx = -1; dx <= 1 && found == i; ++dx) {
                    auto it = cells.find(key(c + glm::ivec3(dx, dy, dz)));
                    if (it == cells.end()) continue;
                    for (uint32_t j : it->second) {
                        const glm::vec3 d = positions[j] - positions[i];
                        if (glm::dot(d, d) <= eps2) {
                            found = j;
                            break;
                        }
                    }
                }
        group[i] = found;
        if (found == i) cells[key(c)].push_back(i);
    }
    return group;
}

// Returns one value per position, in the same order. Empty input, or normals that do not match the
// positions in number, gives all 1.
std::vector<float> BakeOcclusion(const std::vector<glm::vec3>& positions, const std::vector<glm::vec3>& normals,
                                 const std::vector<uint32_t>& triangles, const OcclusionSettings& settings) {
    const size_t n = positions.size();
    std::vector<float> open(n, 1.0f);
    if (n == 0 || normals.size() != n) return open;
    const int rays = std::clamp(settings.rays, 1, 256);
    const float radius = std::max(settings.radius, 1e-3f);

    // One trace per (position, normal): the seams between charts repeat vertices.
    const std::vector<uint32_t> group = PositionGroups(positions);
    // sampleOf maps a vertex to its sample, and samples maps a sample to the vertex it is traced
    // from.
    std::vector<uint32_t> sampleOf(n);
    std::vector<uint32_t> samples;
    std::unordered_map<uint32_t, std::vector<uint32_t>> byGroup;
    for (uint32_t i = 0; i < n; ++i) {
        std::vector<uint32_t>& seen = byGroup[group[i]];
        uint32_t s = UINT32_MAX;
        for (uint32_t k : seen)
            if (glm::dot(normals[samples[k]], normals[i]) > 0.9999f) {
                s = k;
                break;
            }
        if (s == UINT32_MAX) {
            s = static_cast<uint32_t>(samples.size());
            samples.push_back(i);
            seen.push_back(s);
        }
        sampleOf[i] = s;
    }

    // Cosine-weighted directions about +Z.
    std::vector<glm::vec3> local(static_cast<size_t>(rays));
    // Directions crowd towards the normal in proportion to the cosine, so the plain share of hits
    // is already weighted. With 24 rays the first has u1 = 0.021, hence r = 0.144 and z = 0.99.
    for (int k = 0; k < rays; ++k) {
        const float u1 = (static_cast<float>(k) + 0.5f) / static_cast<float>(rays);
        const float u2 = RadicalInverse(static_cast<uint32_t>(k) + 1u);
        const float r = std::sqrt(u1), phi = 6.2831853f * u2;
        local[static_cast<size_t>(k)] = {r * std::cos(phi), r * std::sin(phi), std::sqrt(std::max(0.0f, 1.0f - u1))};
    }

    const Hierarchy bvh(positions, triangles);
    std::vector<float> result(samples.size(), 1.0f);
    rw::paint::RowWorkers::Run(
        static_cast<int>(samples.size()),
        [&](int begin, int end, int) {
            for (int s = begin; s < end; ++s) {
                const uint32_t v = samples[static_cast<size_t>(s)];
                glm::vec3 nrm = normals[v];
                const float len = glm::length(nrm);
                // A vertex without a usable normal has no hemisphere to test and keeps the initial
                // 1.
                if (len < 1e-6f) continue;
                nrm /= len;
                // The start is lifted off the surface so that the triangles round the vertex do
                // not block its own rays.
                const glm::vec3 o = positions[v] + nrm * kBias;
                // The margin of two biases, 4 mm, keeps vertices resting on the ground out of this
                // shortcut; they go through the ray loop instead.
                if (settings.ground && o.y < settings.groundY - 2.0f * kBias) {
                    result[static_cast<size_t>(s)] = 0.0f;
                    continue;
                }
                // An orthonormal basis about the normal, turned by a per-position angle.
                const float sign = std::copysign(1.0f, nrm.z);
                const float a = -1.0f / (sign + nrm.z), b = nrm.x * nrm.y * a;
                glm::vec3 t1(1.0f + sign * nrm.x * nrm.x * a, sign * b, -sign * nrm.x);
                glm::vec3 t2(b, sign + nrm.y * nrm.y * a, -nrm.y);
                // The low 16 bits become a fraction of a full turn: 16384 gives a quarter.
                // Neighbouring vertices thus use differently turned fans, which breaks up banding
                // from the small ray count.
                const float turn = static_cast<float>(HashPosition(positions[v]) & 0xffffu) / 65536.0f * 6.2831853f;
                const float c = std::cos(turn), sn = std::sin(turn);
                const glm::vec3 u = c * t1 + sn * t2, w = -sn * t1 + c * t2;
                int hits = 0;
                for (const glm::vec3& l : local) {
                    const glm::vec3 d = l.x * u + l.y * w + l.z * nrm;
                    // Over its length the ray falls by -d.y * radius. From 0.3 m up with a radius
                    // of 0.6, d.y = -0.7 falls 0.42 and hits the ground, while -0.4 falls 0.24 and
                    // goes on to the triangles.
                    if (settings.ground && d.y < 0.0f && (o.y - settings.groundY) < -d.y * radius) {
                        ++hits;
                        continue;
                    }
                    if (bvh.Hit(o, d, radius)) ++hits;
                }
                result[static_cast<size_t>(s)] = 1.0f - static_cast<float>(hits) / static_cast<float>(rays);
            }
        },
        32);
    for (size_t i = 0; i < n; ++i) open[i] = result[sampleOf[i]];
    return open;
}

} // namespace content::modelling
