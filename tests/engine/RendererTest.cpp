// What every renderer shares, without GL: which renderers a camera draws, which
// lights reach an object, per-renderer material copies, material defaults, the null
// renderer's overlay pass, and PNG captures.
#include <cstdio>
#include <filesystem>
#include <optional>

#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Light.h"
#include "engine/Material.h"
#include "engine/MeshRenderer.h"
#include "engine/ProceduralMesh.h"
#include "engine/QualitySettings.h"
#include "engine/Renderer.h"
#include "support/Headless.h"

namespace {

// Builds small scenes on the headless test base and checks what the render queue, materials and
// null renderer make of them. The fixture gives each test a camera and one shared material; its
// helpers add boxes and lights, and Visible() turns the queue's draw items into a list of
// renderers whose order can be compared. The capture test at the end needs no scene, so it stands
// outside the fixture and sends a hand-made image through a PNG file and back.
class RendererTest : public rwtest::HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        // Fixes the aspect ratio at 16:9, on which the view-edge test depends, and the size the
        // overlay test expects.
        rw::Screen::SetResolution(640, 360, false);
        rw::GameObject* go = rw::GameObject::Create("Cam");
        cam = go->AddComponent<rw::Camera>();
        material = std::make_shared<rw::Material>("Shared");
    }
    // Every box gets the fixture's one material, so a test can tell whether a change to one
    // renderer leaks into another.
    rw::MeshRenderer* Box(const char* name, glm::vec3 pos) {
        rw::GameObject* go = rw::GameObject::Create(name);
        go->transform()->SetPosition(pos);
        auto* r = go->AddComponent<rw::MeshRenderer>();
        r->mesh = rw::ProceduralMesh::Box();
        r->SetSharedMaterial(material);
        return r;
    }
    // Keeps the queue's order, so comparing the result checks the sorting as well as the
    // selection.
    std::vector<const rw::MeshRenderer*> Visible() {
        std::vector<rw::DrawItem> items;
        rw::RenderQueue::CollectVisible(*cam, items);
        std::vector<const rw::MeshRenderer*> out;
        for (auto& i : items) out.push_back(i.renderer);
        return out;
    }
    rw::Light* MakeLight(rw::LightType type, glm::vec3 pos, float intensity, float range = 10) {
        rw::GameObject* go = rw::GameObject::Create("Light");
        go->transform()->SetPosition(pos);
        auto* l = go->AddComponent<rw::Light>();
        l->type = type;
        l->intensity = intensity;
        l->range = range;
        return l;
    }
    rw::Camera* cam = nullptr;
    std::shared_ptr<rw::Material> material;
};

using Vis = std::vector<const rw::MeshRenderer*>;

TEST_F(RendererTest, CameraDrawsEnabledActiveRenderersInViewNearestFirst) {
    rw::MeshRenderer* far = Box("Far", {0, 0, 20});
    rw::MeshRenderer* near = Box("Near", {0, 0, 5});
    rw::MeshRenderer* behind = Box("Behind", {0, 0, -5});
    rw::MeshRenderer* aside = Box("Aside", {30, 0, 5});
    rw::MeshRenderer* edge = Box("Edge", {3.5f, 0, 5});  // close to the right edge, still inside
    // Near is 5 units away, Edge about 6.1 and Far 20. Behind lies at the camera's back, and Aside
    // is about 80 degrees off the view axis.
    EXPECT_EQ(Visible(), (Vis{near, edge, far}));
    (void)behind;
    (void)aside;

    // Tests two separate switches: the component's own enabled flag and the active state of its
    // game object.
    near->SetEnabled(false);
    far->gameObject()->SetActive(false);
    EXPECT_EQ(Visible(), (Vis{edge}));

    near->SetEnabled(true);
    edge->gameObject()->SetLayer(9);
    // Clears only bit 9, the layer Edge was just moved to. Far is still inactive, which leaves
    // Near alone.
    cam->cullingMask = ~(1u << 9);
    EXPECT_EQ(Visible(), (Vis{near}));

    near->mesh.reset();  // nothing to draw
    EXPECT_TRUE(Visible().empty());
}

TEST_F(RendererTest, DestroyedRenderersLeaveTheDrawnSet) {
    rw::MeshRenderer* a = Box("A", {0, 0, 5});
    rw::MeshRenderer* b = Box("B", {0, 0, 8});
    rw::Object::Destroy(a->gameObject());
    // Runs a frame so the destruction has been carried out before the queue is read; `a` must not
    // be used after this.
    Step();
    EXPECT_EQ(Visible(), (Vis{b}));
}

