// Preparing dirt masks fast without changing a byte: surface maps and grime made on
// the row workers equal the serial ones (and the digests the serial generator gave
// before it used workers), seeds still decide the grime, and the prepared-mask cache
// hands out copies, keys every input and keeps its bound.
#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "engine/ProceduralMesh.h"
#include "kits/paint/GrimeGenerator.h"
#include "kits/paint/PreparedMaskCache.h"
#include "kits/paint/RowWorkers.h"
#include "kits/paint/SurfaceMap.h"
#include "PaintTestSupport.h"
#include "support/Headless.h"

using namespace rw;
using namespace rw::paint;

namespace {

// Restores the row workers' thread count a test changes.
struct ThreadsGuard {
    // The current count is read when the guard is constructed, so a test must declare it before
    // its first SetThreads call. The destructor then puts the count back even when a fatal
    // assertion returns early.
    int saved = RowWorkers::Threads();
    ~ThreadsGuard() { RowWorkers::SetThreads(saved); }
};

// FNV-1a over the mask's bytes.
uint64_t Digest(const std::vector<Color32>& px) {
    // The channels are fed in by name as r, g, b, a, so the digest does not depend on how Color32
    // is laid out in memory. Swapping that order would change the stored digests. The
    // multiplication is meant to wrap modulo 2^64, which unsigned arithmetic defines.
    uint64_t h = 1469598103934665603ull;
    for (const Color32 c : px)
        for (const uint8_t b : {c.r, c.g, c.b, c.a}) {
            h ^= b;
            h *= 1099511628211ull;
        }
    return h;
}

// The size test comes first so that memcmp never reads past the shorter buffer. Alpha takes part
// in the comparison too.
bool SamePixels(const std::vector<Color32>& a, const std::vector<Color32>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(Color32)) == 0;
}

// Everything a map holds that brushes and the grime read.
std::vector<uint8_t> MapBytes(const SurfaceMap& map) {
    // Flattens a map into one byte string so that two maps can be compared with a single ==. The
    // parts are appended in a fixed order with no lengths between them.
    std::vector<uint8_t> out;
    auto put = [&](const void* p, size_t n) {
        const auto* c = static_cast<const uint8_t*>(p);
        out.insert(out.end(), c, c + n);
    };
    for (int t = 0; t < map.tilesX() * map.tilesY(); ++t) {
        const SurfaceMap::Tile& tile = map.tile(t);
        // Tile fields are appended one by one instead of copying the whole struct, because padding
        // bytes hold no defined value and could make equal maps look different.
        put(&tile.lo, sizeof tile.lo);
        put(&tile.hi, sizeof tile.hi);
        put(tile.cover, sizeof tile.cover);
        put(&tile.covered, sizeof tile.covered);
        for (int axis = 0; axis < 3; ++axis) put(map.TileAxis(t, axis), SurfaceMap::kTileTexels * sizeof(uint16_t));
    }
    const size_t counts[2] = {map.coveredCount(), map.overlapCount()};
    put(counts, sizeof counts);
    put(&map.origin(), sizeof(glm::vec3));
    // put needs an address, so the step is copied into a named local first.
    const float step = map.step();
    put(&step, sizeof step);
    std::vector<int> tiles;
    // The query leaves lo at its default and raises hi to 70000 on the three axes. The tile list
    // goes in exactly as TilesNear returns it, so a different order of the same tiles also counts
    // as a difference.
    SurfaceMap::Query all;
    all.hi = glm::vec3(70000.0f);
    map.TilesNear(all, tiles);
    put(tiles.data(), tiles.size() * sizeof(int));
    return out;
}

// One input for the byte comparison. The digest belongs to this exact mesh, size and set of grime
// settings, so changing one of them calls for a new digest. Copying a Case shares its mesh.
struct Case {
    const char* name;
    std::shared_ptr<Mesh> mesh;
    int width, height;
    GrimeSettings grime;
    uint64_t serialDigest;  // what the serial generator made before the workers
};

