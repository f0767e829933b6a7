// InGameShop: buying, trying or selecting the level's required gun in play.
#include "game/economy/InGameShop.h"

#include <string>

#include "engine/Log.h"
#include "engine/SceneManager.h"
#include "game/ads/AdsManager.h"
#include "game/core/GameData.h"
#include "game/core/RuntimeScope.h"
#include "game/economy/GunSwitch_InGame.h"
#include "game/economy/GunsInventoryData.h"
#include "game/gameplay/GamePlayHandler.h"
#include "game/gameplay/UIManager.h"

namespace {

// Carries out the purchase, loan or selection of the gun the current level asks for. Start and
// ShowReruiredGun find that gun through RequiredGun and keep its index and price in GunIndex and
// Price, which BuyGun and SelectGun then use, so the panel has to be filled before either is
// called. Buying saves the inventory and then the coins, while trying changes the inventory
// without saving it and schedules its own undo. A completed choice goes through
// CloseAndHideWarning, which closes the panel and sets up the guns.
RuntimeInstance<InGameShop> s_instance;

void SetText(const rw::Ref<rw::Text>& label, const std::string& text) {
    if (rw::Text* t = label.Get()) t->text = text;
}

void SetupGuns() {
    if (GunSwitch_InGame* guns = GunSwitch_InGame::Instance()) guns->SetupGuns();
}

void RefreshCounters() {
    UIManager* ui = UIManager::Instance();
    if (!ui) return;
    const GameData& data = DataBase<GameData>::Instance();
    SetText(ui->TotalCoins, std::to_string(data.TotalGameCoins));
    SetText(ui->TotalTickets, std::to_string(data.TravelTickets));
}

// Callers write the new GunIndex first, because the guns are set up again here. Without a
// UIManager nothing happens, the gun setup included.
void CloseAndHideWarning(bool hideWarning) {
    UIManager* ui = UIManager::Instance();
    if (!ui) return;
    ui->CloseBuyGunPanel();
    SetupGuns();
    if (hideWarning)
        if (rw::GameObject* warning = ui->WarningButton.Get()) warning->SetActive(false);
}

} // namespace

InGameShop* InGameShop::Instance() { return s_instance.Get(); }

void InGameShop::Awake() {
    if (!s_instance.Claim(this)) return;
}

// With no handler or no level the type falls back to WideAngle_Gun1. The result points into
// GunInventory, so callers look it up afresh instead of storing it.
InventoryData* InGameShop::RequiredGun() {
    GunsInventoryData& inventory = GunsInventoryData::Instance();
    GamePlayHandler* gameplay = GamePlayHandler::Instance();
    LevelBase* level = gameplay ? gameplay->CurrentLevel() : nullptr;
    const InventoryType type = level ? level->CurrentScenario().GunType : InventoryType::WideAngle_Gun1;
    if (InventoryData* gun = inventory.GetGun(type)) return gun;
    // Several methods call this, so the flag keeps one wrong scene setting from logging again on
    // each call.
    if (!m_warnedMissingGun) {
        m_warnedMissingGun = true;
        rw::Log::Error("InGameShop: scene '" + rw::SceneManager::GetActiveScene().name() + "' asks for the gun " +
                       std::to_string(static_cast<int>(type)) +
                       ", which the gun inventory does not hold; the shop offers the first gun; set the level "
                       "scenario's GunType to one of the inventory's guns");
    }
    return inventory.GunInventory.empty() ? nullptr : &inventory.GunInventory.front();
}

void InGameShop::Start() {
    SetText(TotalCoins, std::to_string(DataBase<GameData>::Instance().TotalGameCoins));
    InventoryData* gun = RequiredGun();
    // Taken from the gun found, not from the type asked for, so after a fallback the model shown
    // still belongs to the gun on offer.
    GunIndex = gun ? static_cast<int>(gun->GunType) : 0;
    if (gun) SetText(GunName, gun->Name);
}

void InGameShop::ShowReruiredGun() {
    for (const auto& model : AllGuns)
        if (rw::GameObject* go = model.Get()) go->SetActive(false);
    // An index with no model leaves all models hidden, yet the price below is still filled in.
    if (GunIndex >= 0 && GunIndex < static_cast<int>(AllGuns.size()))
        if (rw::GameObject* go = AllGuns[static_cast<size_t>(GunIndex)].Get()) go->SetActive(true);
    InventoryData* gun = RequiredGun();
    Price = gun ? gun->Price : 0;
    SetText(GunPriceText, std::to_string(Price));
}

void InGameShop::BuyGun() {
    GameData& data = DataBase<GameData>::Instance();
    // Price is what ShowReruiredGun last showed, and 0 before that. An exact amount is enough: 500
    // coins buy a gun priced 500 and leave 0.
    if (data.TotalGameCoins < Price) {
        if (rw::GameObject* panel = ShopPanel.Get()) panel->SetActive(true);
        Invoke("AutoCloseShop", 3.0f, [this] { AutoCloseShop(); });
        return;
    }
    InventoryData* gun = RequiredGun();
    if (!gun) return;
    GunsInventoryData& inventory = GunsInventoryData::Instance();
    // The gun is saved before the coins go, so an interruption never costs coins for nothing.
    gun->Purchased = true;
    inventory.SelectedGun = gun;
    inventory.GunIndex = GunIndex;
    if (!gun->Skins.empty()) gun->Skins.front().Purchased = true;
    // Save ends by loading the stored state back, so the ownership and index changes must all be
    // made before it.
    inventory.Save();

    data.TotalGameCoins -= Price;
    DataBase<GameData>::Save();

    CloseAndHideWarning(true);
    RefreshCounters();
}

void InGameShop::AutoCloseShop() {
    if (rw::GameObject* panel = ShopPanel.Get()) panel->SetActive(false);
    if (AdsManager* ads = AdsManager::Instance()) ads->ShowBanner();
}

void InGameShop::TryGun() {
    InventoryData* gun = RequiredGun();
    if (!gun) return;
    GunsInventoryData& inventory = GunsInventoryData::Instance();
    // Must be read before GunIndex is overwritten below, as LockGunAgain puts this value back.
    lastSelectedGun = inventory.GunIndex;
    gun->Purchased = true;
    inventory.SelectedGun = gun;
    inventory.GunIndex = static_cast<int32_t>(gun->GunType);
    CloseAndHideWarning(true);
    Invoke("LockGunAgain", 1.0f, [this] { LockGunAgain(); });
}

void InGameShop::LockGunAgain() {
    GunsInventoryData& inventory = GunsInventoryData::Instance();
    inventory.GunIndex = lastSelectedGun;
    if (InventoryData* gun = RequiredGun()) gun->Purchased = false;
}

void InGameShop::SelectGun() {
    GunsInventoryData::Instance().GunIndex = GunIndex;
    DataBase<GameData>::Save();
    CloseAndHideWarning(false);
}
