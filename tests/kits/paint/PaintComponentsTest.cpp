// The painting kit's components: the starting grime and where it is bound, the
// paintable's activation modes, the being-modified flag over frames, deactivation,
// the particle paint-hit's skip count and pressure, and the material cloner.
#include <vector>

#include <gtest/gtest.h>

#include "engine/Log.h"
#include "engine/Object.h"
#include "kits/paint/MaterialCloner.h"
#include "kits/paint/ParticlePaintHit.h"
#include "kits/paint/SphereBrush.h"
#include "PaintTestSupport.h"
#include "support/Headless.h"

using namespace rw;
using namespace rw::paint;

namespace {

class PaintComponents : public rwtest::HeadlessTest {
protected:
    // A particle effect with a paint-hit component and a hard sphere brush.
    ParticlePaintHit* MakeJet(float radius = 0.2f) {
        GameObject* jet = GameObject::Create("Jet");
        auto* brush = jet->AddComponent<SphereBrush>();
        brush->radius = radius;
        return jet->AddComponent<ParticlePaintHit>();
    }
    // Builds a hit by hand, so the tests call OnParticleCollision directly and need no particle
    // simulation. The defaults, speed 20 at distance 0, give full pressure.
    static ParticleHit HitAt(glm::vec3 p, float speed = 20.0f, float distance = 0.0f) {
        ParticleHit h;
        h.point = p;
        h.speed = speed;
        h.distance = distance;
        return h;
    }
};

// Counts texels whose red channel is strictly below the value. On a mask that starts at 255,
// passing 255 counts each texel that has lost any dirt.
size_t CountBelow(const RenderTarget& t, uint8_t value) {
    size_t n = 0;
    for (int i = 0; i < t.width() * t.height(); ++i) n += t.pixels()[i].r < value;
    return n;
}

} // namespace

TEST_F(PaintComponents, StartingGrimeCoversTheReachableSurfaceAndIsBoundToTheObjectsOwnMaterial) {
    auto make = [&](uint32_t seed) {
        runtime->BeginWakeBatch();
        GameObject* go = GameObject::Create("Van");
        auto* r = go->AddComponent<MeshRenderer>();
        r->mesh = painttest::AtlasCube();
        r->SetSharedMaterial(std::make_shared<Material>("Shared"));
        auto* tex = go->AddComponent<PaintableTexture>();
        tex->width = 192;
        tex->height = 128;
        tex->grime.seed = seed;
        tex->grime.featureSize = 0.25f;
        runtime->EndWakeBatch();
        return tex;
    };
    PaintableTexture* tex = make(5);
    const std::shared_ptr<RenderTarget>& target = tex->Current();
    ASSERT_TRUE(target);
    auto* renderer = tex->GetComponent<MeshRenderer>();
    EXPECT_TRUE(renderer->hasOwnMaterial());
    EXPECT_EQ(renderer->sharedMaterial()->GetTexture("_DecalMask"), target->view());

    // The test builds its own map with the same mesh and size, which tells it for each texel
    // whether it is covered and which way the surface faces.
    SurfaceMap map;
    std::vector<glm::vec3> normals;
    ASSERT_TRUE(map.Build(*renderer->mesh, 192, 128, 2, &normals));
    size_t reachable = 0, dirty = 0;
    for (int y = 0; y < 128; ++y) {
        for (int x = 0; x < 192; ++x) {
            const Color32 p = target->pixels()[static_cast<size_t>(y) * 192 + x];
            ASSERT_TRUE(p.r == p.g && p.g == p.b && p.b == p.a);
            if (!map.Covered(x, y)) {
                ASSERT_EQ(p.a, 0) << "empty texels start clean";
                continue;
            }
            // For a unit normal, y below -0.6 means facing more than about 37 degrees below the
            // horizontal.
            if (normals[static_cast<size_t>(y) * 192 + x].y < -0.6f) {
                ASSERT_EQ(p.a, 0) << "the underside starts clean";
                continue;
            }
            ++reachable;
            dirty += p.r >= 128;
        }
    }
    // About `coverage` (0.85) of what can be reached starts dirty to the counters.
    EXPECT_GT(dirty, reachable * 6 / 10);
    // At 10000 reachable texels, more than 6000 must be dirty, yet at least one must stay below
    // 128. The wide range leaves room for the noise to vary with the seed.
    EXPECT_LT(dirty, reachable);

    // The same seed gives the same dirt; another seed other dirt.
    EXPECT_EQ(make(5)->Current()->texture()->Pixels(), target->texture()->Pixels());
    EXPECT_NE(make(6)->Current()->texture()->Pixels(), target->texture()->Pixels());
}