// Settings not assigned here keep the GrimeSettings defaults, so the digests rest on those
// defaults too. The sphere's 520 rows split over eight threads come to 65 each, just above the
// minimum.
std::vector<Case> Cases() {
    GrimeSettings cube;
    cube.seed = 7;
    cube.featureSize = 0.25f;
    GrimeSettings ball;
    ball.seed = 11;
    GrimeSettings wall;
    wall.seed = 23;
    wall.splashes = 3;
    // Odd sizes: the last band and tile row are partial. The sphere has rows enough
    // for eight threads (a run gives each at least 64).
    return {{"atlas cube", ProceduralMesh::Box({1, 1, 1}, ProceduralMesh::UvLayout::Atlas), 256, 128, cube,
             0x904a7fd3793d0fd7ull},
            {"sphere", ProceduralMesh::Sphere(1.5f, 32, 20), 300, 520, ball, 0xd112d2c0422cc1a7ull},
            {"wall", ProceduralMesh::Plane(7.0f, 1.8f, 1), 300, 77, wall, 0xb8bfbde2d8bd473bull}};
}

// The results of one preparation, kept as plain buffers so that they outlive the SurfaceMap they
// came from.
struct Prepared {
    std::vector<uint8_t> map;
    std::vector<glm::vec3> normals;
    std::vector<Color32> grime;
};

// Sets the thread count and leaves it set, so the caller must hold a ThreadsGuard. Build has to
// run before the grime because it fills the normals the generator reads. A failed build is
// reported with EXPECT, as gtest's ASSERT macros cannot be used in a function that returns a
// value.
Prepared Prepare(const Case& c, int threads) {
    RowWorkers::SetThreads(threads);
    SurfaceMap map;
    Prepared p;
    EXPECT_TRUE(map.Build(*c.mesh, c.width, c.height, 2, &p.normals)) << c.name;
    GenerateGrimePixels(map, p.normals, c.grime, p.grime);
    p.map = MapBytes(map);
    return p;
}

} // namespace

// Two links make the proof: the one-thread run must match the stored digest, and the runs with
// more threads must match the one-thread run. A digest failure alone therefore points at the
// generator or its inputs, while a failed comparison points at how rows are shared out.
TEST(MaskPreparation, WorkersMakeTheSerialBytesForAnyThreadCount) {
    ThreadsGuard guard;
    for (const Case& c : Cases()) {
        const Prepared serial = Prepare(c, 1);
        EXPECT_EQ(Digest(serial.grime), c.serialDigest) << c.name;
        for (const int threads : {2, 3, 8}) {
            const Prepared parallel = Prepare(c, threads);
            EXPECT_EQ(parallel.map, serial.map) << c.name << ", " << threads << " threads";
            // Normals are compared as bytes, not as floats: by value -0.0 equals 0.0 and would
            // hide a difference, while a NaN would not even equal itself. The size test guards the
            // memcmp length.
            EXPECT_TRUE(parallel.normals.size() == serial.normals.size() &&
                        std::memcmp(parallel.normals.data(), serial.normals.data(),
                                    serial.normals.size() * sizeof(glm::vec3)) == 0)
                << c.name << ", " << threads << " threads";
            EXPECT_TRUE(SamePixels(parallel.grime, serial.grime)) << c.name << ", " << threads << " threads";
        }
    }
}

TEST(MaskPreparation, GrimeThroughTheTextureEqualsThePixelsAndSeedsDecideIt) {
    // The case is copied out because the vector Cases returns is gone at the end of this
    // statement.
    const Case c = Cases()[0];
    SurfaceMap map;
    std::vector<glm::vec3> normals;
    ASSERT_TRUE(map.Build(*c.mesh, c.width, c.height, 2, &normals));
    // The texture starts filled with 9s, so a texel the generator failed to write would keep that
    // value and change the digest.
    Texture2D mask("grime", c.width, c.height, Color32{9, 9, 9, 9});
    GenerateGrime(map, normals, c.grime, mask);
    EXPECT_EQ(Digest(mask.Pixels()), c.serialDigest);

    // The list starts with the digest for seed 7, the cube's own. Each new digest is checked
    // against those already seen and then added, so the five seeds end up compared pairwise.
    std::vector<uint64_t> seen{c.serialDigest};
    for (const uint32_t seed : {1u, 2u, 8u, 1000u}) {
        GrimeSettings other = c.grime;
        other.seed = seed;
        std::vector<Color32> px;
        GenerateGrimePixels(map, normals, other, px);
        const uint64_t d = Digest(px);
        EXPECT_EQ(std::count(seen.begin(), seen.end(), d), 0) << "seed " << seed << " repeats another seed's grime";
        seen.push_back(d);
    }
}

