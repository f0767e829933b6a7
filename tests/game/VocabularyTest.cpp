// The shared vocabulary: enum names and numbers both ways, GameConstants' lazy
// statics and preference switch, and the percentage conversions.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/DeviceInfo.h"
#include "engine/Layers.h"
#include "engine/PlayerPrefs.h"
#include "game/core/AllScenes.h"
#include "game/core/AnimState.h"
#include "game/core/ExtensionMethods.h"
#include "game/core/GameAction.h"
#include "game/core/GameConstants.h"
#include "game/core/GameModes.h"
#include "game/core/WashableStatus.h"
#include "game/economy/InventoryType.h"

namespace {

// One expected row: the enum value, its fixed number and its exact name.
template <class E>
struct NameCase {
    E value;
    int32_t number;
    const char* name;
};

// Every value converts to its name and back, numbers are fixed, and names outside
// the table are refused in both directions.
template <class E, class Parse>
void ExpectNameTable(const std::vector<NameCase<E>>& table, Parse parse) {
    // Numbers are compared and built through int32_t, so a change of the underlying type has to
    // fail at compile time.
    static_assert(std::is_same_v<std::underlying_type_t<E>, int32_t>);
    for (const auto& c : table) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(static_cast<int32_t>(c.value), c.number);
        EXPECT_STREQ(ToString(c.value), c.name);
        // The parser returns an optional, so this comparison also fails when a known name is
        // refused.
        EXPECT_EQ(parse(c.name), c.value);
    }
    // The table size is the first number past the end only while the rows run from 0 without gaps.
    // With five GameModes rows the probe is 5; a new named enumerator 5 would fail here until it
    // gets a row.
    EXPECT_STREQ(ToString(static_cast<E>(static_cast<int32_t>(table.size()))), "");
    EXPECT_STREQ(ToString(static_cast<E>(-1)), "");
    EXPECT_EQ(parse(""), std::nullopt);
    // Matching is exact: a trailing space is not trimmed away.
    EXPECT_EQ(parse(std::string(table[0].name) + " "), std::nullopt);
    std::string lower = table[0].name;
    // std::tolower is undefined for negative values other than EOF, hence the cast through
    // unsigned char. "Career" becomes "career", which must be refused because case counts.
    lower[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(lower[0])));
    EXPECT_EQ(parse(lower), std::nullopt);
}

} // namespace

// The numbers are written out so that reordering or inserting an enumerator fails here even if all
// names still convert. Add new values with the next free number, since the helper takes the table
// size as the first invalid one.
TEST(VocabularyTest, EnumNamesAndNumbersBothWays) {
    ExpectNameTable<GameModes>({{GameModes::Career, 0, "Career"},
                                {GameModes::Challenge, 1, "Challenge"},
                                {GameModes::Steam, 2, "Steam"},
                                {GameModes::Laser, 3, "Laser"},
                                {GameModes::Travel, 4, "Travel"}},
                               ParseGameModes);
    ExpectNameTable<AllScenes>({{AllScenes::Splash, 0, "Splash"},
                                {AllScenes::MainMenu, 1, "MainMenu"},
                                {AllScenes::GameCanvas, 2, "GameCanvas"},
                                {AllScenes::GamePlay_Career_1, 3, "GamePlay_Career_1"},
                                {AllScenes::GamePlay_Career_2, 4, "GamePlay_Career_2"},
                                {AllScenes::GamePlay_Career_3, 5, "GamePlay_Career_3"},
                                {AllScenes::GamePlay_Challenge_1, 6, "GamePlay_Challenge_1"},
                                {AllScenes::GamePlay_Challenge_2, 7, "GamePlay_Challenge_2"},
                                {AllScenes::GamePlay_Challenge_3, 8, "GamePlay_Challenge_3"}},
                               ParseAllScenes);
    ExpectNameTable<GameAction>({{GameAction::Start, 0, "Start"},
                                 {GameAction::Complete, 1, "Complete"},
                                 {GameAction::Fail, 2, "Fail"}},
                                ParseGameAction);
    ExpectNameTable<InventoryType>({{InventoryType::WideAngle_Gun1, 0, "WideAngle_Gun1"},
                                    {InventoryType::MediumAngle_Gun2, 1, "MediumAngle_Gun2"},
                                    {InventoryType::SmallAngle_Gun3, 2, "SmallAngle_Gun3"},
                                    {InventoryType::DirectBeam_Gun4, 3, "DirectBeam_Gun4"},
                                    {InventoryType::RotateBeam_Gun5, 4, "RotateBeam_Gun5"}},
                                   ParseInventoryType);
    ExpectNameTable<WashableStatus>({{WashableStatus::IsClean, 0, "IsClean"},
                                     {WashableStatus::RemainsDirty, 1, "RemainsDirty"},
                                     {WashableStatus::NeedsToBeWashed, 2, "NeedsToBeWashed"}},
                                    ParseWashableStatus);
    ExpectNameTable<AnimState>({{AnimState::Default, 0, "Default"},
                                {AnimState::Shake, 1, "Shake"},
                                {AnimState::Hold, 2, "Hold"}},
                               ParseAnimState);
}

// GameConstants keeps looked-up values between calls, and the device overrides and current store
// are reached through static functions. The fixture resets them on both sides of a test, so that
// neither an earlier test nor this one leaks its choices into the next.
class GameConstantsTest : public ::testing::Test {
protected:
    void SetUp() override {
        rw::PreferenceStore::SetCurrent(&store);
        Device().overrides.formatSupport.clear();
        GameConstants::ResetRuntimeState();
    }
    // The fixture's store is destroyed after TearDown, so the current pointer must be cleared
    // here, while the store still exists.
    void TearDown() override {
        Device().overrides.formatSupport.clear();
        GameConstants::ResetRuntimeState();
        rw::PreferenceStore::SetCurrent(nullptr);
    }
    static rw::DeviceInfo& Device() { return rw::DeviceInfo::Current(); }

