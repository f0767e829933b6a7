// InGameShop: the required-gun panel's shop. When a level starts without its gun, the
// panel shows the gun with its price; the player buys it with coins, tries it for this
// level play, or selects it.
//
// Contract:
// - Instance(): the first InGameShop created while none is live.
// - Start writes TotalGameCoins into TotalCoins, GunIndex = the current scenario's
//   GunType and the required gun's Name into GunName.
// - ShowReruiredGun(): only AllGuns[GunIndex] shown; Price and GunPriceText from the gun.
// - BuyGun(): coins < Price shows ShopPanel and closes it after 3 s (AutoCloseShop);
//   else owned, selected, skin 0 owned, inventory saved, coins taken and saved, panel
//   closed, guns set up, WarningButton hidden, counters refreshed. The gun is saved
//   before the coins are taken, so a kill in between never takes coins for nothing.
// - TryGun(): lends the gun (nothing saved); LockGunAgain after 1 s restores GunIndex
//   and the gun's owned flag.
// - SelectGun(): GunIndex = the required gun, GameData saved, panel closed, guns set up.
// - A required gun that does not exist in the inventory logs one error naming the
//   scene and the fix; the panel then offers the first gun.
#pragma once

#include <vector>

#include "engine/Behaviour.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/ui/Text.h"
#include "game/economy/InventoryData.h"

class InGameShop : public rw::Behaviour {
public:
    static InGameShop* Instance();

    std::vector<rw::Ref<rw::GameObject>> AllGuns;
    rw::Ref<rw::GameObject> ShopPanel;
    rw::Ref<rw::Text> GunPriceText;
    rw::Ref<rw::Text> GunName;
    rw::Ref<rw::Text> TotalCoins;
    int Price = 0;
    int GunIndex = 0;
    int lastSelectedGun = 0;

    void ShowReruiredGun();
    void BuyGun();
    void TryGun();
    void SelectGun();
    void AutoCloseShop();
    void LockGunAgain();

    void Awake() override;
    void Start() override;

private:
    // The current scenario's gun in the inventory (the first gun when it is not
    // there, with one error), or null for an empty inventory.
    InventoryData* RequiredGun();

    bool m_warnedMissingGun = false;
};
