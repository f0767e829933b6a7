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
// const`; and `void ReadJson(const nlohmann::ordered_json&)`, which overwrites only
// the members present with the right type. DataBase adds no fields of its own.
//
// Contract:
// - Data_Key() is TypeName() + "_PrefsKey".
// - Load(): a stored JSON object is read over a default T and logged as
//   key + " ------ Loaded \n\n " + text. No key: logs key + " ------ Not Found!",
//   holds a default T and saves it. Stored text that is not a JSON object: the text
//   is kept under key + "_Damaged" (or "_Damaged_2", "_3", ... when that key already
//   keeps a different text), an error is logged, and the default T is held and saved.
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

#include <nlohmann/json.hpp>

#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "game/core/RuntimeScope.h"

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
        const auto json = nlohmann::ordered_json::parse(text, nullptr, false);
        if (json.is_discarded() || !json.is_object()) {
            const std::string keptUnder = KeepDamagedText(key, text);
            rw::Log::Error(key + " ------ Damaged: the stored text is not a record; it is kept under \"" +
                           keptUnder + "\" and the defaults are used instead");
            Held() = std::make_unique<T>();
            Save();
            return;
        }
        auto record = std::make_unique<T>();
        record->ReadJson(json);
        Held() = std::move(record);
        rw::Log::Info(key + " ------ Loaded \n\n " + text);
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

    // A damaged save is never thrown away: it goes to the first "_Damaged" key that is
    // free (or already holds this very text), so repeated failures keep every copy.
    static std::string KeepDamagedText(const std::string& key, const std::string& text) {
        const std::string base = key + "_Damaged";
        for (int n = 1;; ++n) {
            const std::string candidate = n == 1 ? base : base + "_" + std::to_string(n);
            if (!rw::PlayerPrefs::HasKey(candidate)) {
                rw::PlayerPrefs::SetString(candidate, text);
                return candidate;
            }
            if (rw::PlayerPrefs::GetString(candidate) == text) return candidate;
        }
    }
};