TEST_F(RendererTest, MaterialCopyIsMadeOnceAndOnlyForThatRenderer) {
    rw::MeshRenderer* a = Box("A", {0, 0, 5});
    rw::MeshRenderer* b = Box("B", {0, 0, 8});
    // The first call makes the copy and later calls return the same one. From then on
    // sharedMaterial() on this renderer gives the copy too, while `b` keeps the original.
    rw::Material* own = a->material();
    EXPECT_EQ(a->material(), own);
    EXPECT_NE(own, material.get());
    EXPECT_EQ(own->name(), "Shared (Instance)");
    own->SetColor({1, 0, 0, 1});
    own->EnableKeyword("EMISSION");
    EXPECT_EQ(material->color(), glm::vec4(1, 1, 1, 1));
    EXPECT_FALSE(material->IsKeywordEnabled("EMISSION"));
    EXPECT_EQ(b->sharedMaterial(), material);
    EXPECT_EQ(a->sharedMaterial().get(), own);

    a->SetSharedMaterial(material);  // back to sharing
    EXPECT_FALSE(a->hasOwnMaterial());
    EXPECT_EQ(a->sharedMaterial(), material);
}

TEST_F(RendererTest, MaterialPropertiesDefaultsAndKeywords) {
    rw::Material m;
    EXPECT_EQ(m.GetColor("_Color"), glm::vec4(1));
    EXPECT_EQ(m.GetColor("_EmissionColor"), glm::vec4(0));
    EXPECT_EQ(m.GetTextureScale("_MainTex"), glm::vec2(1));
    EXPECT_EQ(m.GetTextureOffset("_MainTex"), glm::vec2(0));
    // A built-in property exists without having been set, whereas an unknown name such as "_Tint"
    // exists only once a value is stored.
    EXPECT_TRUE(m.HasProperty("_DecalMask"));
    EXPECT_FALSE(m.HasProperty("_Nope"));
    m.SetTextureOffset("_MainTex", {0.25f, 0.5f});
    EXPECT_EQ(m.mainTextureOffset(), glm::vec2(0.25f, 0.5f));
    m.SetColor("_Tint", {0, 1, 0, 1});
    EXPECT_TRUE(m.HasProperty("_Tint"));
    EXPECT_EQ(m.GetColor("_Tint"), glm::vec4(0, 1, 0, 1));

    // Enabling a keyword twice stores it once, so the list holds two entries. "CUSTOM" has no bit
    // of its own and shows up only in the list, not in the mask.
    m.EnableKeyword("DECAL");
    m.EnableKeyword("DECAL");
    m.EnableKeyword("CUSTOM");
    EXPECT_EQ(m.keywordMask(), rw::Material::KeywordDecal);
    EXPECT_EQ(m.shaderKeywords().size(), 2u);
    m.EnableKeyword("DECAL_EMISSION");
    m.DisableKeyword("DECAL");
    EXPECT_EQ(m.keywordMask(), rw::Material::KeywordDecalEmission);
    EXPECT_FALSE(m.IsKeywordEnabled("decal_emission"));  // case matters
    rw::Material copy = m;
    EXPECT_TRUE(copy.IsKeywordEnabled("CUSTOM"));
    EXPECT_EQ(copy.keywordMask(), m.keywordMask());
}

TEST_F(RendererTest, ObjectsGetDirectionalLightsThenTheStrongestPointLightsInRange) {
    // Created before the stronger sun, so the expected order can only come from intensity, not
    // from creation order.
    rw::Light* dimSun = MakeLight(rw::LightType::Directional, {}, 0.5f);
    rw::Light* sun = MakeLight(rw::LightType::Directional, {}, 1.0f);
    MakeLight(rw::LightType::Directional, {}, 0.2f);  // third: left out
    // Its reach ends at z = 20 while the lit box ends at z = 1, so it must be dropped although it
    // is as strong as the best point light.
    rw::Light* far = MakeLight(rw::LightType::Point, {0, 0, 30}, 5.0f, 10.0f);  // out of range
    rw::Light* p[5];
    // Five lights at one spot with intensities 1 to 5, so distance cannot affect their ranking.
    for (int i = 0; i < 5; ++i) p[i] = MakeLight(rw::LightType::Point, {0, 2, 0}, 1.0f + i, 10.0f);
    p[0]->renderMode = rw::LightRenderMode::ForceVertex;
    p[4]->renderMode = rw::LightRenderMode::ForcePixel;

    rw::LightPick picks[rw::RenderQueue::kMaxLights];
    rw::Bounds at = rw::Bounds::FromMinMax({-1, -1, -1}, {1, 1, 1});
    int n = rw::RenderQueue::PickLights(at, 0, 2, picks);
    // Two directional lights plus the four strongest point lights. The points fill slots 2 to 5
    // with intensities 5, 4, 3 and 2, which puts p[1] last.
    ASSERT_EQ(n, 6);
    EXPECT_EQ(picks[0].light, sun);
    EXPECT_EQ(picks[1].light, dimSun);
    EXPECT_EQ(picks[2].light, p[4]);
    EXPECT_EQ(picks[5].light, p[1]);  // p[0], the weakest, and `far` miss out
    for (int i = 0; i < n; ++i) EXPECT_NE(picks[i].light, far);
    EXPECT_TRUE(picks[2].perPixel);

    // At level 0 Auto lights go per vertex; forced modes stay.
    n = rw::RenderQueue::PickLights(at, 0, 0, picks);
    EXPECT_FALSE(picks[0].perPixel);
    EXPECT_TRUE(picks[2].perPixel);
    p[4]->cullingMask = 0;  // lights no layer
    n = rw::RenderQueue::PickLights(at, 0, 2, picks);
    for (int i = 0; i < n; ++i) EXPECT_NE(picks[i].light, p[4]);
}

