// The gun inventory: first run from the data asset, saved ownership and selection,
// records that are short, tampered with or damaged, and a missing asset.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "engine/Resources.h"
#include "game/economy/GunsInventoryData.h"

namespace {

// Runs the inventory singleton against a preference store owned by the fixture, with a log sink to
// show what each load reported. A typical test writes a record under this key, drops the instance,
// lets the next Instance() call load it, then compares ownership, selection and catalogue
// separately, since ownership comes from the store while prices come from the asset. The store,
// the singleton and the asset roots outlive a single call, so tests reset whichever of them they
// change before relying on the next load.
const std::string kKey = "InventoryData_PrefsKey";
const char* const kNames[] = {"Short Pressure Washer", "High Pressure Washer", "Deluxe Pressure Washer",
                              "Canon Pressure Washer", "Canon Lance Pressure Washer"};
// Expected asset prices, repeated here by hand. A price changed in the asset has to be changed
// here too, or ExpectCatalogue fails.
const int kGunPrices[] = {0, 1500, 3000, 5000, 8000};
// The row is the gun and the column its skin, so kSkinPrices[2][1] is 350, the second skin of gun
// 2.
const int kSkinPrices[5][3] = {{0, 250, 400}, {0, 300, 500}, {0, 350, 600}, {0, 400, 700}, {0, 500, 800}};

class InventoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The store is made current before the instance is reset, so the first Instance() call in
        // a test reads this store and not the one used before.
        rw::PreferenceStore::SetCurrent(&store);
        GunsInventoryData::ResetInstance();
    }
    void TearDown() override {
        // Teardown keeps the reverse order: the instance goes while its store is still current,
        // and then the global pointer is cleared, because the store is a member and dies with the
        // fixture.
        GunsInventoryData::ResetInstance();
        rw::PreferenceStore::SetCurrent(nullptr);
    }
    // Stands in for closing and reopening the game: the store stays but the instance goes, so
    // whatever comes back went through the stored text. The sink is cleared before the load, which
    // lets a test count the warnings of this one load.
    GunsInventoryData& Relaunch() {
        GunsInventoryData::ResetInstance();
        sink.Clear();
        return GunsInventoryData::Instance();
    }
    // Matches the whole text at the given level. Tests that know only a fragment of the message
    // use sink.Contains instead.
    bool Logged(rw::LogLevel level, const std::string& text) const {
        for (const auto& r : sink.Records())
            if (r.level == level && r.text == text) return true;
        return false;
    }
    // Only gun 0 and its skin 0 owned, gun 0 selected, every gun on skin 0.
    static void ExpectFirstRunOwnership(const GunsInventoryData& inv) {
        EXPECT_EQ(inv.GunIndex, 0);
        // ASSERT returns from the function it stands in, so a wrong size ends this helper before
        // the indexing below, but the calling test carries on.
        ASSERT_EQ(inv.GunInventory.size(), 5u);
        for (int i = 0; i < 5; ++i) {
            SCOPED_TRACE(i);
            const auto& gun = inv.GunInventory[i];
            EXPECT_EQ(gun.Purchased, i == 0);
            EXPECT_EQ(gun.SkinIndex, 0);
            ASSERT_EQ(gun.Skins.size(), 3u);
            // One skin out of fifteen is expected to be owned: with i and j both 0 the right side
            // is true, and for gun 0, skin 1 or gun 1, skin 0 it is false.
            for (int j = 0; j < 3; ++j) EXPECT_EQ(gun.Skins[j].Purchased, i == 0 && j == 0) << "skin " << j;
        }
    }
    // Names from the code, types in order, prices from the asset (or all 0).
    static void ExpectCatalogue(const GunsInventoryData& inv, bool assetPrices) {
        ASSERT_EQ(inv.GunInventory.size(), 5u);
        for (int i = 0; i < 5; ++i) {
            SCOPED_TRACE(i);
            const auto& gun = inv.GunInventory[i];
            EXPECT_EQ(gun.Name, kNames[i]);
            EXPECT_EQ(static_cast<int>(gun.GunType), i);
            EXPECT_EQ(gun.Price, assetPrices ? kGunPrices[i] : 0);
            for (int j = 0; j < 3; ++j) EXPECT_EQ(gun.Skins[j].Price, assetPrices ? kSkinPrices[i][j] : 0);
        }
    }

    rw::PreferenceStore store;
    rw::MemoryLogSink sink;
};

} // namespace

