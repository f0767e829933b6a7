// The modelling kit: closed shapes are closed and face out with the right volume,
// edges crease or smooth by angle, the atlas is unique, gapped and of one density,
// metre UVs measure metres, occlusion darkens what is covered, bad input adds nothing
// and a second build of the same model is the first.
#include <algorithm>
#include <cstdlib>
#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "content/modelling/Model.h"
#include "content/modelling/Occlusion.h"
#include "engine/Log.h"
#include "kits/paint/RowWorkers.h"

namespace {

using namespace content::modelling;

constexpr float kPi = 3.14159265358979f;
const Surface kGrey{.base = {180, 180, 180, 255}};
const Surface kRed{.base = {200, 30, 20, 255}};

// Leaves out occlusion and painting, which the tests of shape, normals and UVs never look at.
BuildOptions Quick() { return {.bakeOcclusion = false, .paintAlbedo = false}; }

// Adds up the signed tetrahedra between the origin and each triangle, then divides by six. The sum
// is free of where the origin lies only if the mesh is closed, and it is positive when the faces
// wind outward. Doubles are used because, for a shape away from the origin, large terms of both
// signs cancel.
float SignedVolume(const rw::Mesh& m) {
    double v = 0.0;
    const auto& p = m.vertices();
    const auto& t = m.triangles();
    for (size_t i = 0; i < t.size(); i += 3)
        v += glm::dot(glm::dvec3(p[t[i]]), glm::cross(glm::dvec3(p[t[i + 1]]), glm::dvec3(p[t[i + 2]])));
    return static_cast<float>(v / 6.0);
}

// Every edge (by welded position) used once each way: closed and consistently wound.
int OpenEdges(const rw::Mesh& m) {
    // Vertices at one place may be split by normals or UVs. The group number makes them one again,
    // so a seam does not count as a hole.
    const std::vector<uint32_t> g = PositionGroups(m.vertices());
    std::map<std::pair<uint32_t, uint32_t>, int> edges;
    const auto& t = m.triangles();
    for (size_t i = 0; i < t.size(); i += 3)
        for (int e = 0; e < 3; ++e) {
            const uint32_t a = g[t[i + e]], b = g[t[i + (e + 1) % 3]];
            // An edge whose ends weld together has no length, and counting it would report a hole
            // that is not there.
            if (a != b) ++edges[{a, b}];
        }
    int open = 0;
    for (const auto& [e, n] : edges) {
        auto back = edges.find({e.second, e.first});
        // A direction used twice means a doubled or flipped face, and a missing reverse means a
        // hole. If a-b is used twice and b-a once, both entries count, so the result is a tally of
        // faults and not of distinct edges.
        if (n != 1 || back == edges.end() || back->second != 1) ++open;
    }
    return open;
}

// Splits the box into a core shrunk by r on each side, six slabs of thickness r, twelve quarter
// cylinders that make one full cylinder per axis, and eight corners that make one sphere. For {1,
// 2, 3} and r = 0.2 that is 2.496 + 2.672 + 0.603 + 0.034, about 5.805.
float RoundedBoxVolume(glm::vec3 s, float r) {
    const glm::vec3 i = s - 2.0f * r;
    return i.x * i.y * i.z + 2.0f * r * (i.x * i.y + i.y * i.z + i.x * i.z) + kPi * r * r * (i.x + i.y + i.z) +
           4.0f / 3.0f * kPi * r * r * r;
}

TEST(ModelTest, ClosedShapesAreWatertightFaceOutAndHoldTheirVolume) {
    const float side = 0.8f, depth = 0.5f, bevel = 0.05f;
    // A straight middle plus two cut pyramids whose sides slope at 45 degrees. A pyramid of base a
    // and height a/2 holds a³/6, so each end is (0.512 - 0.343) / 6. The whole is 0.256 + 0.056,
    // about 0.312.
    const float bevelled = side * side * (depth - 2 * bevel) +
                           2.0f * (std::pow(side, 3.0f) - std::pow(side - 2 * bevel, 3.0f)) / 6.0f;
    const std::vector<glm::vec2> square = {{-0.4f, -0.4f}, {0.4f, -0.4f}, {0.4f, 0.4f}, {-0.4f, 0.4f}};
    // Round shapes are measured as the polygons they really are, with area n/2 · r² · sin(2π/n).
    // With 24 sides and r = 0.5 that gives 0.776, where the true circle has 0.785, a gap far wider
    // than the tolerance.
    const float n24 = 24.0f, n16 = 16.0f;
    struct Case {
        const char* name;
        std::function<void(Model&)> add;
        // The tolerance is a fraction of the volume. A volume of -1 marks a shape with no simple
        // formula, for which only the sign is checked.
        float volume, tolerance;
    };
    // Moved and tilted off every axis, so a winding or closure that holds only for an unturned
    // part shows up.
    const Pose turned = Pose::At({0.3f, 1.0f, -2.0f}).Yaw(30.0f).Then(Pose::At({0, 0, 0}).Aligned({1, 1, 0}));
    // The bevelled box loses a 0.005 m² triangle along 0.8 m of each of its 12 edges, and five
    // sixths of a 0.1 m cube at each of its 8 corners, leaving about 0.945. The panels are a 1 x 2
    // x 0.05 slab less, or plus, a 0.8 x 1.8 x 0.02 block: 0.0712 set back and 0.1288 raised.
    const std::vector<Case> cases = {
        {"sharp box", [&](Model& m) { m.RoundedBox(turned, {1, 2, 3}, 0.0f, kGrey); }, 6.0f, 1e-4f},
        {"rounded box", [&](Model& m) { m.RoundedBox(turned, {1, 2, 3}, 0.2f, kGrey, 6); },
         RoundedBoxVolume({1, 2, 3}, 0.2f), 0.005f},
        {"rounded box, 3 segments", [&](Model& m) { m.RoundedBox({}, {1, 1, 1}, 0.25f, kGrey, 3); },
         RoundedBoxVolume({1, 1, 1}, 0.25f), 0.02f},
        {"bevelled box", [&](Model& m) { m.RoundedBox({}, {1, 1, 1}, 0.1f, kGrey, 1); },
         1.0f - 12.0f * 0.005f * 0.8f - 8.0f * (0.001f - 0.001f / 6.0f), 1e-3f},
        {"lathed cylinder", [&](Model& m) { m.Lathe(turned, {{0, 0}, {0.5f, 0}, {0.5f, 1}, {0, 1}}, 24, kGrey); },
         0.5f * n24 * 0.25f * std::sin(2 * kPi / n24), 1e-3f},
        {"lathed wheel", [&](Model& m) { m.Lathe({}, WheelProfile(0.35f, 0.22f), 24, kGrey); }, -1.0f, 0.0f},
        {"extrusion", [&](Model& m) { m.Extrude(turned, square, depth, 0.0f, kGrey, kRed); }, side * side * depth, 1e-3f},
        {"bevelled extrusion", [&](Model& m) { m.Extrude({}, square, depth, bevel, kGrey, kRed); }, bevelled, 1e-3f},
        {"tube", [&](Model& m) { m.Tube({}, {{0, 0, 0}, {0, 0, 2}}, 0.1f, 16, kGrey); },
         0.5f * n16 * 0.01f * std::sin(2 * kPi / n16) * 2.0f, 1e-3f},
        {"bent tube", [&](Model& m) { m.Tube(turned, {{0, 0, 0}, {0, 1, 0}, {1, 1.5f, 0}, {1, 1.5f, 1}}, 0.1f, 12, kGrey); },
         -1.0f, 0.0f},
        {"closed sweep", [&](Model& m) {
             // The path lists its four corners once, without repeating the first, so the sweep
             // itself has to join the last to the first for the edge count to come out at zero.
             m.Sweep({}, {{0, 0, 0}, {2, 0, 0}, {2, 0, 2}, {0, 0, 2}}, {{-0.1f, -0.1f}, {0.1f, -0.1f}, {0.1f, 0.1f}, {-0.1f, 0.1f}},
                     kGrey, true);
         }, -1.0f, 0.0f},
        {"set-back panel", [&](Model& m) { m.InsetPanel(turned, {1.0f, 2.0f}, 0.1f, 0.02f, kGrey, kRed, 0.05f); },
         1.0f * 2.0f * 0.05f - 0.8f * 1.8f * 0.02f, 1e-3f},
        {"raised panel", [&](Model& m) { m.InsetPanel({}, {1.0f, 2.0f}, 0.1f, -0.02f, kGrey, kRed, 0.05f); },
         1.0f * 2.0f * 0.05f + 0.8f * 1.8f * 0.02f, 1e-3f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Model m(c.name);
        c.add(m);
        // An empty mesh has no open edges and would pass the next check, so the case stops here
        // instead.
        ASSERT_GT(m.triangleCount(), 0);
        const Built b = m.Build(Quick());
        EXPECT_EQ(OpenEdges(*b.mesh), 0);
        const float v = SignedVolume(*b.mesh);
        EXPECT_GT(v, 0.0f);
        if (c.volume > 0.0f) {
            EXPECT_NEAR(v, c.volume, c.volume * c.tolerance);
        }
        // Every face turned the way its vertices' normals point.
        const auto& p = b.mesh->vertices();
        const auto& n = b.mesh->normals();
        const auto& t = b.mesh->triangles();
        int against = 0;
        for (size_t i = 0; i < t.size(); i += 3) {
            // The winding gives the face's own direction. It is held against the sum of its three
            // corner normals, since a single smoothed normal may lean well away from the face. A
            // triangle without area gives zero and is counted as well.
            const glm::vec3 f = glm::cross(p[t[i + 1]] - p[t[i]], p[t[i + 2]] - p[t[i]]);
            if (glm::dot(f, n[t[i]] + n[t[i + 1]] + n[t[i + 2]]) <= 0.0f) ++against;
        }
        EXPECT_EQ(against, 0);
    }
}

TEST(ModelTest, TriangleCountsStayModest) {
    Model box("Box");
    box.RoundedBox({}, {1, 1, 1}, 0.1f, kGrey, 3);
    // The count is read from the parts as added, before any Build, so it does not include what a
    // build may do to the mesh.
    EXPECT_GE(box.triangleCount(), 150);
    EXPECT_LE(box.triangleCount(), 600);
    Model bevel("Bevel");
    bevel.RoundedBox({}, {1, 1, 1}, 0.1f, kGrey, 1);
    EXPECT_LT(bevel.triangleCount(), box.triangleCount());
}

TEST(ModelTest, EdgesCreaseAboveTheAngleAndSmoothBelowIt) {
    // A 16-sided prism: its sides meet at 22.5 degrees, its caps at 90.
    std::vector<glm::vec2> ring;
    // Unit radius about the Z axis, so a side vertex's own x and y give the outward radius that
    // its normal is compared with below.
    for (int i = 0; i < 16; ++i) ring.push_back({std::cos(2 * kPi * i / 16), std::sin(2 * kPi * i / 16)});
    Model prism("Prism");
    prism.Extrude({}, ring, 1.0f, 0.0f, kGrey, kGrey);
    struct Case {
        float crease;
        bool smoothSides;
    };
    // The sides meet at 22.5 degrees, which lies between the two limits: 35 smooths them and 15
    // creases them. The caps at 90 degrees stay creased under both.
    for (const Case c : {Case{35.0f, true}, Case{15.0f, false}}) {
        SCOPED_TRACE(c.crease);
        BuildOptions o = Quick();
        o.creaseDegrees = c.crease;
        const Built b = prism.Build(o);
        int sides = 0;
        for (size_t i = 0; i < b.mesh->vertices().size(); ++i) {
            const glm::vec3 p = b.mesh->vertices()[i], n = b.mesh->normals()[i];
            if (std::abs(n.z) > 0.99f) continue;  // a cap: flat, however the sides go
            ++sides;
            EXPECT_LT(std::abs(n.z), 1e-4f);  // never bent towards the caps
            // One when the normal points straight out along the radius, as a smoothed corner's
            // does. A flat side's normal points at the middle of the side, half of 22.5 degrees
            // away from its corners, which gives cos(11.25°), about 0.981.
            const float radial = glm::dot(glm::normalize(glm::vec2(n)), glm::normalize(glm::vec2(p)));
            if (c.smoothSides)
                EXPECT_NEAR(radial, 1.0f, 1e-4f);
            else
                EXPECT_NEAR(radial, std::cos(2 * kPi / 32), 1e-3f);  // the face's own normal
        }
        // Four corners for each of 16 sides, 64 under both limits: smoothing changes the normals
        // and leaves the vertices unshared.
        EXPECT_EQ(sides, 16 * 4);
    }
    // A sharp box keeps its faces' normals; a rounded one is smooth round its edges.
    Model sharp("Sharp"), round("Round");
    sharp.RoundedBox({}, {1, 1, 1}, 0.0f, kGrey);
    round.RoundedBox({}, {1, 1, 1}, 0.2f, kGrey, 3);
    // A largest component of one means that the unit normal lies along an axis, so nothing was
    // averaged across the box's edges.
    for (const glm::vec3& n : sharp.Build(Quick()).mesh->normals())
        EXPECT_NEAR(std::max({std::abs(n.x), std::abs(n.y), std::abs(n.z)}), 1.0f, 1e-5f);
    const Built r = round.Build(Quick());
    const std::vector<uint32_t> g = PositionGroups(r.mesh->vertices());
    // The group number is itself the index of a vertex at the same place, so each vertex is
    // compared with its group's representative. Copies split for the atlas must still agree, or a
    // shading seam would show.
    for (size_t i = 0; i < g.size(); ++i)
        EXPECT_GT(glm::dot(r.mesh->normals()[i], r.mesh->normals()[g[i]]), 0.9999f);
}

// A model of many kinds of part, sizes far apart.
Model Assorted() {
    // Several tests build this model, and one compares digests of its painted and occluded bytes.
    // Changing a part here changes those digests too.
    Model m("Assorted");
    m.RoundedBox(Pose::At({0, 0.5f, 0}), {2.0f, 1.0f, 1.2f}, 0.1f, kGrey, 3);
    m.RoundedBox(Pose::At({3, 0.15f, 0}), {0.3f, 0.3f, 0.3f}, 0.0f, kRed);
    m.Lathe(Pose::At({-3, 0, 0}), {{0, 0}, {0.3f, 0}, {0.25f, 0.8f}, {0, 0.9f}}, 16, kGrey);
    m.InsetPanel(Pose::At({0, 0.5f, 0.6f}), {1.2f, 0.6f}, 0.08f, 0.02f, kGrey, kRed);
    // A single face without thickness, so this model as a whole is not closed and would fail the
    // watertight checks above.
    m.Polygon(Pose::At({0, 2, 0}).Facing({0, 1, 0}), {{0, 0}, {1, 0}, {0.5f, 0.7f}}, kRed);
    m.Tube(Pose::At({0, 1.5f, 0}), {{-1, 0, 0}, {0, 0.3f, 0}, {1, 0, 0}}, 0.05f, 8, kGrey);
    // An L-shaped outline with an inward corner at {0.2, 0.2}, which a plain fan of triangles from
    // an arbitrary point could not fill correctly.
    m.Extrude(Pose::At({-1.5f, 1.5f, 0}), {{0, 0}, {0.5f, 0}, {0.5f, 0.2f}, {0.2f, 0.2f}, {0.2f, 0.6f}, {0, 0.6f}}, 0.1f,
              0.02f, kGrey, kRed);
    return m;
}

TEST(ModelTest, AtlasIsUniqueInsideTheSquareAndGapped) {
    const Built b = Assorted().Build({.texelsPerMetre = 64.0f, .bakeOcclusion = false, .paintAlbedo = false});
    const auto& uv = b.mesh->uv();
    const auto& t = b.mesh->triangles();
    const int W = b.maskWidth, H = b.maskHeight;
    EXPECT_EQ(W % 64, 0);
    EXPECT_EQ(H % 64, 0);
    for (const glm::vec2& u : uv) {
        // Four texels stay free along each border of the atlas, checked here on the low side and
        // below on the high side.
        EXPECT_GE(u.x * W, 4.0f);
        EXPECT_GE(u.y * H, 4.0f);
        EXPECT_LE(u.x * W, W - 4.0f);
        EXPECT_LE(u.y * H, H - 4.0f);
    }
    // Charts: triangles joined through shared atlas points.
    std::map<std::pair<int, int>, int> byPoint;
    // A union-find with one entry per triangle: each starts as its own chart, and charts merge as
    // shared points are found.
    std::vector<int> parent(t.size() / 3);
    for (size_t i = 0; i < parent.size(); ++i) parent[i] = static_cast<int>(i);
    // Shortens the path as it climbs, so later lookups are quick. It is a std::function because
    // the lambda has to call itself.
    std::function<int(int)> root = [&](int i) { return parent[i] == i ? i : parent[i] = root(parent[i]); };
    for (size_t i = 0; i < t.size(); ++i) {
        // Points are compared in steps of 1/256 texel, so vertices split by normal but lying at
        // one atlas place still join their triangles, while rounding noise does not keep them
        // apart.
        const glm::vec2 q = uv[t[i]] * glm::vec2(W, H) * 256.0f;
        const std::pair<int, int> key{static_cast<int>(std::lround(q.x)), static_cast<int>(std::lround(q.y))};
        auto [it, fresh] = byPoint.emplace(key, static_cast<int>(i / 3));
        if (!fresh) parent[root(static_cast<int>(i / 3))] = root(it->second);
    }
    // Texel centres strictly inside each triangle: covered once, and a texel of one
    // chart has none of another chart within 4 texels.
    std::vector<int> owner(static_cast<size_t>(W) * H, -1);
    int overlaps = 0, covered = 0;
    for (size_t k = 0; k < t.size() / 3; ++k) {
        const glm::vec2 a = uv[t[3 * k]] * glm::vec2(W, H), bb = uv[t[3 * k + 1]] * glm::vec2(W, H),
                        c = uv[t[3 * k + 2]] * glm::vec2(W, H);
        const float area = (bb.x - a.x) * (c.y - a.y) - (bb.y - a.y) * (c.x - a.x);
        // The edge test divides by this area, so a triangle with none in the atlas must be passed
        // over first.
        if (std::abs(area) < 1e-9f) continue;
        const glm::vec2 lo = glm::min(a, glm::min(bb, c)), hi = glm::max(a, glm::max(bb, c));
        for (int y = std::max(0, static_cast<int>(lo.y)); y <= std::min(H - 1, static_cast<int>(hi.y)); ++y)
            for (int x = std::max(0, static_cast<int>(lo.x)); x <= std::min(W - 1, static_cast<int>(hi.x)); ++x) {
                const glm::vec2 p(x + 0.5f, y + 0.5f);
                // Dividing by the signed area makes the three values positive inside, whichever
                // way the chart winds. They sum to one, like barycentric weights. A centre lying
                // on an edge shared by two triangles counts for neither, so neighbours are not
                // taken for overlaps.
                auto edge = [&](glm::vec2 u, glm::vec2 v) { return ((v.x - u.x) * (p.y - u.y) - (v.y - u.y) * (p.x - u.x)) / area; };
                if (edge(a, bb) <= 1e-4f || edge(bb, c) <= 1e-4f || edge(c, a) <= 1e-4f) continue;
                int& o = owner[static_cast<size_t>(y) * W + x];
                // Counts two triangles of the same chart as well, so a chart folded over itself
                // fails just as two charts on top of each other do.
                if (o >= 0) ++overlaps;
                // All merging is finished by now, so the root is a final chart number and can be
                // compared directly in the gap check.
                o = root(static_cast<int>(k));
                ++covered;
            }
    }
    EXPECT_EQ(overlaps, 0);
    // Without some coverage, the overlap and gap checks would pass on an empty atlas.
    EXPECT_GT(covered, 1000);
    int crowded = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const int o = owner[static_cast<size_t>(y) * W + x];
            if (o < 0) continue;
            // Looks at the 9 x 9 square around the texel, so diagonal neighbours count too. A pair
            // that is too close is counted from both of its ends.
            for (int dy = -4; dy <= 4; ++dy)
                for (int dx = -4; dx <= 4; ++dx) {
                    const int X = x + dx, Y = y + dy;
                    if (X < 0 || Y < 0 || X >= W || Y >= H) continue;
                    const int q = owner[static_cast<size_t>(Y) * W + X];
                    if (q >= 0 && q != o) ++crowded;
                }
        }
    EXPECT_EQ(crowded, 0);
}

TEST(ModelTest, MetreUvsMeasureMetresAndTheAtlasHasOneDensity) {
    // Only parts made of flat faces: these unroll without stretch, so each edge can be held to its
    // true length.
    Model m("Flat parts");
    m.RoundedBox(Pose::At({0, 0.5f, 0}).Yaw(20.0f), {2.0f, 1.0f, 1.2f}, 0.0f, kGrey);
    m.RoundedBox(Pose::At({3, 0.15f, 0}), {0.3f, 0.3f, 0.3f}, 0.0f, kRed);
    m.InsetPanel(Pose::At({0, 0.5f, 0.6f}), {1.2f, 0.6f}, 0.08f, 0.02f, kGrey, kRed);
    m.Polygon(Pose::At({0, 2, 0}).Facing({0, 1, 0}), {{0, 0}, {1, 0}, {0.5f, 0.7f}}, kRed);
    m.Extrude(Pose::At({-2, 0, 0}), {{0, 0}, {0.5f, 0}, {0.5f, 0.2f}, {0, 0.6f}}, 0.3f, 0.03f, kGrey, kRed);
    struct Case {
        int maxSize;
        bool lowered;
    };
    // The first box alone has 11.2 m² of surface, or 112,000 texels at 100 per metre. A 128 x 128
    // atlas holds 16,384, so the density has to drop there, while at 1024 it is kept.
    for (const Case c : {Case{1024, false}, Case{128, true}}) {
        SCOPED_TRACE(c.maxSize);
        const Built b = m.Build({.texelsPerMetre = 100.0f, .maxSize = c.maxSize, .bakeOcclusion = false, .paintAlbedo = false});
        if (c.lowered)
            EXPECT_LT(b.texelsPerMetre, 100.0f);
        else
            EXPECT_FLOAT_EQ(b.texelsPerMetre, 100.0f);
        EXPECT_LE(std::max(b.maskWidth, b.maskHeight), c.maxSize);
        const glm::vec2 texels(b.maskWidth, b.maskHeight);
        const auto& p = b.mesh->vertices();
        const auto& t = b.mesh->triangles();
        float area = 0.0f;
        for (size_t i = 0; i < t.size(); i += 3) {
            area += 0.5f * glm::length(glm::cross(p[t[i + 1]] - p[t[i]], p[t[i + 2]] - p[t[i]]));
            for (int e = 0; e < 3; ++e) {
                const uint32_t u = t[i + e], v = t[i + (e + 1) % 3];
                const float metres = glm::length(p[u] - p[v]);
                // The second UV set is in metres already and needs no scale, and it must stay so
                // when the atlas density is lowered.
                EXPECT_NEAR(glm::length(b.mesh->uv2()[u] - b.mesh->uv2()[v]), metres, 1e-4f);
                // Atlas coordinates run from 0 to 1, so they are first turned into texels and then
                // divided by the density reached, not the one asked for. At 100 per metre a 1.2 m
                // edge spans 120 texels.
                EXPECT_NEAR(glm::length((b.mesh->uv()[u] - b.mesh->uv()[v]) * texels) / b.texelsPerMetre, metres, 1e-3f);
            }
        }
        EXPECT_NEAR(b.surfaceArea, area, 1e-3f);
        // About one grime tile per metre across the atlas.
        EXPECT_NEAR(b.decalScale.x, texels.x / b.texelsPerMetre, 0.5f);
        EXPECT_NEAR(b.decalScale.y, texels.y / b.texelsPerMetre, 0.5f);
    }
}

TEST(ModelTest, CurvedBandsUnrollWithoutStretchAlongTheirLength) {
    Model m("Cone");
    m.Lathe({}, {{0, 0}, {0.5f, 0}, {0.3f, 1.0f}, {0, 1.0f}}, 20, kGrey);
    m.Tube(Pose::At({2, 0, 0}), {{0, 0, 0}, {0, 1, 0}, {0, 2, 0}}, 0.1f, 10, kGrey);
    const Built b = m.Build(Quick());
    const auto& p = b.mesh->vertices();
    const auto& t = b.mesh->triangles();
    int checked = 0;
    for (size_t i = 0; i < t.size(); i += 3)
        for (int e = 0; e < 3; ++e) {
            const uint32_t u = t[i + e], v = t[i + (e + 1) % 3];
            const float metres = glm::length(p[u] - p[v]), inUv2 = glm::length(b.mesh->uv2()[u] - b.mesh->uv2()[v]);
            // Straight edges along a cone's slant or a tube's length are exact; chords round
            // the axis come within a few per cent.
            EXPECT_NEAR(inUv2, metres, metres * 0.03f + 1e-4f);
            ++checked;
        }
    // Shows that the loop had edges to measure, since an empty mesh would pass it.
    EXPECT_GT(checked, 100);
}

TEST(ModelTest, PosesTurnAsDocumented) {
    // A w of zero leaves out the position, so these checks see the turn alone.
    auto apply = [](const Pose& p, glm::vec3 v) { return glm::vec3(p.Matrix() * glm::vec4(v, 0.0f)); };
    auto near = [](glm::vec3 a, glm::vec3 b) { return glm::length(a - b) < 1e-5f; };
    EXPECT_TRUE(near(apply(Pose{}.Yaw(90.0f), {0, 0, 1}), {1, 0, 0}));
    EXPECT_TRUE(near(apply(Pose{}.Facing({1, 0, 0}), {0, 0, 1}), {1, 0, 0}));
    EXPECT_TRUE(near(apply(Pose{}.Facing({1, 0, 0}), {0, 1, 0}), {0, 1, 0}));
    // Facing straight down leaves the usual up direction parallel to the view, so the turn about
    // it is not determined. Only the forward axis is checked.
    EXPECT_TRUE(near(apply(Pose{}.Facing({0, -1, 0}), {0, 0, 1}), {0, -1, 0}));
    EXPECT_TRUE(near(apply(Pose{}.Aligned({0, 0, 1}), {0, 1, 0}), {0, 0, 1}));
    // The exact opposite of +Y has no single shortest turn, which makes it the special case of
    // this alignment.
    EXPECT_TRUE(near(apply(Pose{}.Aligned({0, -1, 0}), {0, 1, 0}), {0, -1, 0}));
    // The second pose is taken in the frame of the first: {0, 0, 2} yawed by 90 degrees becomes
    // {2, 0, 0}, and adding {1, 0, 0} gives {3, 0, 0}.
    const Pose chained = Pose::At({1, 0, 0}).Yaw(90.0f).Then(Pose::At({0, 0, 2}));
    EXPECT_TRUE(near(glm::vec3(chained.Matrix() * glm::vec4(0, 0, 0, 1)), {3, 0, 0}));
    // The step is also taken in the first pose's frame. The third copy is two steps on, {0, 0, 2}
    // turned to {2, 0, 0}, and keeps the height of 1.
    const std::vector<Pose> row = ArrayOf(Pose::At({0, 1, 0}).Yaw(90.0f), {0, 0, 1}, 3);
    ASSERT_EQ(row.size(), 3u);
    EXPECT_TRUE(near(row[2].position, {2, 1, 0}));
}

TEST(ModelTest, OcclusionDarkensWhatIsCoveredAndLeavesOpenTopsOpen) {
    // A slab on the ground with a roof over its middle; a block standing on the ground.
    Model m("Shelter");
    m.RoundedBox(Pose::At({0, 0.05f, 0}), {3.0f, 0.1f, 1.0f}, 0.0f, kGrey);
    m.RoundedBox(Pose::At({0, 0.45f, 0}), {1.0f, 0.05f, 1.0f}, 0.0f, kGrey);
    m.RoundedBox(Pose::At({3, 0.5f, 0}), {1, 1, 1}, 0.0f, kGrey);
    // The argument is a full copy made before the call, so the model is not read while it is being
    // added to.
    m.Add(Model(m), Pose::At({0, 0, 10}));  // a copy, far off: as open as the first
    const Built b = m.Build({.occlusionRadius = 0.6f, .occlusionRays = 32});
    const auto& p = b.mesh->vertices();
    const auto& n = b.mesh->normals();
    const auto& c = b.mesh->colors();
    ASSERT_EQ(c.size(), p.size());
    // Finds the nearest vertex whose normal is within about 26 degrees of the one asked for and
    // returns its alpha, where the occlusion is kept: 1 is open, 0 is covered. It gives -1 when no
    // vertex faces that way.
    auto at = [&](glm::vec3 where, glm::vec3 normal) {
        float best = 1e9f, a = -1.0f;
        for (size_t i = 0; i < p.size(); ++i) {
            const float d = glm::length(p[i] - where);
            if (glm::dot(n[i], normal) > 0.9f && d < best) {
                best = d;
                a = c[i].a;
            }
        }
        return a;
    };
    const float roofTop = at({0, 0.475f, 0}, {0, 1, 0}), sheltered = at({0, 0.1f, 0}, {0, 1, 0}),
                open = at({1.5f, 0.1f, 0}, {0, 1, 0});
    EXPECT_FLOAT_EQ(roofTop, 1.0f);
    EXPECT_FLOAT_EQ(open, 1.0f);
    // With vertices at its corners only, the slab would have none nearer to this point than the
    // open roof top, about 0.8 m away. The check therefore also needs the build to place vertices
    // inside the slab's top face.
    EXPECT_LT(sheltered, open - 0.3f);
    const float blockTop = at({3, 1, 0}, {0, 1, 0}), blockFoot = at({3.5f, 0, 0}, {1, 0, 0}),
                blockHead = at({3.5f, 1, 0}, {1, 0, 0}), blockBottom = at({3, 0, 0}, {0, -1, 0});
    EXPECT_FLOAT_EQ(blockTop, 1.0f);
    // Nothing else stands near the block, so the darkening at its foot comes from the ground at y
    // = 0.
    EXPECT_LT(blockFoot, blockHead - 0.2f);
    EXPECT_LT(blockBottom, 0.05f);
    EXPECT_FLOAT_EQ(at({0, 0.475f, 10}, {0, 1, 0}), 1.0f);
    EXPECT_LT(at({0, 0.1f, 10}, {0, 1, 0}), open - 0.3f);
    // Occlusion goes into alpha alone, and red, green and blue stay white.
    for (const glm::vec4& col : c) EXPECT_EQ(glm::vec3(col), glm::vec3(1.0f));

    // Off: everything open.
    for (const glm::vec4& col : m.Build({.bakeOcclusion = false}).mesh->colors()) EXPECT_EQ(col.a, 1.0f);
    // A recessed panel's inner face is a little darker than its frame's face.
    Model door("Door");
    door.InsetPanel(Pose::At({0, 1, 0}), {0.9f, 2.0f}, 0.1f, 0.04f, kGrey, kRed, 0.06f);
    // Ground occlusion is off, so the difference found comes from the recess and not from the
    // floor under the door.
    const Built d = door.Build({.groundOcclusion = false});
    float inner = 1.0f, frame = 0.0f;
    for (size_t i = 0; i < d.mesh->vertices().size(); ++i) {
        const glm::vec3 q = d.mesh->vertices()[i];
        if (d.mesh->normals()[i].z < 0.99f) continue;
        // The front lies at z = 0.06 and the panel 0.04 behind it, at 0.02. The darkest point of
        // the panel is compared with the brightest of the frame.
        if (std::abs(q.z - 0.02f) < 1e-4f) inner = std::min(inner, d.mesh->colors()[i].a);
        if (std::abs(q.z - 0.06f) < 1e-4f) frame = std::max(frame, d.mesh->colors()[i].a);
    }
    EXPECT_LT(inner, frame);
    EXPECT_FLOAT_EQ(frame, 1.0f);
}

TEST(ModelTest, DegenerateInputAddsNothingAndIsLoggedOnce) {
    rw::MemoryLogSink sink;
    Model m("Broken");
    // The bad input, in order: no width, a NaN, an outline of two points, no depth, a profile of
    // one point, a profile lying on its axis, a path of one point, no radius, a border wider than
    // half the panel, and points in a line.
    m.RoundedBox({}, {0, 1, 1}, 0.1f, kGrey);
    m.RoundedBox({}, {1, NAN, 1}, 0.1f, kGrey);
    m.Extrude({}, {{0, 0}, {1, 0}}, 1.0f, 0.0f, kGrey, kGrey);
    m.Extrude({}, {{0, 0}, {1, 0}, {1, 1}}, 0.0f, 0.0f, kGrey, kGrey);
    m.Lathe({}, {{0.5f, 0}}, 12, kGrey);
    m.Lathe({}, {{0, 0}, {0, 1}, {0, 2}}, 12, kGrey);
    m.Sweep({}, {{0, 0, 0}}, {{0, 0}, {1, 0}, {0, 1}}, kGrey);
    m.Tube({}, {{0, 0, 0}, {0, 1, 0}}, 0.0f, 8, kGrey);
    m.InsetPanel({}, {1, 1}, 0.6f, 0.01f, kGrey, kGrey);
    m.Polygon({}, {{0, 0}, {1, 1}, {2, 2}}, kGrey);
    EXPECT_EQ(m.triangleCount(), 0);
    // Ten bad parts give one warning, which names the model.
    EXPECT_EQ(sink.Count(rw::LogLevel::Warning), 1u);
    EXPECT_TRUE(sink.Contains("Broken"));
    const Built b = m.Build();
    // An empty model still builds: its mesh exists without vertices, and the mask keeps the
    // smallest size of 64.
    EXPECT_EQ(b.mesh->vertexCount(), 0);
    EXPECT_EQ(b.maskWidth, 64);
    // A good part after bad ones still comes in.
    m.RoundedBox({}, {1, 1, 1}, 0.0f, kGrey);
    EXPECT_GT(m.triangleCount(), 0);
}

TEST(ModelTest, BuildsAreCachedByContent) {
    // Two models made separately but alike share one mesh and one texture, so the cache goes by
    // content and not by the model object.
    const Built a = Assorted().Build(), b = Assorted().Build();
    EXPECT_EQ(a.mesh, b.mesh);
    EXPECT_EQ(a.albedo, b.albedo);
    Model other = Assorted();
    other.RoundedBox(Pose::At({0, 3, 0}), {0.2f, 0.2f, 0.2f}, 0.0f, kGrey);
    EXPECT_NE(other.Build().mesh, a.mesh);
    Model recoloured = Assorted();
    // The two models differ only in the surface of this last polygon, so colour has to be part of
    // what the cache compares.
    recoloured.Polygon({}, {{0, 0}, {1, 0}, {0, 1}}, kGrey);
    Model recolouredRed = Assorted();
    recolouredRed.Polygon({}, {{0, 0}, {1, 0}, {0, 1}}, kRed);
    EXPECT_NE(recoloured.Build().albedo, recolouredRed.Build().albedo);
}

TEST(ModelTest, AlbedoIsTheMaskSizePaintedPerChartAndBledIntoTheGaps) {
    Model m("Two colours");
    m.RoundedBox(Pose::At({0, 0.5f, 0}), {1, 1, 1}, 0.0f, kGrey);
    m.RoundedBox(Pose::At({2, 0.5f, 0}), {1, 1, 1}, 0.0f, kRed);
    const Built b = m.Build({.texelsPerMetre = 64.0f, .bakeOcclusion = false});
    ASSERT_TRUE(b.albedo);
    EXPECT_EQ(b.albedo->width(), b.maskWidth);
    EXPECT_EQ(b.albedo->height(), b.maskHeight);
    // The texel under each vertex (at the chart's edge) and the texels of its gap hold
    // that part's colour (plain paint has a faint mottle: red stays red, grey grey).
    const auto& uv = b.mesh->uv();
    auto isRed = [](rw::Color32 c) { return c.r > c.g + 100 && c.r > c.b + 100; };
    auto isGrey = [](rw::Color32 c) { return std::abs(c.r - c.g) < 30 && std::abs(c.g - c.b) < 30 && c.g > 120; };
    for (size_t i = 0; i < uv.size(); ++i) {
        // The grey box ends at x = 0.5 and the red one starts at 1.5, so x = 1 tells their
        // vertices apart.
        const bool red = b.mesh->vertices()[i].x > 1.0f;
        const int x = static_cast<int>(uv[i].x * b.maskWidth), y = static_cast<int>(uv[i].y * b.maskHeight);
        // A chart's corner falls between texels, so this takes two texels on either side of it,
        // both painted ones and gap. The free border of four texels keeps the reads inside the
        // image.
        for (int dy = -2; dy <= 1; ++dy)
            for (int dx = -2; dx <= 1; ++dx) {
                const rw::Color32 c = b.albedo->GetPixel(x + dx, y + dy);
                EXPECT_TRUE(red ? isRed(c) : isGrey(c)) << int(c.r) << "," << int(c.g) << "," << int(c.b);
            }
    }
}

// The painted atlas (gaps bled from the charts) and the baked occlusion are made
// faster than they were, never differently: digests of a fixed build.
TEST(ModelTest, AlbedoAndOcclusionBytesStayWhatTheyWere) {
    auto digest = [](const void* data, size_t size) {
        // Mixes in one byte at a time, so both the value and the position of a byte matter. The
        // digests below hold only for these two constants.
        uint64_t h = 1469598103934665603ull;
        const auto* p = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < size; ++i) h = (h ^ p[i]) * 1099511628211ull;
        return h;
    };
    Model m("Digest");
    m.Add(Assorted(), {});
    const Built b = m.Build({.texelsPerMetre = 150.0f});
    ASSERT_TRUE(b.albedo);
    const auto& px = b.albedo->Pixels();
    EXPECT_EQ(digest(px.data(), px.size() * sizeof(px[0])), 0x267865108b009be1ull);
    const auto& colors = b.mesh->colors();
    // Hashes the raw floats, so even a change in the last bit of rounding shows.
    EXPECT_EQ(digest(colors.data(), colors.size() * sizeof(colors[0])), 0x22158c309baf0782ull);
}

