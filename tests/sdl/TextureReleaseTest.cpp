// A texture uploaded whole and left unchanged gives its CPU copy up to the renderer
// and takes it back exactly when asked; painted and changing textures keep theirs.
#include <memory>
#include <vector>

#include "engine/DrawList2D.h"
#include "tests/sdl/GlTestSupport.h"

namespace {

class TextureReleaseTest : public rwtest::GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        tex = std::make_shared<rw::Texture2D>("Atlas", 64, 64);
        auto& px = tex->MutablePixels();
        for (size_t i = 0; i < px.size(); ++i)
            px[i] = {static_cast<uint8_t>(i * 7), static_cast<uint8_t>(i / 64 * 3), static_cast<uint8_t>(i % 251), 255};
        tex->MarkDirty({0, 0, 64, 64});
        tex->Apply();
        tex->mipmaps = false;
        expected = tex->Pixels();
        producer = rw::Overlay2D::AddProducer(0, [this](rw::DrawList2D& dl) {
            dl.AddQuad({10, 20}, {74, 84}, {0, 0}, {1, 1}, {1, 1, 1, 1}, tex.get());
        });
    }
    void TearDown() override {
        rw::Overlay2D::RemoveProducer(producer);
        GlTest::TearDown();
    }
    // The quad's texels as drawn (1:1 at 10, 20).
    std::vector<rw::Color32> Drawn() {
        rw::FrameCapture shot = Render();
        std::vector<rw::Color32> out;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) out.push_back(shot.At(10 + x, 20 + y));
        return out;
    }
    std::shared_ptr<rw::Texture2D> tex;
    std::vector<rw::Color32> expected;
    int producer = 0;
};

TEST_F(TextureReleaseTest, AnUnchangedTextureGivesItsCopyUpAndTakesItBackExactly) {
    const std::vector<rw::Color32> first = Drawn();
    ASSERT_FALSE(tex->pixelsResident()) << "given up at its first upload: the GPU holds it";
    Step(200);
    EXPECT_EQ(Drawn(), first) << "still drawn the same";

    EXPECT_EQ(tex->GetPixel(3, 5), expected[5 * 64 + 3]);
    EXPECT_TRUE(tex->pixelsResident());
    EXPECT_EQ(tex->Pixels(), expected) << "taken back exactly";

    // Written after taking it back: the change shows, like on any texture.
    tex->SetPixel(1, 1, {255, 0, 0, 255});
    tex->Apply();
    EXPECT_EQ(Drawn()[1 * 64 + 1], (rw::Color32{255, 0, 0, 255}));
}

TEST_F(TextureReleaseTest, ACopyOrAnEvictionTakesTheCopyBackFirst) {
    Render();
    ASSERT_FALSE(tex->pixelsResident());
    rw::Texture2D copy(*tex);
    EXPECT_EQ(copy.Pixels(), expected);
    EXPECT_TRUE(copy.pixelsResident());
    EXPECT_TRUE(tex->pixelsResident());

    Step(260);
    ASSERT_FALSE(tex->pixelsResident());
    rw::Overlay2D::RemoveProducer(producer);  // not drawn any more: the GPU copy is evicted
    producer = rw::Overlay2D::AddProducer(0, [](rw::DrawList2D&) {});
    Step(400);
    EXPECT_TRUE(tex->pixelsResident()) << "taken back before its GPU copy went";
    EXPECT_EQ(tex->Pixels(), expected);
}

TEST_F(TextureReleaseTest, ATextureUpdatedByRegionsKeepsItsCopy) {
    Render();
    tex->SetPixel(2, 2, {0, 0, 255, 255});
    tex->Apply();
    Render();
    Step(400);
    EXPECT_TRUE(tex->pixelsResident());
}

} // namespace