TEST_F(InventoryTest, FirstRunReadsTheAssetAndStoresNothing) {
    GunsInventoryData& inv = GunsInventoryData::Instance();
    ExpectFirstRunOwnership(inv);
    ExpectCatalogue(inv, true);
    EXPECT_EQ(inv.SelectedGun, nullptr);
    EXPECT_EQ(inv.PreviewGun, nullptr);
    EXPECT_EQ(inv.ShaderVariant, nullptr);
    // Loading defaults must leave the store untouched. A record appears under the key once Save
    // has been called.
    EXPECT_FALSE(store.HasKey(kKey));
    EXPECT_TRUE(Logged(rw::LogLevel::Info, "Loaded InventoryData: \n\n"));
    EXPECT_EQ(sink.Count(rw::LogLevel::Warning), 0u);
    EXPECT_EQ(&GunsInventoryData::Instance(), &inv);

    for (int i = 0; i < 5; ++i) EXPECT_EQ(inv.GetGun(static_cast<InventoryType>(i)), &inv.GunInventory[i]);
    // 5 is one past the last gun type. The lookup has to answer null for it instead of reaching
    // past the end of the list.
    EXPECT_EQ(inv.GetGun(static_cast<InventoryType>(5)), nullptr);
}

TEST_F(InventoryTest, SaveThenLoadBringsBackOwnershipAndSelection) {
    GunsInventoryData& inv = GunsInventoryData::Instance();
    inv.GunIndex = 2;
    inv.GunInventory[2].Purchased = true;
    inv.GunInventory[2].SkinIndex = 2;
    inv.GunInventory[2].Skins[0].Purchased = true;
    inv.GunInventory[2].Skins[2].Purchased = true;
    // A skin owned on a gun that is not owned. The two flags are stored independently, and the
    // load must not tidy this away.
    inv.GunInventory[4].Skins[1].Purchased = true;
    // Gun 0 points at skin 1, which it does not own. An index inside the list survives the load
    // even then; the repair is for indexes outside it.
    inv.GunInventory[0].SkinIndex = 1;
    inv.GunInventory[0].Skins[0].Purchased = false;
    inv.Save();

    const std::string text = store.GetString(kKey);
    EXPECT_EQ(text, inv.ToJson().dump());
    EXPECT_TRUE(Logged(rw::LogLevel::Info, "Saved InventoryData: \n\n" + text));
    EXPECT_TRUE(Logged(rw::LogLevel::Info, "Loaded InventoryData: \n\n" + text));  // read back at once
    // rfind with position 0 can match only at the start, so a result of 0 means the text begins
    // with this prefix. It pins the key order and layout of the saved record, which a reordering
    // in ToJson would break.
    EXPECT_EQ(text.rfind(R"({"GunIndex":2,"GunInventory":[{"SkinIndex":1,"GunType":0,"Price":0,"Purchased":true,)"
                         R"("Skins":[{"Price":0,"Purchased":false},{"Price":250,"Purchased":false},)"
                         R"({"Price":400,"Purchased":false}]},{"SkinIndex":0,"GunType":1,"Price":1500,)", 0),
              0u);
    // Names come from the code, so they have no place in the record.
    EXPECT_EQ(text.find("Name"), std::string::npos);

    const GunsInventoryData& back = Relaunch();
    EXPECT_EQ(back.GunIndex, 2);
    EXPECT_TRUE(back.GunInventory[0].Purchased);
    EXPECT_EQ(back.GunInventory[0].SkinIndex, 1);
    EXPECT_FALSE(back.GunInventory[0].Skins[0].Purchased);
    EXPECT_TRUE(back.GunInventory[2].Purchased);
    EXPECT_EQ(back.GunInventory[2].SkinIndex, 2);
    EXPECT_TRUE(back.GunInventory[2].Skins[0].Purchased);
    EXPECT_FALSE(back.GunInventory[2].Skins[1].Purchased);
    EXPECT_TRUE(back.GunInventory[2].Skins[2].Purchased);
    EXPECT_FALSE(back.GunInventory[4].Purchased);
    EXPECT_TRUE(back.GunInventory[4].Skins[1].Purchased);
    EXPECT_FALSE(back.GunInventory[1].Purchased);
    ExpectCatalogue(back, true);
}

