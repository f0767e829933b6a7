// The gun inventory: defaults, the data asset, and the saved ownership and selection.
#include "game/economy/GunsInventoryData.h"

#include <algorithm>

#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "engine/UntrustedInput.h"
#include "game/core/RuntimeScope.h"
#include "game/core/StoredJson.h"

namespace {

// Holds the one gun inventory and keeps it in step with its stored record. The first Instance call
// builds the defaults, lays the data asset over them with ReadJson, then calls Load, which resets
// ownership and selection and applies the stored text through ApplyStored. RepairSelection then
// brings the indices into range, and text that was damaged or needed repair is kept under another
// key. Save writes the record and loads it back. ResetInstance drops the object at runtime
// shutdown, so references from Instance must not be kept beyond that.
std::unique_ptr<GunsInventoryData>& Held() {
    static std::unique_ptr<GunsInventoryData> held;
    return held;
}

} // namespace

GunsInventoryData::GunsInventoryData()
    : GunInventory{
          InventoryData("Short Pressure Washer", true, 0,
                        {InventorySkins(true), InventorySkins(), InventorySkins()}),
          InventoryData("High Pressure Washer", false, 1),
          InventoryData("Deluxe Pressure Washer", false, 2),
          InventoryData("Canon Pressure Washer", false, 3),
          InventoryData("Canon Lance Pressure Washer", false, 4),
      } {}

GunsInventoryData& GunsInventoryData::Instance() {
    auto& held = Held();
    if (!held) {
        held = std::make_unique<GunsInventoryData>();
        // Registered once for each object created, as the reset at shutdown makes the next
        // Instance call come through here again.
        ForgetWithRuntime(&GunsInventoryData::ResetInstance);
        auto asset = rw::Resources::Load<rw::JsonAsset>(AssetPath);
        if (!asset || !asset->json().is_object()) {
            rw::Log::Error("No GameData Found in Resources Folder!");
        } else if (!JsonNestingWithin(asset->json(), rw::untrusted::kMaxJsonDepth)) {
            rw::Log::Error("No GameData Found in Resources Folder! \"" + std::string(AssetPath) + "\" nests deeper than " +
                           std::to_string(rw::untrusted::kMaxJsonDepth) + " levels; the built-in defaults are used");
        } else {
            std::vector<std::string> refused;
            held->ReadJson(StoredJsonReader(asset->json(), &refused));
            if (!refused.empty())
                rw::Log::Warning("InventoryData: the asset \"" + std::string(AssetPath) +
                                 "\" has values of the wrong type, ignored: " + JoinMemberPaths(refused));
        }
        // The stored record comes last. Load resets GunIndex, SkinIndex and the Purchased flags,
        // so the asset's values for these do not last, while its other members do.
        held->Load();
    }
    return *held;
}

void GunsInventoryData::ResetInstance() { Held().reset(); }

