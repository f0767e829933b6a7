// The gun inventory: first run from the data asset, saved ownership and selection,
// records that are short, tampered with or damaged, and a missing asset.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "engine/Resources.h"
#include "game/economy/GunsInventoryData.h"

namespace {

const std::string kKey = "InventoryData_PrefsKey";
const char* const kNames[] = {"Short Pressure Washer", "High Pressure Washer", "Deluxe Pressure Washer",
                              "Canon Pressure Washer", "Canon Lance Pressure Washer"};
const int kGunPrices[] = {0, 1500, 3000, 5000, 8000};
const int kSkinPrices[5][3] = {{0, 250, 400}, {0, 300, 500}, {0, 350, 600}, {0, 400, 700}, {0, 500, 800}};

class InventoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        rw::PreferenceStore::SetCurrent(&store);
        GunsInventoryData::ResetInstance();
    }
    void TearDown() override {
        GunsInventoryData::ResetInstance();
        rw::PreferenceStore::SetCurrent(nullptr);
    }
    GunsInventoryData& Relaunch() {
        GunsInventoryData::ResetInstance();
        sink.Clear();
        return GunsInventoryData::Instance();
    }
    bool Logged(rw::LogLevel level, const std::string& text) const {
        for (const auto& r : sink.Records())
            if (r.level == level && r.text == text) return true;
        return false;
    }
    // Only gun 0 and its skin 0 owned, gun 0 selected, every gun on skin 0.
    static void ExpectFirstRunOwnership(const GunsInventoryData& inv) {
        EXPECT_EQ(inv.GunIndex, 0);
        ASSERT_EQ(inv.GunInventory.size(), 5u);
        for (int i = 0; i < 5; ++i) {
            SCOPED_TRACE(i);
            const auto& gun = inv.GunInventory[i];
            EXPECT_EQ(gun.Purchased, i == 0);
            EXPECT_EQ(gun.SkinIndex, 0);
            ASSERT_EQ(gun.Skins.size(), 3u);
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
    EXPECT_FALSE(store.HasKey(kKey));
    EXPECT_TRUE(Logged(rw::LogLevel::Info, "Loaded InventoryData: \n\n"));
    EXPECT_EQ(sink.Count(rw::LogLevel::Warning), 0u);
    EXPECT_EQ(&GunsInventoryData::Instance(), &inv);

    for (int i = 0; i < 5; ++i) EXPECT_EQ(inv.GetGun(static_cast<InventoryType>(i)), &inv.GunInventory[i]);
    EXPECT_EQ(inv.GetGun(static_cast<InventoryType>(5)), nullptr);
}

TEST_F(InventoryTest, SaveThenLoadBringsBackOwnershipAndSelection) {
    GunsInventoryData& inv = GunsInventoryData::Instance();
    inv.GunIndex = 2;
    inv.GunInventory[2].Purchased = true;
    inv.GunInventory[2].SkinIndex = 2;
    inv.GunInventory[2].Skins[0].Purchased = true;
    inv.GunInventory[2].Skins[2].Purchased = true;
    inv.GunInventory[4].Skins[1].Purchased = true;
    inv.GunInventory[0].SkinIndex = 1;
    inv.GunInventory[0].Skins[0].Purchased = false;
    inv.Save();

    const std::string text = store.GetString(kKey);
    EXPECT_EQ(text, inv.ToJson().dump());
    EXPECT_TRUE(Logged(rw::LogLevel::Info, "Saved InventoryData: \n\n" + text));
    EXPECT_TRUE(Logged(rw::LogLevel::Info, "Loaded InventoryData: \n\n" + text));  // read back at once
    EXPECT_EQ(text.rfind(R"({"GunIndex":2,"GunInventory":[{"SkinIndex":1,"GunType":0,"Price":0,"Purchased":true,)"
                         R"("Skins":[{"Price":0,"Purchased":false},{"Price":250,"Purchased":false},)"
                         R"({"Price":400,"Purchased":false}]},{"SkinIndex":0,"GunType":1,"Price":1500,)", 0),
              0u);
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
        gun["GunType"] = 0;
        gun["Name"] = "Free Gun";
        for (auto& skin : gun["Skins"]) skin["Price"] = 1;
    }
    j["GunInventory"][4]["Purchased"] = true;
    j["GunInventory"][4]["SkinIndex"] = 1;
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
    inv.GunInventory[3].Purchased = true;      // unsaved, so only the kept instance has it
    inv.GunInventory[1].Skins[2].Purchased = true;
    store.SetString(kKey, R"({"GunIndex":1,"GunInventory":[)"
                          R"({"SkinIndex":0,"GunType":0,"Price":0,"Purchased":false,"Skins":[{"Price":0,"Purchased":false}]},)"
                          R"({"SkinIndex":2,"GunType":1,"Price":0,"Purchased":true,"Skins":[{"Price":0,"Purchased":true}]}]})");
    inv.Load();

    EXPECT_EQ(inv.GunIndex, 1);
    EXPECT_FALSE(inv.GunInventory[0].Purchased);
    EXPECT_FALSE(inv.GunInventory[0].Skins[0].Purchased);
    EXPECT_TRUE(inv.GunInventory[1].Purchased);
    EXPECT_EQ(inv.GunInventory[1].SkinIndex, 2);
    EXPECT_TRUE(inv.GunInventory[1].Skins[0].Purchased);
    EXPECT_TRUE(inv.GunInventory[1].Skins[2].Purchased);  // beyond the stored skins: kept
    EXPECT_TRUE(inv.GunInventory[3].Purchased);           // beyond the stored guns: kept
    EXPECT_FALSE(inv.GunInventory[4].Purchased);
    ASSERT_EQ(inv.GunInventory.size(), 5u);
    for (const auto& gun : inv.GunInventory) EXPECT_EQ(gun.Skins.size(), 3u);
    ExpectCatalogue(inv, true);

    // A longer record does not grow the inventory either.
    nlohmann::ordered_json j = inv.ToJson();
    j["GunInventory"].push_back(j["GunInventory"][0]);
    j["GunInventory"][0]["Skins"].push_back(j["GunInventory"][0]["Skins"][0]);
    store.SetString(kKey, j.dump());
    inv.Load();
    EXPECT_EQ(inv.GunInventory.size(), 5u);
    EXPECT_EQ(inv.GunInventory[0].Skins.size(), 3u);
}