// The cache is reached through static functions, so its entries and capacity outlive a single
// test. Clearing and resetting the bound on both sides keeps one test's entries or small capacity
// from reaching the next. The hit and miss counts are not reset explicitly, so tests should
// compare them as differences.
class PreparedMaskCacheTest : public rwtest::HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        PreparedMaskCache::Clear();
        PreparedMaskCache::SetCapacityBytes(PreparedMaskCache::kDefaultCapacityBytes);
    }
    void TearDown() override {
        PreparedMaskCache::Clear();
        PreparedMaskCache::SetCapacityBytes(PreparedMaskCache::kDefaultCapacityBytes);
        HeadlessTest::TearDown();
    }
};

TEST_F(PreparedMaskCacheTest, KeyCoversEveryInput) {
    auto cube = ProceduralMesh::Box({1, 1, 1}, ProceduralMesh::UvLayout::Atlas);
    const GrimeSettings g;
    const PreparedMaskKey base = PreparedMaskCache::KeyFor(*cube, 64, 32, 2, g);
    // A second mesh with the same content has the same key: a scene built again hits.
    EXPECT_TRUE(base == PreparedMaskCache::KeyFor(*ProceduralMesh::Box({1, 1, 1}, ProceduralMesh::UvLayout::Atlas), 64,
                                                  32, 2, g));

    // Applies one edit to a fresh copy of the settings and reports whether the key moved away from
    // base. Since mesh and size stay the same, a true result can come only from the edited field.
    // A field added to GrimeSettings needs its own line below.
    auto changed = [&](auto edit) {
        GrimeSettings s = g;
        edit(s);
        return !(PreparedMaskCache::KeyFor(*cube, 64, 32, 2, s) == base);
    };
    EXPECT_TRUE(changed([](GrimeSettings& s) { s.seed += 1; }));
    EXPECT_TRUE(changed([](GrimeSettings& s) { s.coverage += 0.01f; }));
    EXPECT_TRUE(changed([](GrimeSettings& s) { s.featureSize += 0.01f; }));
    EXPECT_TRUE(changed([](GrimeSettings& s) { s.bottomBias += 0.01f; }));
    EXPECT_TRUE(changed([](GrimeSettings& s) { s.streaks += 0.01f; }));
    EXPECT_TRUE(changed([](GrimeSettings& s) { s.splashes += 1; }));
    EXPECT_TRUE(changed([](GrimeSettings& s) { s.topDust += 0.01f; }));
    EXPECT_TRUE(changed([](GrimeSettings& s) { s.minDirt += 0.01f; }));
    EXPECT_TRUE(changed([](GrimeSettings& s) { s.cleanUndersides = !s.cleanUndersides; }));
    // NaN is unequal to itself, so a key that compared this setting as a float would never match,
    // and such a mask would be prepared anew each time.
    GrimeSettings nan = g;
    nan.coverage = std::numeric_limits<float>::quiet_NaN();
    EXPECT_TRUE(PreparedMaskCache::KeyFor(*cube, 64, 32, 2, nan) == PreparedMaskCache::KeyFor(*cube, 64, 32, 2, nan))
        << "a NaN setting still finds its own entry";
    // Swapping width and height keeps the texel count at 2048, so a key built from the product
    // alone would fail here.
    EXPECT_FALSE(PreparedMaskCache::KeyFor(*cube, 32, 64, 2, g) == base);
    EXPECT_FALSE(PreparedMaskCache::KeyFor(*cube, 64, 32, 1, g) == base);
    EXPECT_FALSE(PreparedMaskCache::KeyFor(*ProceduralMesh::Box({1, 1, 1.01f}, ProceduralMesh::UvLayout::Atlas), 64, 32,
                                           2, g) == base);
    // Moves a single UV by 0.001 and leaves the box's shape as it was, so the key must read the UV
    // values themselves.
    auto moved = ProceduralMesh::Box({1, 1, 1}, ProceduralMesh::UvLayout::Atlas);
    std::vector<glm::vec2> uv = moved->uv();
    uv[0].x += 0.001f;
    moved->SetUVs(uv);
    EXPECT_FALSE(PreparedMaskCache::KeyFor(*moved, 64, 32, 2, g) == base) << "UVs are an input";
}