    // GoogleTest builds a new fixture object for each test, so each one starts with its own store.
    rw::PreferenceStore store;
};

TEST_F(GameConstantsTest, RTFormatPrefersHalfThen4444ThenARGB32AndAsksOnce) {
    using F = rw::RenderTextureFormat;
    struct Case {
        bool half, argb4444;
        F expected;
    };
    // All four support combinations are covered. The row with both supported shows that ARGBHalf
    // wins over ARGB4444, and the last row shows ARGB32 as the fallback.
    const Case cases[] = {
        {true, true, F::ARGBHalf},
        {true, false, F::ARGBHalf},
        {false, true, F::ARGB4444},
        {false, false, F::ARGB32},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "half=" << c.half << " 4444=" << c.argb4444);
        // Without this reset the format chosen for the previous row would be returned again.
        GameConstants::ResetRuntimeState();
        Device().overrides.formatSupport = {{F::ARGBHalf, c.half}, {F::ARGB4444, c.argb4444}};
        EXPECT_EQ(GameConstants::RTFormat(), c.expected);
        // Taken after the first call, because that call is the one allowed to query the device.
        // The later calls must leave the count where it is.
        const uint64_t queries = Device().FormatQueryCount();
        // Even if the device changed its answer, the run keeps its first choice.
        Device().overrides.formatSupport = {{F::ARGBHalf, !c.half}, {F::ARGB4444, !c.argb4444}};
        // The flipped answers would give another format in each row if they were consulted: {true,
        // true} turns into {false, false}, which would select ARGB32 instead of ARGBHalf.
        EXPECT_EQ(GameConstants::RTFormat(), c.expected);
        EXPECT_EQ(GameConstants::RTFormat(), c.expected);
        EXPECT_EQ(Device().FormatQueryCount(), queries);
    }
}

TEST_F(GameConstantsTest, LayersAndKeywords) {
    EXPECT_EQ(GameConstants::Layer_Env(), rw::LayerMask::NameToLayer("Environment"));
    EXPECT_EQ(GameConstants::Layer_Washable(), rw::LayerMask::NameToLayer("Washable"));
    // The equality checks above would also hold if both lookups failed with -1, so the layers are
    // separately required to exist.
    EXPECT_NE(GameConstants::Layer_Env(), -1);
    EXPECT_NE(GameConstants::Layer_Washable(), -1);
    EXPECT_STREQ(GameConstants::ShaderKeyword_Emission, "EMISSION");
    EXPECT_STREQ(GameConstants::ShaderKeyword_Decal, "DECAL");
    EXPECT_STREQ(GameConstants::ShaderKeyword_DecalEmission, "DECAL_EMISSION");

    // Looked up once: renaming the layer afterwards changes nothing until a fresh
    // runtime, which then sees the missing name as -1.
    const int env = GameConstants::Layer_Env();
    rw::LayerMask::SetLayerName(env, "Renamed");
    EXPECT_EQ(GameConstants::Layer_Env(), env);
    GameConstants::ResetRuntimeState();
    EXPECT_EQ(GameConstants::Layer_Env(), -1);
    // Layer names are set through a static function and outlive this test, so the original name is
    // put back. The second reset then drops the remembered -1, and the lookup finds the old index
    // again.
    rw::LayerMask::SetLayerName(env, "Environment");
    GameConstants::ResetRuntimeState();
    EXPECT_EQ(GameConstants::Layer_Env(), env);
}

TEST_F(GameConstantsTest, ShowInGameAdDefaultsTrueAndPersists) {
    EXPECT_TRUE(GameConstants::ShowInGameAd());
    // Reading the default must not write it: the key appears once a value has been set.
    EXPECT_FALSE(store.HasKey("ShowInGameAd"));

    GameConstants::ShowInGameAd(false);
    EXPECT_FALSE(GameConstants::ShowInGameAd());
    // The fallback of -1 tells a stored 0 apart from a missing key.
    EXPECT_EQ(store.GetInt("ShowInGameAd", -1), 0);
    GameConstants::ResetRuntimeState();  // a later run reads the same store
    EXPECT_FALSE(GameConstants::ShowInGameAd());

    GameConstants::ShowInGameAd(true);
    EXPECT_EQ(store.GetInt("ShowInGameAd", -1), 1);
    EXPECT_TRUE(GameConstants::ShowInGameAd());

    // The stored number is compared with 1, not tested for being non-zero, so 7 reads as false.
    store.SetInt("ShowInGameAd", 7);
    EXPECT_FALSE(GameConstants::ShowInGameAd());
    store.SetString("ShowInGameAd", "1");  // not an integer: the default 1 applies
    EXPECT_TRUE(GameConstants::ShowInGameAd());
}

TEST(ExtensionMethodsTest, PercentageAndRatio) {
    // 0.35f has no exact binary form, so the results are compared within a few units in the last
    // place instead of bit for bit.
    EXPECT_FLOAT_EQ(ExtensionMethods::ToPercentage(0.35f), 35.0f);
    EXPECT_FLOAT_EQ(ExtensionMethods::ToRatio(35.0f), 0.35f);
    EXPECT_FLOAT_EQ(ExtensionMethods::ToPercentage(1.0f), 100.0f);
    EXPECT_FLOAT_EQ(ExtensionMethods::ToRatio(0.0f), 0.0f);
    // Going to a percentage and back must return the ratio: 0.8 becomes 80 and then 0.8 again.
    EXPECT_FLOAT_EQ(ExtensionMethods::ToRatio(ExtensionMethods::ToPercentage(0.8f)), 0.8f);
}
