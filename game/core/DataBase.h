// DataBase<T>: turns a plain record into a lazily loaded process-wide singleton kept
// as one JSON text in the preference store.
//
// Usage:
//   GameData& data = DataBase<GameData>::Instance();   // loads on the first read
//   data.TotalGameCoins += 100;                         // change in place ...
//   DataBase<GameData>::Save();                         // ... then save
//
// What T provides: a public default constructor that sets every default; a static
// `TypeName()` (the key's stem, e.g. "GameData"); `nlohmann::ordered_json ToJson()
// const`; and `void ReadJson(const StoredJsonReader&)`, which overwrites only the
// members present with the right type and reports the others to the reader.
// DataBase adds no fields of its own.
//
// Contract:
// - Data_Key() is TypeName() + "_PrefsKey".
// - Load(): a stored JSON object is read over a default T and logged as
//   key + " ------ Loaded \n\n " + text. No key: logs key + " ------ Not Found!",
//   holds a default T and saves it. Stored text that is not a JSON object (not JSON,
//   not UTF-8, or nested deeper than untrusted::kMaxJsonDepth): the text is kept
//   under key + "_Damaged" (or "_Damaged_2", "_3", ... when that key already keeps a
//   different text), one error is logged, and the default T is held and saved.
//   A record whose members the reader refused (wrong type or out of range) is held
//   with those members at their defaults; the stored text is kept aside the same way
//   before any save can replace it, and one warning names the members.
// - Save(): stores ToJson().dump() under Data_Key() and logs
//   key + " ------ Saved \n\n " + text. It does not flush the store; the runtime
//   writes it out at the end of the frame.
// - Instance(std::unique_ptr<T>) replaces the held record without saving;
//   Instance(nullptr) forgets it, so a fresh runtime (engine shutdown, tests) loads
//   again on the next read. References into the old record die with it.
// - Main thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "engine/UntrustedInput.h"
#include "game/core/RuntimeScope.h"
#include "game/core/StoredJson.h"

template <class T>
class DataBase {
public:
    static T& Instance() {
        if (!Held()) Load();
        return *Held();
    }

    static void Instance(std::unique_ptr<T> value) { Held() = std::move(value); }

    static std::string Data_Key() { return std::string(T::TypeName()) + "_PrefsKey"; }

    static void Load() {
        if (!Held()) ForgetWithRuntime([] { Held().reset(); });
        const std::string key = Data_Key();
        if (!rw::PlayerPrefs::HasKey(key)) {
            rw::Log::Info(key + " ------ Not Found!");
            Held() = std::make_unique<T>();
            Save();
            return;
        }
        const std::string text = rw::PlayerPrefs::GetString(key);
        std::string why;
        const auto json = rw::untrusted::ParseOrderedJson(text, &why);
        if (json.is_discarded() || !json.is_object()) {
            if (!json.is_discarded()) why = "not a JSON object";
            const std::string keptUnder = KeepDamagedText(key, text);
            rw::Log::Error(key + " ------ Damaged (" + why + "): the stored text is not a record; it is kept under \"" +
                           keptUnder + "\" and the defaults are used instead");
            Held() = std::make_unique<T>();
            Save();
            return;
        }
        auto record = std::make_unique<T>();
        std::vector<std::string> refused;
        record->ReadJson(StoredJsonReader(json, &refused));
        Held() = std::move(record);
        rw::Log::Info(key + " ------ Loaded \n\n " + text);
        if (!refused.empty()) {
            const std::string keptUnder = KeepDamagedText(key, text);
            rw::Log::Warning(key + " ------ Stored values refused (wrong type or out of range): " +
                             JoinMemberPaths(refused) + "; they keep their defaults and the stored text is kept under \"" +
                             keptUnder + "\"");
        }
    }

    static void Save() {
        const T& record = Instance();
        const std::string key = Data_Key();
        const std::string text = record.ToJson().dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
        rw::PlayerPrefs::SetString(key, text);
        rw::Log::Info(key + " ------ Saved \n\n " + text);
    }

protected:
    DataBase() = default;

private:
    static std::unique_ptr<T>& Held() {
        static std::unique_ptr<T> held;
        return held;
    }
};