TEST_F(PreparedMaskCacheTest, HandsOutCopiesAndKeepsItsBoundLeastRecentlyUsedFirst) {
    auto cube = ProceduralMesh::Box({1, 1, 1}, ProceduralMesh::UvLayout::Atlas);
    SurfaceMap map;
    ASSERT_TRUE(map.Build(*cube, 64, 64, 2));
    // Keys differ by seed alone. The tests below store the same pixels and map under several of
    // them, which keeps entry sizes equal.
    auto key = [&](uint32_t seed) {
        GrimeSettings g;
        g.seed = seed;
        return PreparedMaskCache::KeyFor(*cube, 64, 64, 2, g);
    };
    std::vector<Color32> px(64 * 64, Color32{5, 5, 5, 5});
    PreparedMaskCache::Store(key(1), px, map);
    // The cost of one entry, used below as the unit for choosing capacities.
    const size_t one = PreparedMaskCache::bytes();

    // Copies both ways: the caller's buffers and the cached entry never alias.
    px[0] = {77, 77, 77, 77};
    std::vector<Color32> got;
    SurfaceMap gotMap;
    ASSERT_TRUE(PreparedMaskCache::Find(key(1), got, &gotMap));
    // The caller's texel 0 became 77 after the store, so a 5 here shows that Store took its own
    // copy.
    EXPECT_EQ(got[0].a, 5);
    EXPECT_EQ(MapBytes(gotMap), MapBytes(map));
    // Spoils both results of the first lookup. The second lookup must still return the stored mask
    // and map.
    got[1] = {99, 99, 99, 99};
    gotMap.Clear();
    std::vector<Color32> again;
    SurfaceMap againMap;
    ASSERT_TRUE(PreparedMaskCache::Find(key(1), again, &againMap));
    EXPECT_EQ(again[1].a, 5);
    EXPECT_EQ(MapBytes(againMap), MapBytes(map));
    EXPECT_FALSE(PreparedMaskCache::Find(key(2), got, nullptr));
    EXPECT_EQ(got[1].a, 99) << "a miss writes nothing";

    // Room for two: the third evicts the least recently used.
    PreparedMaskCache::SetCapacityBytes(2 * one + one / 2);
    // The bound is two and a half entries: if one took 1000 bytes it would be 2500, enough for two
    // at 2000 but not three at 3000.
    PreparedMaskCache::Store(key(2), px, map);
    ASSERT_TRUE(PreparedMaskCache::Find(key(1), got, nullptr));  // 1 is now the most recent
    // The lookup just before made key 2 the oldest, so storing key 3 must drop key 2 even though
    // key 1 was stored earlier.
    PreparedMaskCache::Store(key(3), px, map);
    EXPECT_EQ(PreparedMaskCache::entries(), 2u);
    EXPECT_LE(PreparedMaskCache::bytes(), PreparedMaskCache::capacityBytes());
    EXPECT_TRUE(PreparedMaskCache::Find(key(1), got, nullptr));
    EXPECT_FALSE(PreparedMaskCache::Find(key(2), got, nullptr));
    EXPECT_TRUE(PreparedMaskCache::Find(key(3), got, nullptr));

    // Storing a held key replaces it rather than adding a second entry.
    px[0] = {33, 33, 33, 33};
    // The changed texel still has four equal channels. That matters because a mask with unequal
    // channels takes more bytes, and the capacity checks below count on an entry costing exactly
    // one.
    PreparedMaskCache::Store(key(3), px, map);
    EXPECT_EQ(PreparedMaskCache::entries(), 2u);
    ASSERT_TRUE(PreparedMaskCache::Find(key(3), got, nullptr));
    EXPECT_EQ(got[0].a, 33);

    // Shrinking evicts at once; an entry larger than the whole bound is not kept.
    PreparedMaskCache::SetCapacityBytes(one);
    // An entry exactly as large as the bound still fits, so one of the two survives. One byte less
    // then removes it as well.
    EXPECT_EQ(PreparedMaskCache::entries(), 1u);
    EXPECT_LE(PreparedMaskCache::bytes(), one);
    PreparedMaskCache::SetCapacityBytes(one - 1);
    EXPECT_EQ(PreparedMaskCache::entries(), 0u);
    PreparedMaskCache::Store(key(4), px, map);
    EXPECT_EQ(PreparedMaskCache::entries(), 0u);
    EXPECT_EQ(PreparedMaskCache::bytes(), 0u);
}

