// The required-gun shop in play: buying with coins equal to the price (the gun saved
// before the coins go), too few coins, a trial that locks the gun again a second later
// without saving, and selecting.
#include <string>

#include "engine/PlayerPrefs.h"
#include "game/gameplay/GameplayFixture.h"

using namespace gameplaytest;

namespace {

// Opens the required-gun panel over a settled Career level before a test body runs. The gun and
// its price of 900 are set before Play, so both are in place when the level starts. `gun` points
// into the shared GunsInventoryData, so tests read through it what the shop writes there.
class InGameShopTest : public GameplayTest {
protected:
    InventoryData* gun = nullptr;
    void SetUp() override {
        GameplayTest::SetUp();
        levelGun = InventoryType::SmallAngle_Gun3;
        gun = GunsInventoryData::Instance().GetGun(levelGun);
        gun->Price = 900;
        Play(GameModes::Career, 0, 0);
        Settle();
        canvas.ui->OpenBuyGunPanel();
    }
    // The "{}" default keeps parse from throwing when nothing is stored; get<bool> on the absent
    // flag then throws, so a missing save still fails the test.
    static nlohmann::json StoredInventory() {
        return nlohmann::json::parse(rw::PlayerPrefs::GetString("InventoryData_PrefsKey", "{}"));
    }
};

} // namespace

TEST_F(InGameShopTest, PanelShowsTheRequiredGunAndItsPrice) {
    EXPECT_EQ(canvas.shop->GunIndex, 2);
    EXPECT_EQ(canvas.shop->Price, 900);
    EXPECT_EQ(canvas.shop->GunPriceText->text, "900");
    EXPECT_EQ(canvas.shop->GunName->text, gun->Name);
    for (int i = 0; i < kInventoryTypeCount; ++i) EXPECT_EQ(canvas.shop->AllGuns[i]->activeSelf(), i == 2) << i;
}

TEST_F(InGameShopTest, CoinsEqualToThePriceBuyTheGunWhichIsSavedBeforeTheCoinsGo) {
    Data().TotalGameCoins = 900;
    // Drops what set-up logged, so the search below matches only saves made from BuyGun on.
    log.Clear();
    canvas.shop->BuyGun();
    EXPECT_EQ(Data().TotalGameCoins, 0);
    EXPECT_TRUE(gun->Purchased);
    EXPECT_TRUE(gun->Skins[0].Purchased);
    EXPECT_EQ(GunsInventoryData::Instance().GunIndex, 2);
    EXPECT_EQ(GunsInventoryData::Instance().SelectedGun, gun);
    EXPECT_TRUE(StoredInventory()["GunInventory"][2]["Purchased"].get<bool>());
    EXPECT_FALSE(canvas.ui->RequiredGunPanel->activeSelf());
    EXPECT_FALSE(canvas.ui->WarningButton->activeSelf());
    EXPECT_EQ(canvas.ui->TotalCoins->text, "0");
    // Order of the two saves: the inventory first, then the coins.
    size_t inventorySaved = SIZE_MAX, coinsSaved = SIZE_MAX;
    // Keeps the first match of each save, SIZE_MAX meaning not found; rfind(prefix, 0) == 0 is a
    // starts-with test.
    for (size_t i = 0; i < log.Records().size(); ++i) {
        const std::string& t = log.Records()[i].text;
        if (inventorySaved == SIZE_MAX && t.rfind("Saved InventoryData", 0) == 0) inventorySaved = i;
        if (coinsSaved == SIZE_MAX && t.rfind("GameData_PrefsKey ------ Saved", 0) == 0) coinsSaved = i;
    }
    // Both must be found before comparing: a coin save left at SIZE_MAX would pass the less-than
    // check.
    ASSERT_NE(inventorySaved, SIZE_MAX);
    ASSERT_NE(coinsSaved, SIZE_MAX);
    EXPECT_LT(inventorySaved, coinsSaved);
}

TEST_F(InGameShopTest, TooFewCoinsShowTheShopPanelForThreeSecondsAndChangeNothing) {
    Data().TotalGameCoins = 899;
    canvas.shop->BuyGun();
    EXPECT_TRUE(canvas.shop->ShopPanel->activeSelf());
    EXPECT_TRUE(canvas.ui->RequiredGunPanel->activeSelf());
    EXPECT_FALSE(gun->Purchased);
    EXPECT_EQ(Data().TotalGameCoins, 899);
    // At 60 frames a second, 170 frames are about 2.83 s and 185 about 3.08 s, so the two checks
    // bracket the three seconds.
    Step(170);
    EXPECT_TRUE(canvas.shop->ShopPanel->activeSelf());
    Step(15);
    EXPECT_FALSE(canvas.shop->ShopPanel->activeSelf());
    EXPECT_TRUE(canvas.ui->RequiredGunPanel->activeSelf());
}

TEST_F(InGameShopTest, TrialLendsTheGunAndLocksItAgainASecondLaterWithoutSaving) {
    // Starting from another gun makes both the switch to 2 and the return to 0 visible.
    GunsInventoryData::Instance().GunIndex = 0;
    const std::string stored = rw::PlayerPrefs::GetString("InventoryData_PrefsKey");
    canvas.shop->TryGun();
    EXPECT_TRUE(gun->Purchased);
    EXPECT_EQ(GunsInventoryData::Instance().GunIndex, 2);
    EXPECT_FALSE(canvas.ui->RequiredGunPanel->activeSelf());
    // 55 frames are about 0.92 s and 65 about 1.08 s, either side of the one-second trial.
    Step(55);
    EXPECT_TRUE(gun->Purchased);
    Step(10);
    EXPECT_FALSE(gun->Purchased);
    EXPECT_EQ(GunsInventoryData::Instance().GunIndex, 0);
    EXPECT_EQ(rw::PlayerPrefs::GetString("InventoryData_PrefsKey"), stored);
}

TEST_F(InGameShopTest, SelectingMakesTheRequiredGunTheSelectedOneAndClosesThePanel) {
    canvas.shop->SelectGun();
    EXPECT_EQ(GunsInventoryData::Instance().GunIndex, 2);
    EXPECT_FALSE(canvas.ui->RequiredGunPanel->activeSelf());
    // The warning button is still on after selecting, whereas buying turns it off.
    EXPECT_TRUE(canvas.ui->WarningButton->activeSelf());
}
