// A texture that gave its CPU copy up takes it back at the first access of any kind.
#include <gtest/gtest.h>

#include "engine/Texture2D.h"

namespace {

using rw::Color32;
using rw::Texture2D;

// Checks that a texture whose pixels were released fetches them back through its callback, once,
// whichever way it is accessed. Image is both the starting content and what the callback returns,
// and its red values equal the pixel index, so a misplaced pixel shows. A last test follows the
// life token through copying and assignment.
std::vector<Color32> Image() {
    std::vector<Color32> px(4 * 3);
    for (size_t i = 0; i < px.size(); ++i) px[i] = {static_cast<uint8_t>(i), 2, 3, 4};
    return px;
}

Texture2D Given() {
    Texture2D t("t", 4, 3);
    t.MutablePixels() = Image();
    return t;
}

TEST(TextureRelease, EveryWayInTakesThePixelsBackOnce) {
    struct Case {
        const char* name;
        std::function<void(Texture2D&)> access;
    };
    // GetPixel(3, 2) is index 2 * 4 + 3 = 11. The SetPixel case reads a neighbour, which is only
    // right if the old pixels came back before the write.
    const Case cases[] = {
        {"Pixels", [](Texture2D& t) { EXPECT_EQ(t.Pixels(), Image()); }},
        {"MutablePixels", [](Texture2D& t) { EXPECT_EQ(t.MutablePixels(), Image()); }},
        {"GetPixel", [](Texture2D& t) { EXPECT_EQ(t.GetPixel(3, 2), Image()[11]); }},
        {"SetPixel", [](Texture2D& t) {
             t.SetPixel(0, 0, {9, 9, 9, 9});
             EXPECT_EQ(t.GetPixel(1, 0), Image()[1]);
         }},
        {"copy", [](Texture2D& t) { EXPECT_EQ(Texture2D(t).Pixels(), Image()); }},
        {"move", [](Texture2D& t) { EXPECT_EQ(Texture2D(std::move(t)).Pixels(), Image()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Texture2D t = Given();
        int restores = 0;
        t.ReleasePixels([&] {
            ++restores;
            return Image();
        });
        EXPECT_FALSE(t.pixelsResident());
        c.access(t);
        EXPECT_EQ(restores, 1);
        // A second access must find the pixels resident and leave the counter at 1.
        t.Pixels();
        EXPECT_EQ(restores, 1) << "taken back once";
    }
}

TEST(TextureRelease, NewContentsByAssignmentEndTheOldLife) {
    Texture2D t = Given();
    const std::weak_ptr<const void> life = t.life();
    Texture2D copy(t);
    // Two tokens share an owner when neither orders before the other.
    EXPECT_FALSE(copy.life().owner_before(life) == false && life.owner_before(copy.life()) == false)
        << "a copy is another texture";
    t = Texture2D("other", 2, 2);
    EXPECT_TRUE(life.expired());
    EXPECT_EQ(t.Pixels().size(), 4u);
}

} // namespace