TEST(ModelTest, BuildIsTheSameOnOneThreadAsOnFour) {
    auto build = [](const char* name, int threads) {
        rw::paint::RowWorkers::SetThreads(threads);
        // The two builds have different names, which keeps the cache from handing the first result
        // back for the second.
        Model m(name);
        m.Add(Assorted(), {});
        return m.Build({.texelsPerMetre = 200.0f});
    };
    const int before = rw::paint::RowWorkers::Threads();
    const Built one = build("Serial", 1), four = build("Parallel", 4);
    // The thread count is shared by the whole process. It is put back before the assertion below,
    // which could leave the test early.
    rw::paint::RowWorkers::SetThreads(before);
    // If both were the same cached mesh, the comparisons that follow would prove nothing.
    ASSERT_NE(one.mesh, four.mesh);
    // Compared exactly, without a tolerance: splitting the work among threads must not change a
    // single value.
    EXPECT_EQ(one.mesh->colors(), four.mesh->colors());
    EXPECT_EQ(one.mesh->uv(), four.mesh->uv());
    EXPECT_EQ(one.albedo->Pixels(), four.albedo->Pixels());
    float darkest = 1.0f;
    for (const glm::vec4& c : one.mesh->colors()) darkest = std::min(darkest, c.a);
    EXPECT_LT(darkest, 0.5f);  // there is occlusion to compare
}

} // namespace