TEST_F(InventoryTest, StoreDecidesOwnershipButNeverNamesTypesOrPrices) {
    // A record that owns gun 4 and also tries to rename, retype and reprice.
    nlohmann::ordered_json j = GunsInventoryData().ToJson();
    j["GunIndex"] = 4;
    for (auto& gun : j["GunInventory"]) {
        gun["Price"] = 1;
        // Type 0 on each gun makes a wrong load visible: if the stored type were taken, gun 4
        // would report 0 where ExpectCatalogue wants 4.
        gun["GunType"] = 0;
        gun["Name"] = "Free Gun";
        for (auto& skin : gun["Skins"]) skin["Price"] = 1;
    }
    j["GunInventory"][4]["Purchased"] = true;
    j["GunInventory"][4]["SkinIndex"] = 1;
    // The forged prices and the genuine ownership sit in the same entries, so the load has to pick
    // field by field and cannot accept or refuse an entry as a whole.
    j["GunInventory"][4]["Skins"][0]["Purchased"] = true;
    store.SetString(kKey, j.dump());

    const GunsInventoryData& inv = GunsInventoryData::Instance();
    EXPECT_EQ(inv.GunIndex, 4);
    EXPECT_TRUE(inv.GunInventory[4].Purchased);
    EXPECT_EQ(inv.GunInventory[4].SkinIndex, 1);
    EXPECT_TRUE(inv.GunInventory[4].Skins[0].Purchased);
    ExpectCatalogue(inv, true);
}

TEST_F(InventoryTest, ShortStoredRecordCopiesWhatItHas) {
    GunsInventoryData& inv = GunsInventoryData::Instance();
    inv.GunInventory[3].Purchased = true;  // unsaved, so only the kept instance has it: lost on Load
    inv.GunInventory[1].Skins[2].Purchased = true;
    // Two guns of five, with one skin each of three. Load starts from the defaults and lays the
    // stored fields over them, so whatever the record leaves out ends up at its default and not at
    // its earlier value in memory.
    store.SetString(kKey, R"({"GunIndex":1,"GunInventory":[)"
                          R"({"SkinIndex":0,"GunType":0,"Price":0,"Purchased":false,"Skins":[{"Price":0,"Purchased":false}]},)"
                          R"({"SkinIndex":2,"GunType":1,"Price":0,"Purchased":true,"Skins":[{"Price":0,"Purchased":true}]}]})");
    inv.Load();

    EXPECT_EQ(inv.GunIndex, 1);
    // A stored false wins over the default, which is true for gun 0 and its first skin.
    EXPECT_FALSE(inv.GunInventory[0].Purchased);
    EXPECT_FALSE(inv.GunInventory[0].Skins[0].Purchased);
    EXPECT_TRUE(inv.GunInventory[1].Purchased);
    // The index is judged against the three skins of the inventory, not the single skin in the
    // record, so 2 is in range and stays.
    EXPECT_EQ(inv.GunInventory[1].SkinIndex, 2);
    EXPECT_TRUE(inv.GunInventory[1].Skins[0].Purchased);
    EXPECT_FALSE(inv.GunInventory[1].Skins[2].Purchased);  // beyond the stored skins: the defaults
    EXPECT_FALSE(inv.GunInventory[3].Purchased);           // beyond the stored guns: the defaults
    EXPECT_FALSE(inv.GunInventory[4].Purchased);
    ASSERT_EQ(inv.GunInventory.size(), 5u);
    for (const auto& gun : inv.GunInventory) EXPECT_EQ(gun.Skins.size(), 3u);
    ExpectCatalogue(inv, true);

    // A longer record does not grow the inventory either.
    nlohmann::ordered_json j = inv.ToJson();
    // The record now has six guns, and its first gun four skins. The surplus entries are ignored,
    // so code that indexes five guns and three skins keeps working.
    j["GunInventory"].push_back(j["GunInventory"][0]);
    j["GunInventory"][0]["Skins"].push_back(j["GunInventory"][0]["Skins"][0]);
    store.SetString(kKey, j.dump());
    inv.Load();
    EXPECT_EQ(inv.GunInventory.size(), 5u);
    EXPECT_EQ(inv.GunInventory[0].Skins.size(), 3u);
}