void GunsInventoryData::Load() {
    const std::string text = rw::PlayerPrefs::GetString(key);
    std::string damage;  // why the whole text is unusable, if it is
    nlohmann::ordered_json json;
    // Empty text is a first run, not damage: json stays null, nothing is applied and no copy is
    // kept.
    if (!text.empty()) {
        json = rw::untrusted::ParseOrderedJson(text, &damage);
        // Valid JSON of another kind, such as [1], parses without an error and has to be rejected
        // here.
        if (!json.is_discarded() && !json.is_object()) damage = "not a JSON object";
    }
    rw::Log::Info("Loaded InventoryData: \n\n" + text);

    // Every load starts from the built-in defaults, as a first run does, and the stored
    // record then decides ownership and selection: nothing earlier in memory survives.
    const GunsInventoryData defaults;
    GunIndex = defaults.GunIndex;
    for (std::size_t i = 0; i < GunInventory.size(); ++i) {
        InventoryData& gun = GunInventory[i];
        // The asset can add guns beyond the built-in ones. They have no default entry, so they
        // start unowned with skin 0.
        const InventoryData* d = i < defaults.GunInventory.size() ? &defaults.GunInventory[i] : nullptr;
        gun.Purchased = d && d->Purchased;
        gun.SkinIndex = d ? d->SkinIndex : 0;
        for (std::size_t j = 0; j < gun.Skins.size(); ++j)
            gun.Skins[j].Purchased = d && j < d->Skins.size() && d->Skins[j].Purchased;
    }

    std::vector<std::string> refused;
    if (damage.empty() && json.is_object()) ApplyStored(StoredJsonReader(json, &refused));
    // The repair needs the stored ownership in place, because it falls back to the first owned
    // item. It also runs when nothing was stored.
    const std::vector<std::string> repaired = RepairSelection();

    if (!damage.empty()) {
        const std::string keptUnder = KeepDamagedText(key, text);
        rw::Log::Warning("InventoryData: the stored text under \"" + key + "\" is not a record (" + damage +
                         "); it is kept under \"" + keptUnder + "\" and the first-run ownership is used");
    } else if (!refused.empty() || !repaired.empty()) {
        // The copy is made now because the next Save overwrites the text under the main key.
        const std::string keptUnder = KeepDamagedText(key, text);
        std::string what;
        if (!refused.empty())
            what = "stored values refused (wrong type or out of range), left at their defaults: " + JoinMemberPaths(refused);
        for (const auto& r : repaired) what += (what.empty() ? "" : "; ") + r;
        rw::Log::Warning("InventoryData: " + what + "; the stored text is kept under \"" + keptUnder + "\"");
    }
}

void GunsInventoryData::ApplyStored(const StoredJsonReader& in) {
    if (auto v = in.Int32("GunIndex")) GunIndex = *v;
    // Array is used instead of ObjectArray, which would refuse the whole list for a single bad
    // element.
    const auto* guns = in.Array("GunInventory");
    if (!guns) return;
    // Copy by index, but only what both sides hold: an older or shorter record must
    // not read past its end, and the guns and skins it lacks keep their defaults. One
    // bad entry costs only that entry, not every gun the record owns.
    const std::size_t gunCount = std::min(GunInventory.size(), guns->size());
    for (std::size_t i = 0; i < gunCount; ++i) {
        const std::string gunPath = in.PathOf("GunInventory") + "[" + std::to_string(i) + "]";
        if (!(*guns)[i].is_object()) {
            in.Refuse(gunPath);
            continue;
        }
        const StoredJsonReader stored = in.Element("GunInventory", i);
        InventoryData& gun = GunInventory[i];
        if (auto v = stored.Bool("Purchased")) gun.Purchased = *v;
        // Any int32 is accepted here; RepairSelection checks it against the number of skins.
        if (auto v = stored.Int32("SkinIndex")) gun.SkinIndex = *v;
        const auto* skins = stored.Array("Skins");
        if (!skins) continue;
        const std::size_t skinCount = std::min(gun.Skins.size(), skins->size());
        for (std::size_t j = 0; j < skinCount; ++j) {
            if (!(*skins)[j].is_object()) {
                // The path is built by hand because the bad element has no reader of its own. It
                // comes out as, for example, GunInventory[1].Skins[2].
                in.Refuse(gunPath + ".Skins[" + std::to_string(j) + "]");
                continue;
            }
            if (auto v = stored.Element("Skins", j).Bool("Purchased")) gun.Skins[j].Purchased = *v;
        }
    }
}