TEST_F(InventoryTest, DamagedOrWrongTypedRecords) {
    struct Case {
        std::string text;
        bool warns;
        int gunIndex;
        bool gun0Owned, gun1Owned;
        int gun1SkinIndex;
        bool gun1Skin0Owned;
    };
    const Case cases[] = {
        {"not json", true, 0, true, false, 0, false},
        {R"({"GunIndex":3)", true, 0, true, false, 0, false},
        {"[1,2]", true, 0, true, false, 0, false},
        {R"({"GunIndex":"3","GunInventory":[{"Purchased":"no"},{"Purchased":true}]})", false, 0, true, true, 0, false},
        {R"({"GunIndex":2.0,"GunInventory":[{"Purchased":false},7]})", false, 0, true, false, 0, false},
        {R"({"GunIndex":1,"GunInventory":{"Purchased":false}})", false, 1, true, false, 0, false},
        {R"({"GunInventory":[{},{"SkinIndex":1,"Skins":[{"Purchased":true},"x"]}]})", false, 0, true, false, 1, false},
        {R"({"GunInventory":[{},{"SkinIndex":true,"Skins":[{"Purchased":1},{"Purchased":true}]}]})", false, 0, true,
         false, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        store.SetString(kKey, c.text);
        const GunsInventoryData& inv = Relaunch();
        EXPECT_EQ(sink.Count(rw::LogLevel::Warning) > 0, c.warns);
        EXPECT_EQ(sink.Count(rw::LogLevel::Error), 0u);
        EXPECT_TRUE(Logged(rw::LogLevel::Info, "Loaded InventoryData: \n\n" + c.text));
        EXPECT_EQ(inv.GunIndex, c.gunIndex);
        EXPECT_EQ(inv.GunInventory[0].Purchased, c.gun0Owned);
        EXPECT_EQ(inv.GunInventory[1].Purchased, c.gun1Owned);
        EXPECT_EQ(inv.GunInventory[1].SkinIndex, c.gun1SkinIndex);
        EXPECT_EQ(inv.GunInventory[1].Skins[0].Purchased, c.gun1Skin0Owned);
        ExpectCatalogue(inv, true);
    }
    // The last case's second skin was well-typed and is taken.
    EXPECT_TRUE(GunsInventoryData::Instance().GunInventory[1].Skins[1].Purchased);
}

TEST_F(InventoryTest, MissingAssetLogsAndUsesTheBuiltInDefaults) {
    const auto savedRoots = rw::Resources::AssetRoots();
    const auto empty = std::filesystem::temp_directory_path() / ("rw_no_assets_" + std::to_string(::getpid()));
    std::filesystem::create_directories(empty);
    rw::Resources::SetAssetRoots({empty});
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
    rw::Resources::Unregister(GunsInventoryData::AssetPath);

    rw::Resources::SetAssetRoots(savedRoots);
    rw::Resources::ClearCache();
    std::filesystem::remove_all(empty);
}

TEST_F(InventoryTest, SkinTexturesAreAttachedNotStored) {
    GunsInventoryData& inv = GunsInventoryData::Instance();
    auto tex = std::make_shared<rw::Texture2D>("Gun_1/1", 4, 4);
    inv.GunInventory[0].Skins[0].SetSkin(tex);
    EXPECT_EQ(inv.GunInventory[0].Skins[0].GetSkin(), tex);
    inv.Save();
    EXPECT_EQ(inv.GunInventory[0].Skins[0].GetSkin(), tex);  // Save's reload keeps it
    EXPECT_EQ(store.GetString(kKey).find("Tex"), std::string::npos);
}