TEST_F(InventoryTest, EmptyOrForeignTextLoadsTheFirstRunOwnership) {
    GunsInventoryData& inv = GunsInventoryData::Instance();
    // Apart from the first, these texts are valid JSON but not an object, so there are no fields
    // to read and the defaults must stand.
    for (const char* text : {"", "[1]", "null", "42", R"("text")"}) {
        SCOPED_TRACE(text);
        // Whatever memory holds (a level lending guns, say) is not what is stored.
        inv.GunIndex = 3;
        // Memory is changed again on each turn. Otherwise the defaults left by the previous turn
        // could make a Load that does nothing look correct.
        inv.GunInventory[0].Purchased = false;
        inv.GunInventory[3].Purchased = true;
        inv.GunInventory[3].SkinIndex = 2;
        inv.GunInventory[3].Skins[2].Purchased = true;
        store.SetString(kKey, text);
        inv.Load();
        ExpectFirstRunOwnership(inv);
        ExpectCatalogue(inv, true);
    }
}

TEST_F(InventoryTest, DamagedOrWrongTypedRecords) {
    struct Case {
        std::string text;
        std::string warning;  // a fragment of the one warning; empty when the record is sound
        // From here on the fields are the values expected after the load. Guns 0 and 1 are enough,
        // because gun 0 is owned by default and gun 1 is not, so both directions of a wrong
        // fallback show.
        int gunIndex;
        bool gun0Owned, gun1Owned;
        int gun1SkinIndex;
        bool gun1Skin0Owned, gun1Skin1Owned;
    };
    // Deep enough to exhaust the stack of a reader that recurses per level. A later row uses just
    // 32 arrays inside the root object, 33 levels in total, and is refused as well, so the limit
    // is far below this.
    const std::string deep = std::string(40000, '[') + std::string(40000, ']');
    // Text that cannot be read as a record gives the defaults throughout, while a wrong type costs
    // just its own field. With GunIndex "3" and gun 0 Purchased "no", the index falls back to 0
    // and gun 0 to owned, yet gun 1 keeps its stored true. Whole numbers written as 1.0 or 2.0 are
    // accepted without a warning; 1e20 does not fit an int and is dropped. A number is not taken
    // for a flag, nor a flag for a number.
    const Case cases[] = {
        {"not json", "not a record", 0, true, false, 0, false, false},
        {R"({"GunIndex":3)", "not a record", 0, true, false, 0, false, false},
        {"[1,2]", "not a record", 0, true, false, 0, false, false},
        {R"({"GunIndex":1,"GunInventory":[{},{"Purchased":true}],"x":)" + deep + "}", "nested too deeply", 0, true, false, 0,
         false, false},
        {R"({"GunIndex":1,"GunInventory":[{},{"Purchased":true}],"x":)" + std::string(32, '[') + std::string(32, ']') +
             "}",
         "nested too deeply", 0, true, false, 0, false, false},
        {R"({"GunIndex":"3","GunInventory":[{"Purchased":"no"},{"Purchased":true}]})",
         "GunIndex, GunInventory[0].Purchased", 0, true, true, 0, false, false},
        {R"({"GunIndex":1.0,"GunInventory":[{"Purchased":false},{"Purchased":true,"SkinIndex":2.0}]})", "", 1, false,
         true, 2, false, false},
        {R"({"GunIndex":1e20})", "GunIndex", 0, true, false, 0, false, false},
        {R"({"GunIndex":0,"GunInventory":[{"Purchased":false},7,{"Purchased":true}]})", "GunInventory[1]", 0, false,
         false, 0, false, false},
        {R"({"GunIndex":1,"GunInventory":{"Purchased":false}})", "GunInventory", 1, true, false, 0, false, false},
        {R"({"GunInventory":[{},{"SkinIndex":1,"Skins":[{"Purchased":true},"x",{"Purchased":true}]}]})",
         "GunInventory[1].Skins[1]", 0, true, false, 1, true, false},
        {R"({"GunInventory":[{},{"SkinIndex":true,"Skins":[{"Purchased":1},{"Purchased":true}]}]})",
         "GunInventory[1].SkinIndex, GunInventory[1].Skins[0].Purchased", 0, true, false, 0, false, true},
    };
    for (const auto& c : cases) {
        // Cut to 80 characters because one row holds 80000 brackets.
        SCOPED_TRACE(c.text.substr(0, 80));
        // Also removes the copy kept aside for the previous row. If it stayed, this row's text
        // would go under a numbered key and the check for the plain one would fail.
        store.DeleteAll();
        store.SetString(kKey, c.text);
        const GunsInventoryData& inv = Relaunch();
        EXPECT_EQ(sink.Count(rw::LogLevel::Error), 0u);
        EXPECT_TRUE(Logged(rw::LogLevel::Info, "Loaded InventoryData: \n\n" + c.text));
        EXPECT_EQ(inv.GunIndex, c.gunIndex);
        EXPECT_EQ(inv.GunInventory[0].Purchased, c.gun0Owned);
        EXPECT_EQ(inv.GunInventory[1].Purchased, c.gun1Owned);
        EXPECT_EQ(inv.GunInventory[1].SkinIndex, c.gun1SkinIndex);
        EXPECT_EQ(inv.GunInventory[1].Skins[0].Purchased, c.gun1Skin0Owned);
        EXPECT_EQ(inv.GunInventory[1].Skins[1].Purchased, c.gun1Skin1Owned);
        ExpectCatalogue(inv, true);
        // Compared inside EXPECT_TRUE so that a failure does not print the very long rows in full.
        EXPECT_TRUE(store.GetString(kKey) == c.text);  // loading never rewrites
        if (c.warning.empty()) {
            EXPECT_EQ(sink.Count(rw::LogLevel::Warning), 0u);
            EXPECT_FALSE(store.HasKey(kKey + "_Damaged"));
        } else {
            // One load gives one warning however many fields are wrong; the bad fields are listed
            // together in it, separated by commas.
            EXPECT_EQ(sink.Count(rw::LogLevel::Warning), 1u);
            EXPECT_TRUE(sink.Contains(rw::LogLevel::Warning, c.warning));
            EXPECT_TRUE(sink.Contains(rw::LogLevel::Warning, "\"" + kKey + "_Damaged\""));
            EXPECT_TRUE(store.GetString(kKey + "_Damaged") == c.text);
        }
    }
}