std::vector<std::string> GunsInventoryData::RepairSelection() {
    std::vector<std::string> repaired;
    const auto firstOwned = [](const auto& items) -> int32_t {
        for (std::size_t k = 0; k < items.size(); ++k)
            if (items[k].Purchased) return static_cast<int32_t>(k);
        // With nothing owned, the first item is used.
        return 0;
    };
    for (std::size_t i = 0; i < GunInventory.size(); ++i) {
        InventoryData& gun = GunInventory[i];
        // Only the range is checked: a selected skin that is in range but not owned is kept. With
        // three skins and only skin 0 owned, index 7 becomes 0 while index 2 stays.
        if (gun.SkinIndex >= 0 && gun.SkinIndex < static_cast<int32_t>(gun.Skins.size())) continue;
        const int32_t skin = firstOwned(gun.Skins);
        // The message is built before the assignment so that it names the bad index.
        repaired.push_back("GunInventory[" + std::to_string(i) + "].SkinIndex " + std::to_string(gun.SkinIndex) +
                           " is not a skin of the gun, skin " + std::to_string(skin) + " is used");
        gun.SkinIndex = skin;
    }
    // The player always holds a gun: an index outside the inventory becomes the first
    // gun owned.
    if (!GunInventory.empty() && (GunIndex < 0 || GunIndex >= static_cast<int32_t>(GunInventory.size()))) {
        const int32_t gun = firstOwned(GunInventory);
        repaired.push_back("GunIndex " + std::to_string(GunIndex) + " is not a gun of the inventory, gun " +
                           std::to_string(gun) + " is selected");
        GunIndex = gun;
    }
    return repaired;
}

void GunsInventoryData::Save() {
    // With the default error handler, dump throws on a string that is not UTF-8; replace writes
    // U+FFFD instead, so one bad name cannot stop the save.
    const std::string text = ToJson().dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    rw::PlayerPrefs::SetString(key, text);
    rw::PlayerPrefs::Save();
    rw::Log::Info("Saved InventoryData: \n\n" + text);
    // Loading back applies the same range repair as a fresh start, so an out-of-range index set by
    // a caller is corrected in memory at once.
    Load();
}

// Returns the first gun of the type, or null. The pointer leads into the vector and becomes
// invalid if ReadJson later grows it.
InventoryData* GunsInventoryData::GetGun(InventoryType type) {
    for (auto& gun : GunInventory)
        if (gun.GunType == type) return &gun;
    return nullptr;
}

nlohmann::ordered_json GunsInventoryData::ToJson() const {
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    j["GunIndex"] = GunIndex;
    nlohmann::ordered_json guns = nlohmann::ordered_json::array();
    for (const auto& gun : GunInventory) guns.push_back(gun.ToJson());
    j["GunInventory"] = std::move(guns);
    return j;
}

// Without a refused list, values of the wrong type are skipped silently.
void GunsInventoryData::ReadJson(const nlohmann::ordered_json& json) { ReadJson(StoredJsonReader(json)); }

void GunsInventoryData::ReadJson(const StoredJsonReader& in) {
    if (auto v = in.Int32("GunIndex")) GunIndex = *v;
    // Unlike ApplyStored, this is all or nothing: one element that is not an object refuses the
    // whole list and leaves the guns unchanged.
    const auto* guns = in.ObjectArray("GunInventory");
    if (!guns) return;
    // The list only grows. With five guns and three in the JSON, the last two stay as they were.
    if (GunInventory.size() < guns->size()) {
        // Growing moves the guns: keep SelectedGun and PreviewGun on the same entries.
        const auto indexOf = [this](const InventoryData* gun) { return gun ? gun - GunInventory.data() : -1; };
        // Positions are taken before the resize, since the old pointers cannot be used once the
        // storage has moved. A null pointer gives -1 and stays null.
        const auto selected = indexOf(SelectedGun), preview = indexOf(PreviewGun);
        GunInventory.resize(guns->size());
        SelectedGun = selected < 0 ? nullptr : &GunInventory[selected];
        PreviewGun = preview < 0 ? nullptr : &GunInventory[preview];
    }
    for (std::size_t i = 0; i < guns->size(); ++i) GunInventory[i].ReadJson(in.Element("GunInventory", i));
}
