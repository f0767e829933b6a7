// The typed reads every stored record goes through, the nesting check on parsed
// values, and keeping a damaged text aside.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/PlayerPrefs.h"
#include "game/core/StoredJson.h"

namespace {

using Json = nlohmann::ordered_json;

// The value sits at list[0].n rather than at the top, so a refusal has to report the whole path
// walked through Element and Int32, not just the member name.
TEST(StoredJsonTest, IntegersTakeIntegralFloatsAndRefuseTheRestByPath) {
    struct Case {
        const char* value;
        bool taken;
        int32_t want;
    };
    // 4294967296 is 2^32 and would become 0 if narrowed without a range check;
    // 18446744073709551615 would become -1. Both must be refused, not wrapped.
    const Case cases[] = {
        {"12", true, 12},     {"12.0", true, 12},      {"-0.0", true, 0},    {"1.2e1", true, 12},
        {"12.5", false, 0},   {"\"12\"", false, 0},    {"true", false, 0},   {"null", false, 0},
        {"[12]", false, 0},   {"{}", false, 0},        {"1e20", false, 0},   {"-1e20", false, 0},
        {"4294967296", false, 0}, {"18446744073709551615", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        const Json doc = Json::parse(std::string(R"({"list":[{"n":)") + c.value + "}]}");
        std::vector<std::string> refused;
        const StoredJsonReader in(doc, &refused);
        const auto v = in.Element("list", 0).Int32("n");
        EXPECT_EQ(v.has_value(), c.taken);
        if (c.taken) {
            EXPECT_EQ(*v, c.want);
            EXPECT_TRUE(refused.empty());
        } else {
            EXPECT_EQ(refused, std::vector<std::string>{"list[0].n"});
        }
    }

    // The caller's range counts like the type; absent members are never refused.
    const Json doc = Json::parse(R"({"mode":5,"low":-1.0})");
    std::vector<std::string> refused;
    // Refusals land in the vector in the order the reads are made. 5 is above the maximum of 4,
    // and -1.0 is integral but below 0, so both paths are listed; the two missing members add
    // nothing.
    const StoredJsonReader in(doc, &refused);
    EXPECT_FALSE(in.Int32("mode", 0, 4));
    EXPECT_FALSE(in.Int32("low", 0, 4));
    EXPECT_FALSE(in.Int32("missing"));
    EXPECT_FALSE(in.Bool("missing"));
    EXPECT_EQ(JoinMemberPaths(refused), "mode, low");
}

TEST(StoredJsonTest, NestingIsMeasuredWithoutRecursion) {
    EXPECT_TRUE(JsonNestingWithin(Json(3), 0));
    // An empty container already counts as one level, while a scalar counts as none.
    EXPECT_FALSE(JsonNestingWithin(Json::array(), 0));
    // The deepest path is object, array, object, empty array: four levels. A limit of 4 therefore
    // passes and 3 fails.
    EXPECT_TRUE(JsonNestingWithin(Json::parse(R"({"a":[1,{"b":[]}],"c":{}})"), 4));
    EXPECT_FALSE(JsonNestingWithin(Json::parse(R"({"a":[1,{"b":[]}],"c":{}})"), 3));

    // Far deeper than any stack would take by recursion.
    Json deep;
    Json* tip = &deep;
    // Each pass turns the current tip into an array holding one null and moves the tip to that
    // null. The result is exactly 200000 nested arrays, which is why that limit still passes
    // below.
    for (int i = 0; i < 200000; ++i) tip = &(*tip = Json::array()).emplace_back();
    EXPECT_FALSE(JsonNestingWithin(deep, 32));
    EXPECT_TRUE(JsonNestingWithin(deep, 200000));
}

TEST(StoredJsonTest, DamagedTextIsKeptEvenWhenItIsNotUtf8) {
    rw::PreferenceStore store;
    rw::PreferenceStore::SetCurrent(&store);
    // The store takes UTF-8 only: the copy keeps everything that is text.
    EXPECT_EQ(KeepDamagedText("K", "coins\xff\xfe 3000"), "K_Damaged");
    // Each of the two invalid bytes becomes its own U+FFFD, written EF BF BD in UTF-8; the text
    // around them is unchanged.
    EXPECT_EQ(store.GetString("K_Damaged"), "coins\xEF\xBF\xBD\xEF\xBF\xBD 3000");
    EXPECT_EQ(KeepDamagedText("K", "coins\xff\xfe 3000"), "K_Damaged");  // already kept
    // Different text gets a numbered key, so the first kept copy is not overwritten.
    EXPECT_EQ(KeepDamagedText("K", "other"), "K_Damaged_2");
    EXPECT_EQ(TextForLog("ok \xC3\xA9"), "ok \xC3\xA9");
    // C3 opens a two-byte sequence that never ends here, so it is replaced; followed by A9, as
    // above, it is a valid character.
    EXPECT_EQ(TextForLog("\xC3"), "\xEF\xBF\xBD");
    // The store is a local, so the current pointer is cleared before it goes out of scope.
    rw::PreferenceStore::SetCurrent(nullptr);
}

} // namespace
