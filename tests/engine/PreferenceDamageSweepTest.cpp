// Every damage a preference file can come back with — each truncation, each bit flip in
// its first 4 KiB, zeroed blocks, an empty file, garbage — applied to the file and to
// its backup: the store opens on the newest values the damage left intact (the file,
// else the backup, else nothing), keeps the damaged bytes, and never comes up with
// values that were not written. The file holds a game record as a string too, so a
// record's text is covered by the same checks.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/Log.h"
#include "engine/PlayerPrefs.h"

namespace {

namespace fs = std::filesystem;
using Values = std::map<std::string, rw::PreferenceStore::Value, std::less<>>;

std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteAll(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

// tmpfs where there is one: thousands of opens, some of which write the repaired file back.
fs::path SweepRoot() {
    std::error_code ec;
    const fs::path shm = "/dev/shm";
    const fs::path base = fs::is_directory(shm, ec) ? shm : fs::temp_directory_path();
    return base / ("rw-damage-" + std::to_string(::getpid()));
}

Values Generation(int g) {
    rw::PreferenceStore s;
    s.SetInt("TotalGameCoins", 1000 * g + 250);
    s.SetFloat("MusicVolume", 0.5f / static_cast<float>(g));
    s.SetString("GameData", "{\"TotalGameCoins\":" + std::to_string(1000 * g + 250) +
                                ",\"m_Modes\":[{\"LevelCounter\":" + std::to_string(g) + ",\"TaskCounter\":3}]}");
    for (int i = 0; i < 30; ++i) s.SetInt("Level_" + std::to_string(i), g * 100 + i);
    return s.Values();
}

struct Damage {
    std::string what;
    std::string bytes;
};

// The cases for one file's bytes.
std::vector<Damage> DamagesOf(const std::string& good) {
    std::vector<Damage> out;
    for (size_t n = 0; n < good.size(); ++n) out.push_back({"truncated to " + std::to_string(n), good.substr(0, n)});
    const size_t flipped = std::min<size_t>(good.size(), 4096);
    for (size_t i = 0; i < flipped; ++i)
        for (int bit = 0; bit < 8; ++bit) {
            std::string b = good;
            b[i] = static_cast<char>(b[i] ^ (1 << bit));
            out.push_back({"bit " + std::to_string(bit) + " of byte " + std::to_string(i), b});
        }
    for (size_t at = 0; at < good.size(); at += 512) {
        std::string b = good;
        for (size_t i = at; i < std::min(good.size(), at + 512); ++i) b[i] = '\0';
        out.push_back({"zeroed block at " + std::to_string(at), b});
    }
    std::mt19937 rng(7);
    for (int k = 0; k < 8; ++k) {
        std::string b(64 + k * 300, '\0');
        for (char& c : b) c = static_cast<char>(rng());
        out.push_back({"garbage " + std::to_string(k), b});
    }
    out.push_back({"a file of the right size, all ones", std::string(good.size(), '\xff')});
    return out;
}

class PreferenceDamageSweep : public ::testing::Test {
protected:
    void SetUp() override {
        m_root = SweepRoot();
        fs::remove_all(m_root);
        fs::create_directories(m_root);
        m_file = m_root / "prefs.json";
        m_backup = m_root / "prefs.json.bak";
        // The file holds the second generation, its backup the first.
        m_first = Generation(1);
        m_second = Generation(2);
        for (const Values* v : {&m_first, &m_second}) {
            rw::PreferenceStore s(m_file);
            for (const auto& [k, val] : *v) {
                if (auto* i = std::get_if<int32_t>(&val)) s.SetInt(k, *i);
                if (auto* f = std::get_if<float>(&val)) s.SetFloat(k, *f);
                if (auto* t = std::get_if<std::string>(&val)) s.SetString(k, *t);
            }
            ASSERT_TRUE(s.Flush());
        }
        m_goodFile = ReadAll(m_file);
        m_goodBackup = ReadAll(m_backup);
        rw::Log::SetConsoleEnabled(false);  // thousands of "is damaged" lines
    }
    void TearDown() override {
        rw::Log::SetConsoleEnabled(true);
        fs::remove_all(m_root);
    }

    // Puts the two files as given, opens the store, returns its values and what it kept aside.
    Values OpenWith(const std::string& file, const std::string& backup, std::vector<std::string>& keptAside) {
        for (const auto& e : fs::directory_iterator(m_root)) fs::remove_all(e.path());
        WriteAll(m_file, file);
        WriteAll(m_backup, backup);
        Values v;
        {
            rw::PreferenceStore s(m_file);
            v = s.Values();
        }
        keptAside.clear();
        for (const auto& e : fs::directory_iterator(m_root))
            if (e.path().filename().string().find(".damaged-") != std::string::npos)
                keptAside.push_back(ReadAll(e.path()));
        return v;
    }

    fs::path m_root, m_file, m_backup;
    Values m_first, m_second;
    std::string m_goodFile, m_goodBackup;
};

TEST_F(PreferenceDamageSweep, ADamagedFileFallsBackToTheBackupAndIsKept) {
    ASSERT_GT(m_goodFile.size(), 1000u);
    std::vector<std::string> kept;
    int fellBack = 0;
    for (const Damage& d : DamagesOf(m_goodFile)) {
        const Values got = OpenWith(d.bytes, m_goodBackup, kept);
        if (got == m_second) continue;  // the damage left the values intact (e.g. a flip in white space)
        ASSERT_EQ(got, m_first) << d.what << ": neither the file's values nor the backup's";
        ASSERT_EQ(kept, std::vector<std::string>{d.bytes}) << d.what << ": the damaged bytes are not kept";
        ++fellBack;
    }
    EXPECT_GT(fellBack, 0);
}

TEST_F(PreferenceDamageSweep, ADamagedBackupNeverHidesAGoodFile) {
    std::vector<std::string> kept;
    for (const Damage& d : DamagesOf(m_goodBackup)) {
        const Values got = OpenWith(m_goodFile, d.bytes, kept);
        ASSERT_EQ(got, m_second) << d.what;
    }
}

TEST_F(PreferenceDamageSweep, BothDamagedGiveDefaultsNeverOtherValues) {
    // Each damage of the file, with the backup damaged in a fixed way: nothing good is left.
    std::vector<std::string> kept;
    const std::string badBackup = m_goodBackup.substr(0, m_goodBackup.size() / 2);
    const std::vector<Damage> damages = DamagesOf(m_goodFile);
    for (size_t i = 0; i < damages.size(); i += 7) {  // every seventh: the backup path is the same each time
        const Damage& d = damages[i];
        const Values got = OpenWith(d.bytes, badBackup, kept);
        if (got == m_second) continue;
        ASSERT_TRUE(got.empty()) << d.what << ": values from a damaged file were accepted";
        ASSERT_EQ(kept.size(), 2u) << d.what << ": both damaged files are kept";
    }
}

} // namespace