TEST_F(PaintComponents, ActivationModesDecideWhenTexturesBecomePaintable) {
    auto onStart = painttest::MakePainted(*runtime, painttest::Quad(), 32, 32);
    auto onUse = painttest::MakePainted(*runtime, painttest::Quad(), 32, 32, {255, 255, 255, 255},
                                        Paintable::ActivationMode::OnFirstUse);
    // Moved ten units away so that a hit on one object, with a brush radius of 0.2, cannot reach
    // the other.
    onUse.go->transform()->SetPosition({10, 0, 0});
    EXPECT_FALSE(onStart.texture->activated());
    Step();
    EXPECT_TRUE(onStart.texture->activated());
    Step(5);
    // Frames alone do not activate this mode, however many pass; the hit below does.
    EXPECT_FALSE(onUse.texture->activated());

    ParticlePaintHit* jet = MakeJet();
    jet->OnParticleCollision(HitAt({10, 0, 0}));
    EXPECT_TRUE(onUse.paintable->activated());
    EXPECT_TRUE(onUse.texture->activated());
    // The hit that activates the paintable also paints it, so the first use is not lost.
    EXPECT_EQ(onUse.texture->paintCommands(), 1u);
    EXPECT_GT(onUse.texture->lastPaint().texelsChanged, 0u);
    EXPECT_EQ(onStart.texture->paintCommands(), 0u) << "out of the sphere's reach";

    // A disabled paintable keeps its dirt and is not painted.
    onStart.paintable->SetEnabled(false);
    // The quad lies within reach of this hit, so the zero count comes from the paintable being
    // disabled and not from a miss.
    jet->OnParticleCollision(HitAt({0, 0, 0}));
    EXPECT_EQ(onStart.texture->paintCommands(), 0u);
    EXPECT_EQ(CountBelow(*onStart.texture->Current(), 255), 0u);

    // A texture enabled after its paintable activated activates itself.
    auto late = painttest::MakePainted(*runtime, painttest::Quad(), 32, 32);
    // Disabled before the Step, so the paintable activates while this texture is left out.
    // Enabling it afterwards has to be enough, without another Step.
    late.texture->SetEnabled(false);
    Step();
    EXPECT_TRUE(late.paintable->activated());
    EXPECT_FALSE(late.texture->activated());
    late.texture->SetEnabled(true);
    EXPECT_TRUE(late.texture->activated());
}

// The flag survives one Step after the paint and is gone after the second. That leaves a full
// frame in which a consumer can read it, whatever order the components update in.
TEST_F(PaintComponents, BeingModifiedLastsFromAPaintToTheEndOfTheNextFrameOrUntilCleared) {
    auto obj = painttest::MakePainted(*runtime, painttest::Quad(), 32, 32);
    ParticlePaintHit* jet = MakeJet();
    Step();
    EXPECT_FALSE(obj.texture->beingModified());

    jet->OnParticleCollision(HitAt({0, 0, 0}));  // painted after this frame's LateUpdate
    EXPECT_TRUE(obj.texture->beingModified());
    Step();  // a consumer's LateUpdate in the next frame still sees it
    EXPECT_TRUE(obj.texture->beingModified());
    Step();
    EXPECT_FALSE(obj.texture->beingModified()) << "expires without a consumer";

    // A paint that changes nothing still counts as a paint command.
    Texture2D clean("clean", 32, 32, {0, 0, 0, 0});
    obj.texture->Current()->Load(clean);
    // The mask is already zero, so the brush finds nothing to remove, yet the flag must still
    // rise. Consumers cannot take the flag as proof that texels changed.
    jet->OnParticleCollision(HitAt({0, 0, 0}));
    EXPECT_EQ(obj.texture->lastPaint().texelsChanged, 0u);
    EXPECT_TRUE(obj.texture->beingModified());
    obj.texture->SetBeingModified(false);
    EXPECT_FALSE(obj.texture->beingModified());
    obj.texture->SetBeingModified(true);  // a counter asking for an early read-back
    EXPECT_TRUE(obj.texture->beingModified());
}

TEST_F(PaintComponents, DeactivatingStopsPaintingButKeepsThePaintedMaskOnShow) {
    auto obj = painttest::MakePainted(*runtime, painttest::Quad(), 32, 32);
    ParticlePaintHit* jet = MakeJet();
    Step();
    // The hits at -0.5 and 0.5 have a radius of 0.2, so their marks cannot overlap. Any later rise
    // in the count must come from the second position.
    jet->OnParticleCollision(HitAt({-0.5f, 0, 0}));
    const size_t cleaned = CountBelow(*obj.texture->Current(), 255);
    ASSERT_GT(cleaned, 0u);

    obj.texture->Deactivate();
    EXPECT_FALSE(obj.texture->activated());
    // Deactivation drops the surface map but not the mask, so Activate must provide the map again
    // before the next hit can paint.
    EXPECT_TRUE(obj.texture->surfaceMap().empty());
    jet->OnParticleCollision(HitAt({0.5f, 0, 0}));
    EXPECT_EQ(CountBelow(*obj.texture->Current(), 255), cleaned);
    EXPECT_EQ(obj.renderer->sharedMaterial()->GetTexture("_DecalMask"), obj.texture->Current()->view());

    obj.texture->Activate();
    jet->OnParticleCollision(HitAt({0.5f, 0, 0}));
    EXPECT_GT(CountBelow(*obj.texture->Current(), 255), cleaned) << "resumes from the painted state";

    // Destroying the component (as a finished shine does) leaves the image bound.
    std::shared_ptr<Texture2D> view = obj.texture->Current()->view();
    // The view was fetched beforehand because the component must not be used once it is destroyed.
    // The Step lets the destruction take effect before the material is checked.
    Object::Destroy(obj.texture);
    Step();
    EXPECT_EQ(obj.renderer->sharedMaterial()->GetTexture("_DecalMask"), view);
}