TEST_F(RendererTest, NullRendererRunsTheOverlayAtTheRenderResolution) {
    rw::NullRenderer renderer;
    // The callback and the producer below capture locals by reference, so both are removed before
    // the test returns.
    runtime->SetRenderCallback([&] { renderer.RenderFrame(); });
    int calls = 0;
    int id = rw::Overlay2D::AddProducer(0, [&](rw::DrawList2D& dl) {
        ++calls;
        dl.AddQuad({0, 0}, {10, 10}, {0, 0}, {1, 1}, {1, 1, 1, 1});
    });
    Step(3);
    rw::Overlay2D::RemoveProducer(id);
    runtime->SetRenderCallback(nullptr);
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(renderer.renderedFrameCount(), 3u);
    EXPECT_EQ(renderer.overlay().width, 640);
    EXPECT_EQ(renderer.overlay().height, 360);
    // One quad is two triangles, so 6 indices. After three frames a list that was not cleared
    // between frames would hold 18.
    EXPECT_EQ(renderer.overlay().indices.size(), 6u);
    rw::FrameCapture shot;
    EXPECT_FALSE(renderer.CaptureFrame(shot));
}

TEST(FrameCapture, PngHasTheTopRowFirstLoadsBackAsATextureAndMeanAveragesARegion) {
    rw::FrameCapture shot;
    shot.width = 4;
    shot.height = 2;
    shot.pixels = {{255, 0, 0, 255}, {255, 0, 0, 255}, {255, 0, 0, 255}, {255, 0, 0, 255},   // bottom row
                   {0, 0, 255, 255}, {0, 0, 255, 255}, {0, 0, 255, 255}, {0, 255, 0, 255}};  // top row
    EXPECT_EQ(shot.Mean({0, 0, 4, 1}), glm::vec4(255, 0, 0, 255));
    // Clipping leaves two pixels of the top row, one blue and one green, so green and blue each
    // average 255 / 2 = 127.5.
    EXPECT_EQ(shot.Mean({2, 1, 10, 10}), glm::vec4(0, 127.5f, 127.5f, 255));  // clipped to the image
    auto file = std::filesystem::temp_directory_path() / "rw_capture_test.png";
    ASSERT_TRUE(shot.WritePng(file));
    int w = 0, h = 0, c = 0;
    // The flip flag is global to stb_image, so it is reset here to read the rows in the order the
    // file stores them.
    stbi_set_flip_vertically_on_load(0);
    unsigned char* data = stbi_load(file.c_str(), &w, &h, &c, 4);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(w, 4);
    EXPECT_EQ(h, 2);
    EXPECT_EQ(data[2], 255);       // first pixel of the file: top-left, blue
    // A row is 4 pixels of 4 bytes, so byte 16 is the red channel of the second row's first pixel.
    EXPECT_EQ(data[4 * 4], 255);   // second row: red
    stbi_image_free(data);
    // And back as a texture: bottom row first again.
    std::optional<rw::Texture2D> tex = rw::Texture2D::FromFile(file);
    ASSERT_TRUE(tex.has_value());
    EXPECT_EQ(tex->name(), "rw_capture_test");
    EXPECT_EQ(tex->width(), 4);
    EXPECT_EQ(tex->height(), 2);
    // Pixel (0, 0) is bottom-left and red, and (3, 1) is top-right and green, so a vertical or
    // horizontal flip would show.
    EXPECT_EQ(tex->GetPixel(0, 0), (rw::Color32{255, 0, 0, 255}));
    EXPECT_EQ(tex->GetPixel(3, 1), (rw::Color32{0, 255, 0, 255}));
    std::filesystem::remove(file);
    EXPECT_FALSE(rw::Texture2D::FromFile(file).has_value());

    // The sink has to exist before the failing write in order to catch its error message.
    rw::MemoryLogSink log;
    EXPECT_FALSE(shot.WritePng("/nonexistent-dir/x.png"));
    EXPECT_TRUE(log.Contains(rw::LogLevel::Error, "does its folder exist"));
}

} // namespace