TEST_F(PreparedMaskCacheTest, GreyMasksAreHeldInAQuarterOfTheBytesAndEveryMaskComesBackExactly) {
    auto cube = ProceduralMesh::Box({1, 1, 1}, ProceduralMesh::UvLayout::Atlas);
    SurfaceMap map;
    ASSERT_TRUE(map.Build(*cube, 128, 128, 2));
    auto key = [&](uint32_t seed) {
        GrimeSettings g;
        g.seed = seed;
        return PreparedMaskCache::KeyFor(*cube, 128, 128, 2, g);
    };
    std::vector<Color32> grey(128 * 128), colour(128 * 128);
    for (size_t i = 0; i < grey.size(); ++i) {
        // Since 37 is odd, the values run through all 256 bytes before repeating; for example i =
        // 7 gives 259 % 256 = 3.
        const auto v = static_cast<uint8_t>(i * 37 % 256);
        grey[i] = {v, v, v, v};
        colour[i] = {v, v, v, v};
    }
    colour[5000] = {1, 2, 3, 4};  // one texel not grey: the whole mask is kept as it is
    PreparedMaskCache::Store(key(1), grey, map);
    const size_t greyBytes = PreparedMaskCache::bytes();
    PreparedMaskCache::Store(key(2), colour, map);
    // Both entries hold the same map, so its cost cancels in the subtraction below. What remains
    // is four bytes against one for 16384 texels, a difference of 49152.
    const size_t colourBytes = PreparedMaskCache::bytes() - greyBytes;
    EXPECT_EQ(colourBytes - greyBytes, grey.size() * 3) << "a grey mask keeps one byte a texel";
    std::vector<Color32> got;
    ASSERT_TRUE(PreparedMaskCache::Find(key(1), got, nullptr));
    // Finding the grey mask must spread the single byte back over r, g, b and a.
    EXPECT_EQ(got, grey);
    ASSERT_TRUE(PreparedMaskCache::Find(key(2), got, nullptr));
    EXPECT_EQ(got, colour);
}

TEST_F(PreparedMaskCacheTest, ASceneBuiltAgainCopiesTheMaskAndPaintsLikeTheFirst) {
    auto make = [&] {
        // Mesh, size and grime are all set before EndWakeBatch. The checks right after make expect
        // the mask to be prepared already, with no Step in between.
        runtime->BeginWakeBatch();
        GameObject* go = GameObject::Create("Van");
        auto* r = go->AddComponent<MeshRenderer>();
        r->mesh = painttest::AtlasCube();  // a new mesh of the same content, as a scene build makes it
        r->SetSharedMaterial(std::make_shared<Material>("Shared"));
        go->AddComponent<Paintable>();
        auto* tex = go->AddComponent<PaintableTexture>();
        tex->width = 192;
        tex->height = 128;
        tex->grime.seed = 5;
        tex->grime.featureSize = 0.25f;
        runtime->EndWakeBatch();
        return tex;
    };
    auto pixels = [](const PaintableTexture* t) {
        const RenderTarget& target = *t->Current();
        // Copies the texels out, because later strokes change the render target in place.
        return std::vector<Color32>(target.pixels(), target.pixels() + target.width() * target.height());
    };
    const uint64_t missesBefore = PreparedMaskCache::misses();
    PaintableTexture* first = make();
    EXPECT_EQ(PreparedMaskCache::misses(), missesBefore + 1);
    EXPECT_EQ(PreparedMaskCache::entries(), 1u);
    const uint64_t hitsBefore = PreparedMaskCache::hits();
    const std::vector<Color32> cold = pixels(first);
    // Makes sure the mask holds real dirt, so that the comparisons below do not just match one
    // blank mask with another.
    ASSERT_GT(std::count_if(cold.begin(), cold.end(), [](Color32 c) { return c.a > 0; }), 1000);

    // Wash part of the first: neither the cache nor the next object sees it.
    Step(2);
    ASSERT_TRUE(first->activated());
    SphereStroke stroke;
    stroke.center = {0.0f, 0.5f, 0.0f};
    stroke.radius = 0.3f;
    ASSERT_GT(first->PaintSphere(stroke).texelsChanged, 0u);

    PaintableTexture* second = make();
    EXPECT_EQ(PreparedMaskCache::hits(), hitsBefore + 1);
    // The first object has been washed by now, so matching cold shows the second received the
    // starting mask and not the painted one.
    EXPECT_TRUE(SamePixels(pixels(second), cold));
    EXPECT_EQ(MapBytes(second->surfaceMap()), MapBytes(first->surfaceMap())) << "the map comes with the mask";

    // The copied map paints exactly as the built one did.
    Step(2);
    ASSERT_TRUE(second->activated());
    const PaintResult washed = second->PaintSphere(stroke);
    // The first object has had no further stroke, so its lastPaint still describes this same one.
    // Both masks began equal, so count and pixels must agree.
    EXPECT_EQ(washed.texelsChanged, first->lastPaint().texelsChanged);
    EXPECT_TRUE(SamePixels(pixels(second), pixels(first)));
}
