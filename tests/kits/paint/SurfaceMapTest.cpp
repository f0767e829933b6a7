// The texel -> surface-point map: a quad maps texel centres to the points its UVs name;
// a cube's six atlas islands land on the six faces, their rims are dilated onto the
// face edges, the gaps between islands stay empty, and the tile search finds every
// tile a brute-force box test finds.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "engine/Log.h"
#include "kits/paint/SurfaceMap.h"
#include "PaintTestSupport.h"

using namespace rw;
using namespace rw::paint;

TEST(SurfaceMap, QuadTexelsMapToThePointsTheirUvsName) {
    SurfaceMap map;
    ASSERT_TRUE(map.Build(*painttest::Quad(), 64, 48));
    EXPECT_EQ(map.coveredCount(), 64u * 48u);
    EXPECT_EQ(map.overlapCount(), 0u);
    const float tol = map.step();  // the grid's rounding
    for (int y = 0; y < 48; ++y) {
        for (int x = 0; x < 64; ++x) {
            ASSERT_TRUE(map.Covered(x, y));
            const glm::vec3 p = map.Position(x, y);
            // Plane(2, 2): u along +X, v along +Z, both from -1 to 1.
            ASSERT_NEAR(p.x, 2.0f * (x + 0.5f) / 64.0f - 1.0f, tol) << x << "," << y;
            ASSERT_NEAR(p.y, 0.0f, tol);
            ASSERT_NEAR(p.z, 2.0f * (y + 0.5f) / 48.0f - 1.0f, tol) << x << "," << y;
        }
    }
}

TEST(SurfaceMap, CubeIslandsLandOnTheFacesWithDilatedRimsAndEmptyGaps) {
    // 256 x 128 in a 3 x 2 atlas: islands are inset by 1/64 of the texture, 4 texels
    // across and 2 up, so 8 texels separate columns of islands and 4 separate rows.
    SurfaceMap map;
    std::vector<glm::vec3> normals;
    ASSERT_TRUE(map.Build(*painttest::AtlasCube(), 256, 128, 2, &normals));
    EXPECT_EQ(map.overlapCount(), 0u);
    size_t covered = 0;
    for (int y = 0; y < 128; ++y) {
        for (int x = 0; x < 256; ++x) {
            if (!map.Covered(x, y)) continue;
            ++covered;
            const glm::vec3 p = map.Position(x, y);
            const glm::vec3 a = glm::abs(p);
            // On the surface: one coordinate at 0.5, none beyond.
            ASSERT_NEAR(std::max({a.x, a.y, a.z}), 0.5f, 2e-4f) << x << "," << y;
            const glm::vec3 n = normals[static_cast<size_t>(y) * 256 + x];
            ASSERT_NEAR(glm::length(n), 1.0f, 1e-4f);
            ASSERT_GT(glm::dot(n, p), 0.0f);  // outward
        }
    }
    // Each island: 77.33 x 60 texels of UV area, plus a rim up to two texels wide.
    const double islands = 6.0 * (256.0 / 3 - 8) * (64 - 4);
    EXPECT_GT(static_cast<double>(covered), islands);
    EXPECT_LT(static_cast<double>(covered), islands + 6 * (2 * 2 * (78 + 60) + 16));

    // +X is cell (0, 0): its island spans u texels 4..81.33. Its left rim (texel 2,
    // 1.5 texels out) is dilated onto the face's edge z = -0.5; texels 2.5 or more
    // texels from every island are empty.
    ASSERT_TRUE(map.Covered(2, 30));
    EXPECT_NEAR(map.Position(2, 30).z, -0.5f, 2e-4f);
    EXPECT_NEAR(map.Position(2, 30).x, 0.5f, 2e-4f);
    EXPECT_FALSE(map.Covered(1, 30));
    EXPECT_FALSE(map.Covered(85, 30));   // between the first two columns of islands
    EXPECT_FALSE(map.Covered(85, 100));
}

TEST(SurfaceMap, TileSearchFindsWhatABruteForceBoxTestFinds) {
    SurfaceMap map;
    ASSERT_TRUE(map.Build(*painttest::AtlasCube(), 256, 128));
    std::vector<int> found;
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> coord(0.0f, 65535.0f), size(50.0f, 9000.0f);
    for (int k = 0; k < 200; ++k) {
        SurfaceMap::Query q;
        q.center = {coord(rng), coord(rng), coord(rng)};
        q.radius = size(rng);
        q.lo = q.center - glm::vec3(q.radius);
        q.hi = q.center + glm::vec3(q.radius);
        map.TilesNear(q, found);
        std::sort(found.begin(), found.end());
        std::vector<int> expect;
        for (int t = 0; t < map.tilesX() * map.tilesY(); ++t) {
            const auto& tile = map.tile(t);
            if (tile.covered == 0) continue;
            const glm::vec3 d = glm::max(glm::max(tile.lo - q.center, q.center - tile.hi), glm::vec3(0.0f));
            if (glm::dot(d, d) <= q.radius * q.radius) expect.push_back(t);
        }
        ASSERT_EQ(found, expect) << "query " << k;
    }
}

TEST(SurfaceMap, RefusesMeshesItCannotMapAndWarnsAboutOverlappingUvs) {
    MemoryLogSink log;
    SurfaceMap map;
    Mesh noUv("NoUv");
    noUv.SetVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    noUv.SetTriangles({0, 1, 2});
    EXPECT_FALSE(map.Build(noUv, 32, 32));
    EXPECT_TRUE(map.empty());
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "not one UV per vertex"));

    EXPECT_FALSE(map.Build(*painttest::Quad(), 0, 32));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "outside 1..8192"));

    // Every face of a per-face box uses the whole UV square: six points per texel.
    log.Clear();
    ASSERT_TRUE(map.Build(*ProceduralMesh::Box(), 32, 32));
    EXPECT_GT(map.overlapCount(), 32u * 32u);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "atlas"));
}