TEST_F(InventoryTest, UnreadableRecordIsKeptAsideBeforeThePurchaseThatReplacesIt) {
    // A record owning every gun, cut short by a crash mid-write.
    nlohmann::ordered_json all = GunsInventoryData().ToJson();
    for (auto& gun : all["GunInventory"]) gun["Purchased"] = true;
    std::string text = all.dump();
    // Losing three characters leaves the root object unclosed, so the text fails to parse as a
    // whole and none of the owned guns can be recovered from it.
    text.resize(text.size() - 3);
    store.SetString(kKey, text);

    GunsInventoryData& inv = Relaunch();
    ExpectFirstRunOwnership(inv);
    inv.GunInventory[1].Purchased = true;  // the next purchase saves over the damaged text
    inv.GunInventory[1].Skins[0].Purchased = true;
    // The copy was already made during Relaunch. Making it here would be too late, since this call
    // replaces the only other place the damaged text exists.
    inv.Save();
    EXPECT_NE(store.GetString(kKey), text);
    EXPECT_EQ(store.GetString(kKey + "_Damaged"), text);

    // A second damaged text does not replace the first copy.
    store.SetString(kKey, "{");
    // The plain key is taken by the first copy, so this one goes to the key ending in _2 and the
    // more valuable early record survives.
    Relaunch();
    EXPECT_EQ(store.GetString(kKey + "_Damaged"), text);
    EXPECT_EQ(store.GetString(kKey + "_Damaged_2"), "{");
}