TEST_F(PaintComponents, ParticleHitsPaintEverySkipPlusOnethHitAndReportPressure) {
    auto obj = painttest::MakePainted(*runtime, painttest::Quad(), 32, 32);
    Step();
    // Marks of radius 0.05 placed 0.2 apart do not touch, so each painted hit can be told from its
    // skipped neighbours.
    ParticlePaintHit* jet = MakeJet(0.05f);
    jet->skip = 3;
    for (int i = 0; i < 10; ++i) jet->OnParticleCollision(HitAt({-0.9f + 0.2f * i, 0, 0}));
    EXPECT_EQ(jet->hitsReceived(), 10u);
    EXPECT_EQ(jet->hitsPainted(), 3u);  // hits 0, 4 and 8
    EXPECT_EQ(obj.texture->paintCommands(), 3u);
    const RenderTarget& t = *obj.texture->Current();
    auto cleanAt = [&](float x) {
        // Maps x from -1..1 to a column of 32: -0.9 gives 1.6, column 1, and 0.7 gives 27.2,
        // column 27. Row 16 lies next to the middle, where the hits land.
        const int tx = static_cast<int>((x + 1.0f) / 2.0f * 32.0f);
        return t.pixels()[16 * 32 + tx].r == 0;
    };
    EXPECT_TRUE(cleanAt(-0.9f));
    EXPECT_FALSE(cleanAt(-0.7f));
    EXPECT_TRUE(cleanAt(-0.1f));
    EXPECT_TRUE(cleanAt(0.7f));

    struct P {
        float speed, distance, expect;
    };
    // The rows fit speed / 20 capped at 1, times a falloff from 1 at distance 0.5 to 0 at distance
    // 8. For speed 10 at 4.25 that is 0.5 * (8 - 4.25) / 7.5 = 0.25.
    const P pressures[] = {{20, 0, 1.0f}, {40, 0.5f, 1.0f}, {10, 0, 0.5f}, {20, 4.25f, 0.5f},
                           {10, 4.25f, 0.25f}, {20, 8, 0.0f}, {20, 30, 0.0f}, {0, 0, 0.0f}};
    for (const P& p : pressures) {
        // These hits land far from the quad and skip is still 3, so pressure must be updated for
        // hits that paint nothing.
        jet->OnParticleCollision(HitAt({5, 5, 5}, p.speed, p.distance));
        EXPECT_FLOAT_EQ(jet->pressure(), p.expect) << p.speed << " m/s after " << p.distance << " m";
    }

    // Disabled: hits are ignored altogether.
    jet->SetEnabled(false);
    jet->OnParticleCollision(HitAt({0, 0, 0}, 10.0f));
    // Ten hits along the quad and eight pressure rows make 18. The disabled hit had speed 10,
    // which would have set the pressure to 0.5, so the 0 left by the last row shows it was
    // ignored.
    EXPECT_EQ(jet->hitsReceived(), 18u);
    EXPECT_FLOAT_EQ(jet->pressure(), 0.0f);
}

TEST_F(PaintComponents, MaterialClonerGivesTheObjectItsOwnCopy) {
    auto shared = std::make_shared<Material>("Shared");
    GameObject* a = GameObject::Create("A");
    auto* ra = a->AddComponent<MeshRenderer>();
    ra->SetSharedMaterial(shared);
    GameObject* b = GameObject::Create("B");
    b->AddComponent<MeshRenderer>()->SetSharedMaterial(shared);

    auto* cloner = a->AddComponent<MaterialCloner>();
    // The clone is made by Activate, so callers get null before that.
    EXPECT_EQ(cloner->material(), nullptr);
    cloner->Activate();
    ASSERT_NE(cloner->material(), nullptr);
    EXPECT_NE(cloner->material(), shared.get());
    cloner->material()->EnableKeyword("EMISSION");
    EXPECT_FALSE(shared->IsKeywordEnabled("EMISSION"));
    Material* first = cloner->material();
    cloner->Activate();
    // A second Activate must keep the existing clone. A new one would lose changes such as the
    // keyword and leave earlier pointers referring to another material.
    EXPECT_EQ(cloner->material(), first);

    GameObject* bare = GameObject::Create("Bare");
    auto* lonely = bare->AddComponent<MaterialCloner>();
    lonely->Activate();
    // Without a MeshRenderer there is nothing to clone, so the component stays inactive and logs a
    // warning.
    EXPECT_FALSE(lonely->activated());
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "no MeshRenderer"));
}