TEST_F(InventoryTest, SelectionOutsideTheInventoryFallsBackToWhatIsOwned) {
    struct Case {
        int gunIndex;
        bool owned[5];
        int skinIndex2;       // stored SkinIndex of gun 2
        bool skins2Owned[3];  // gun 2's skins
        int wantGunIndex, wantSkinIndex2;
        const char* warning;
    };
    // The fallback is the lowest owned index, or 0 when nothing is owned. In the first row 7 is
    // out of range and guns 2 and 3 are owned, which gives 2. In the fourth, skin index 3 is one
    // past the end and skins 1 and 2 are owned, which gives 1. The last row breaks both indexes
    // and still expects a single warning.
    const Case cases[] = {
        {7, {false, false, true, true, false}, 0, {true, false, false}, 2, 0, "GunIndex 7"},
        {-1, {true, false, true, false, false}, 1, {true, true, false}, 0, 1, "GunIndex -1"},
        {5, {false, false, false, false, false}, 0, {false, false, false}, 0, 0, "GunIndex 5"},
        {2, {true, false, true, false, false}, 3, {false, true, true}, 2, 1, "GunInventory[2].SkinIndex 3"},
        {2, {true, false, true, false, false}, -2, {false, false, false}, 2, 0, "GunInventory[2].SkinIndex -2"},
        {9, {false, false, true, false, false}, 40, {false, false, true}, 2, 2, "GunIndex 9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.gunIndex << " / " << c.skinIndex2);
        nlohmann::ordered_json j = GunsInventoryData().ToJson();
        j["GunIndex"] = c.gunIndex;
        for (int i = 0; i < 5; ++i) j["GunInventory"][i]["Purchased"] = c.owned[i];
        j["GunInventory"][2]["SkinIndex"] = c.skinIndex2;
        for (int k = 0; k < 3; ++k) j["GunInventory"][2]["Skins"][k]["Purchased"] = c.skins2Owned[k];
        // A witness that should not move: skin 1 of gun 4 is in range though not owned, so
        // repairing gun 2 must leave it alone.
        j["GunInventory"][4]["SkinIndex"] = 1;
        store.DeleteAll();
        store.SetString(kKey, j.dump());

        const GunsInventoryData& inv = Relaunch();
        EXPECT_EQ(inv.GunIndex, c.wantGunIndex);
        EXPECT_EQ(inv.GunInventory[2].SkinIndex, c.wantSkinIndex2);
        // The rest of the record stands.
        for (int i = 0; i < 5; ++i) EXPECT_EQ(inv.GunInventory[i].Purchased, c.owned[i]) << "gun " << i;
        for (int k = 0; k < 3; ++k) EXPECT_EQ(inv.GunInventory[2].Skins[k].Purchased, c.skins2Owned[k]);
        EXPECT_EQ(inv.GunInventory[4].SkinIndex, 1);
        EXPECT_EQ(sink.Count(rw::LogLevel::Warning), 1u);
        EXPECT_TRUE(sink.Contains(rw::LogLevel::Warning, c.warning));
        // A repaired selection counts as damage too, so the text as it was stored is kept even
        // though it parsed without trouble.
        EXPECT_EQ(store.GetString(kKey + "_Damaged"), j.dump());
    }

    // Saved once, the repaired selection reads back without a word.
    GunsInventoryData::Instance().Save();
    Relaunch();
    // The last row ended on gun 2 after repair. Since that value was saved, this load finds
    // nothing to correct and has no reason to warn.
    EXPECT_EQ(GunsInventoryData::Instance().GunIndex, 2);
    EXPECT_EQ(sink.Count(rw::LogLevel::Warning), 0u);
}

TEST_F(InventoryTest, MissingAssetLogsAndUsesTheBuiltInDefaults) {
    // The roots and the cache belong to the whole process, so the old roots are kept here and put
    // back at the end; later tests need the real asset.
    const auto savedRoots = rw::Resources::AssetRoots();
    // The process id keeps test processes running side by side out of each other's directory.
    const auto empty = std::filesystem::temp_directory_path() / ("rw_no_assets_" + std::to_string(::getpid()));
    std::filesystem::create_directories(empty);
    rw::Resources::SetAssetRoots({empty});
    // Without this, an asset loaded by an earlier test could still be answered from the cache and
    // the empty root would go unnoticed.
    rw::Resources::ClearCache();

    const GunsInventoryData& inv = Relaunch();
    EXPECT_TRUE(Logged(rw::LogLevel::Error, "No GameData Found in Resources Folder!"));
    ExpectFirstRunOwnership(inv);
    ExpectCatalogue(inv, false);

    // An asset that is JSON but not an inventory record is no better.
    rw::Resources::Register(GunsInventoryData::AssetPath,
                            std::make_shared<rw::JsonAsset>(GunsInventoryData::AssetPath, "[]", nlohmann::ordered_json::array()));
    const GunsInventoryData& again = Relaunch();
    EXPECT_TRUE(Logged(rw::LogLevel::Error, "No GameData Found in Resources Folder!"));
    ExpectCatalogue(again, false);
    // The registered asset has to go before the next part, which must not be answered by this one.
    rw::Resources::Unregister(GunsInventoryData::AssetPath);

    // Nor is one nested past the reader's limit, however valid the rest of it is.
    nlohmann::ordered_json deep = GunsInventoryData().ToJson();
    // A marker price. If any part of the refused asset were used, gun 1 would cost 99 where the
    // catalogue check expects 0.
    deep["GunInventory"][1]["Price"] = 99;
    nlohmann::ordered_json* tip = &deep["Extra"];
    // Each turn makes the current tip an array, adds one element and moves the tip to it, so the
    // nesting is built in a loop and not by recursion. The asset is registered as a parsed value,
    // which means the depth has to be checked on the value and not just on text.
    for (int i = 0; i < 40000; ++i) tip = &(*tip = nlohmann::ordered_json::array()).emplace_back();
    rw::Resources::Register(GunsInventoryData::AssetPath,
                            std::make_shared<rw::JsonAsset>(GunsInventoryData::AssetPath, "", std::move(deep)));
    const GunsInventoryData& refused = Relaunch();
    EXPECT_EQ(sink.Count(rw::LogLevel::Warning), 1u);
    EXPECT_TRUE(sink.Contains(rw::LogLevel::Error, "No GameData Found in Resources Folder!"));
    ExpectFirstRunOwnership(refused);
    ExpectCatalogue(refused, false);
    rw::Resources::Unregister(GunsInventoryData::AssetPath);

    // The same from a file on disk.
    const auto file = empty / (std::string(GunsInventoryData::AssetPath) + ".json");
    std::filesystem::create_directories(file.parent_path());
    {
        nlohmann::ordered_json cheap = GunsInventoryData().ToJson();
        cheap["GunInventory"][1]["Price"] = 99;
        std::string text = cheap.dump();
        // The closing brace is taken off so that another member can be spliced in, then added back
        // after it. The file stays valid JSON with nothing wrong but its depth.
        text.pop_back();
        text += R"(,"Extra":)" + std::string(40000, '[') + std::string(40000, ']') + "}";
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the loader opens the file.
        std::ofstream(file, std::ios::binary) << text;
    }
    // The failed lookups above may have left something in the cache; clearing it makes the loader
    // look at the disk again.
    rw::Resources::ClearCache();
    const GunsInventoryData& fromFile = Relaunch();
    // The resource loader refuses the file itself; the inventory then says it has no asset.
    EXPECT_EQ(sink.Count(rw::LogLevel::Warning), 2u);
    EXPECT_TRUE(sink.Contains(rw::LogLevel::Warning, "is nested too deeply"));
    EXPECT_TRUE(sink.Contains(rw::LogLevel::Error, "No GameData Found in Resources Folder!"));
    ExpectCatalogue(fromFile, false);

    rw::Resources::SetAssetRoots(savedRoots);
    rw::Resources::ClearCache();
    std::filesystem::remove_all(empty);
}

TEST_F(InventoryTest, SkinTexturesAreAttachedNotStored) {
    GunsInventoryData& inv = GunsInventoryData::Instance();
    auto tex = std::make_shared<rw::Texture2D>("Gun_1/1", 4, 4);
    inv.GunInventory[0].Skins[0].SetSkin(tex);
    EXPECT_EQ(inv.GunInventory[0].Skins[0].GetSkin(), tex);
    // Save reads its own text back at once, and that text has no texture in it, so the reload must
    // update the existing skins without dropping what is attached to them.
    inv.Save();
    EXPECT_EQ(inv.GunInventory[0].Skins[0].GetSkin(), tex);  // Save's reload keeps it
    EXPECT_EQ(store.GetString(kKey).find("Tex"), std::string::npos);
}
