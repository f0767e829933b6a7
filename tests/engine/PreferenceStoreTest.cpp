// Preference store: values and their types, dirty tracking and write counting, the
// durable file with its backup, recovery from damaged files, and the PlayerPrefs facade.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <limits>
#include <optional>
#include <random>
#include <sstream>
#include <unistd.h>
#include <xmmintrin.h>

#include <nlohmann/json.hpp>

#include "engine/Log.h"
#include "engine/PlayerPrefs.h"

namespace fs = std::filesystem;
using rw::LogLevel;
using rw::PreferenceStore;
using ValueMap = std::map<std::string, PreferenceStore::Value, std::less<>>;

namespace {

std::string ReadText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteText(const fs::path& p, const std::string& text) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << text;
}

// A comparable, readable form of a value map (floats by their bits, so NaN and -0 count).
std::string Describe(const ValueMap& values) {
    std::ostringstream s;
    for (const auto& [key, value] : values) {
        s << nlohmann::json(key).dump() << '=';
        if (const auto* i = std::get_if<int32_t>(&value)) {
            s << "int " << *i;
        } else if (const auto* f = std::get_if<float>(&value)) {
            uint32_t bits;
            std::memcpy(&bits, f, 4);
            s << "float 0x" << std::hex << bits << std::dec << " (" << *f << ")";
        } else {
            s << "string " << nlohmann::json(std::get<std::string>(value)).dump();
        }
        s << '\n';
    }
    return s.str();
}

// What is at a path: file bytes, or a directory's entries and their bytes.
std::string Snapshot(const fs::path& p) {
    if (fs::is_directory(p)) {
        std::string out = "dir:";
        for (const auto& e : fs::directory_iterator(p))
            out += e.path().filename().string() + "=" + ReadText(e.path()) + ";";
        return out;
    }
    return fs::exists(p) ? "file:" + ReadText(p) : "none";
}

float FromBits(uint32_t bits) {
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

class PreferenceStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        static int counter = 0;
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "-" + info->name();
        for (char& c : name)
            if (c == '/') c = '_';
        m_dir = fs::temp_directory_path() /
                ("rw-prefs-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" + name);
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        m_file = m_dir / "prefs.json";
    }
    void TearDown() override { fs::remove_all(m_dir); }

    fs::path Backup() const { return m_file.string() + ".bak"; }
    fs::path DamagedCopy(const fs::path& of, int n) const { return of.string() + ".damaged-" + std::to_string(n); }

    fs::path m_dir;
    fs::path m_file;
};

void Fill(PreferenceStore& store, const ValueMap& values) {
    store.DeleteAll();
    for (const auto& [key, value] : values) {
        if (const auto* i = std::get_if<int32_t>(&value)) store.SetInt(key, *i);
        else if (const auto* f = std::get_if<float>(&value)) store.SetFloat(key, *f);
        else store.SetString(key, std::get<std::string>(value));
    }
}

} // namespace

// ---- Values ---------------------------------------------------------------------

TEST_F(PreferenceStoreTest, AwkwardKeysStringsAndFloatsRoundTripExactly) {
    const ValueMap values = {
        {"", int32_t{1}},
        {"quote\"and\\back\\slash", std::string("say \"hi\"\\n")},
        {"new\nline\ttab\r", std::string("line one\nline two\r\n\ttabbed")},
        {std::string("nul\0key", 7), std::string("nul\0value", 9)},
        {"ünïcødé 🚿 ключ", std::string("水を撒く 🚿")},
        {"{\"json\":[1,2]}", std::string("}],\"checksum\":0}")},
        {"empty string", std::string()},
        {"long", std::string(5000, 'x')},
        {"int max", std::numeric_limits<int32_t>::max()},
        {"int min", std::numeric_limits<int32_t>::min()},
        {"int -1", int32_t{-1}},
        {"f 0.1", 0.1f},
        {"f third", 1.0f / 3.0f},
        {"f -0", -0.0f},
        {"f denorm", std::numeric_limits<float>::denorm_min()},
        {"f max", std::numeric_limits<float>::max()},
        {"f lowest", std::numeric_limits<float>::lowest()},
        {"f inf", std::numeric_limits<float>::infinity()},
        {"f -inf", -std::numeric_limits<float>::infinity()},
        {"f nan payload", FromBits(0x7fc12345u)},
        {"f negative nan", FromBits(0xffa00001u)},
    };
    {
        PreferenceStore store(m_file);
        Fill(store, values);
        ASSERT_TRUE(store.Flush());
    }
    rw::MemoryLogSink sink;
    PreferenceStore loaded(m_file);
    EXPECT_EQ(Describe(loaded.Values()), Describe(values));
    EXPECT_EQ(sink.Count(LogLevel::Warning), 0u);
    EXPECT_FALSE(loaded.IsDirty());
    EXPECT_EQ(loaded.GetString(std::string("nul\0key", 7)), std::string("nul\0value", 9));
}

// Flush-to-zero and denormals-are-zero on this thread while it lives (the ray
// queries turn both on for the thread they run on).
struct FlushToZero {
    unsigned saved = _mm_getcsr();
    FlushToZero() { _mm_setcsr(saved | 0x8040u); }
    ~FlushToZero() { _mm_setcsr(saved); }
};

TEST_F(PreferenceStoreTest, EveryFloatBitPatternSurvivesTheFileAlsoWithFlushToZero) {
    for (bool flush : {false, true}) {
        SCOPED_TRACE(flush ? "flush-to-zero" : "default float mode");
        std::optional<FlushToZero> mode;
        if (flush) mode.emplace();
        std::mt19937 rng(20240611);
        ValueMap values;
        for (int i = 0; i < 4000; ++i) values.emplace("f" + std::to_string(i), FromBits(rng()));
        // Neighbours of awkward decimal boundaries.
        for (uint32_t bits : {0x00000001u, 0x007fffffu, 0x00800000u, 0x3f7fffffu, 0x3f800001u, 0x4b7fffffu,
                              0x4b800001u, 0x7f7fffffu, 0x80000001u, 0xff7fffffu})
            values.emplace("b" + std::to_string(bits), FromBits(bits));
        {
            PreferenceStore store(m_file);
            Fill(store, values);
            ASSERT_TRUE(store.Flush());
        }
        PreferenceStore loaded(m_file);
        EXPECT_EQ(Describe(loaded.Values()), Describe(values));
    }
}

TEST_F(PreferenceStoreTest, ReadingAnotherTypeGivesTheDefaultAndWritingReplacesTheType) {
    PreferenceStore store;
    store.SetFloat("volume", 1.5f);
    EXPECT_EQ(store.GetInt("volume", 7), 7);  // a float is not read as an int
    EXPECT_EQ(store.GetString("volume", "none"), "none");
    EXPECT_EQ(store.GetFloat("volume"), 1.5f);

    store.SetInt("volume", 3);
    EXPECT_EQ(store.GetInt("volume"), 3);
    EXPECT_EQ(store.GetFloat("volume", 9.0f), 9.0f);
    store.SetString("volume", "loud");
    EXPECT_EQ(store.GetString("volume"), "loud");
    EXPECT_EQ(store.GetInt("volume", -4), -4);
    EXPECT_EQ(store.Values().size(), 1u);

    EXPECT_EQ(store.GetInt("missing", 11), 11);
    EXPECT_EQ(store.GetFloat("missing", 2.5f), 2.5f);
    EXPECT_EQ(store.GetString("missing", "dflt"), "dflt");
}

TEST_F(PreferenceStoreTest, HasDeleteAndDeleteAllMarkDirtyOnlyOnRealChanges) {
    PreferenceStore store(m_file);
    EXPECT_FALSE(store.IsDirty());
    store.DeleteKey("nothing");
    store.DeleteAll();
    EXPECT_FALSE(store.IsDirty()) << "nothing changed";

    store.SetInt("a", 1);
    store.SetString("b", "x");
    ASSERT_TRUE(store.FlushIfDirty());
    store.SetInt("a", 1);
    store.SetString("b", "x");
    store.Save();
    EXPECT_FALSE(store.IsDirty()) << "same values again are no change";
    EXPECT_TRUE(store.FlushIfDirty());
    EXPECT_EQ(store.WriteCount(), 1u);

    store.SetFloat("z", 0.0f);
    ASSERT_TRUE(store.FlushIfDirty());
    store.SetFloat("z", -0.0f);
    EXPECT_TRUE(store.IsDirty()) << "-0 is a different float";
    store.SetInt("z", 0);
    EXPECT_TRUE(store.HasKey("z"));

    store.DeleteKey("a");
    EXPECT_FALSE(store.HasKey("a"));
    EXPECT_TRUE(store.HasKey("b"));
    ASSERT_TRUE(store.FlushIfDirty());
    store.DeleteAll();
    EXPECT_TRUE(store.IsDirty());
    EXPECT_FALSE(store.HasKey("b"));
    ASSERT_TRUE(store.FlushIfDirty());

    PreferenceStore loaded(m_file);
    EXPECT_TRUE(loaded.Values().empty()) << "the emptied store was written";
}

TEST_F(PreferenceStoreTest, InvalidUtf8IsRefusedWithAnError) {
    PreferenceStore store;
    rw::MemoryLogSink sink;
    store.SetString("name", "bad \xff byte");
    store.SetInt("bad key \xc0\xaf", 1);              // overlong '/'
    store.SetString("surrogate", "\xed\xa0\x80");     // U+D800
    store.SetString("cut", "\xe6\xb0");               // a three-byte form cut short
    EXPECT_TRUE(store.Values().empty());
    EXPECT_FALSE(store.IsDirty());
    EXPECT_EQ(sink.Count(LogLevel::Error), 4u);
    EXPECT_TRUE(sink.Contains(LogLevel::Error, "not valid UTF-8"));
    store.SetString("fine", "\xf0\x9f\x9a\xbf");     // U+1F6BF is fine
    EXPECT_TRUE(store.HasKey("fine"));
}

// ---- Writes ---------------------------------------------------------------------

TEST_F(PreferenceStoreTest, ManyChangesCostOneWritePerFlush) {
    PreferenceStore store(m_file);
    for (int i = 0; i < 500; ++i) store.SetInt("coins", i);
    for (int i = 0; i < 50; ++i) store.SetString("s" + std::to_string(i), "v");
    EXPECT_EQ(store.WriteCount(), 0u) << "nothing is written before a flush";
    EXPECT_FALSE(fs::exists(m_file));
    ASSERT_TRUE(store.FlushIfDirty());
    EXPECT_EQ(store.WriteCount(), 1u);
    EXPECT_FALSE(store.IsDirty());
    EXPECT_TRUE(store.FlushIfDirty());
    EXPECT_EQ(store.WriteCount(), 1u) << "a clean store is not written";
    EXPECT_TRUE(store.Flush());
    EXPECT_EQ(store.WriteCount(), 2u) << "Flush writes even when clean";
    EXPECT_EQ(PreferenceStore(m_file).GetInt("coins"), 499);
}

TEST_F(PreferenceStoreTest, SecondWriteKeepsTheFirstAsBackupAndLeavesNoTemporaries) {
    PreferenceStore store(m_file);
    store.SetInt("coins", 10);
    ASSERT_TRUE(store.Flush());
    EXPECT_FALSE(fs::exists(Backup())) << "nothing to back up on the first write";
    store.SetInt("coins", 20);
    ASSERT_TRUE(store.Flush());
    store.SetInt("coins", 30);
    ASSERT_TRUE(store.Flush());

    EXPECT_EQ(PreferenceStore(m_file).GetInt("coins"), 30);
    EXPECT_EQ(PreferenceStore(Backup()).GetInt("coins"), 20);
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(m_dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"prefs.json", "prefs.json.bak"}));
}

TEST_F(PreferenceStoreTest, MissingFileStartsEmptyQuietlyAndTheFirstWriteCreatesTheDirectory) {
    const fs::path file = m_dir / "data" / "rinseworks" / "prefs.json";
    rw::MemoryLogSink sink;
    {
        PreferenceStore store(file);
        EXPECT_TRUE(store.Values().empty());
        EXPECT_FALSE(store.IsDirty());
        EXPECT_FALSE(fs::exists(file.parent_path())) << "loading does not create anything";
        store.SetString("name", "Rinse");
        ASSERT_TRUE(store.FlushIfDirty());
    }
    EXPECT_EQ(sink.Count(LogLevel::Warning), 0u);
    EXPECT_EQ(PreferenceStore(file).GetString("name"), "Rinse");
}

TEST_F(PreferenceStoreTest, MissingFileWithAGoodBackupUsesTheBackup) {
    {
        PreferenceStore store(m_file);
        store.SetInt("coins", 10);
        ASSERT_TRUE(store.Flush());
        store.SetInt("coins", 20);
        ASSERT_TRUE(store.Flush());
    }
    fs::remove(m_file);  // as a crash between the backup and the final rename would leave it
    rw::MemoryLogSink sink;
    PreferenceStore store(m_file);
    EXPECT_EQ(store.GetInt("coins"), 10);
    EXPECT_TRUE(sink.Contains(LogLevel::Warning, "'" + m_file.string() + "' is missing; using its backup"));
    EXPECT_TRUE(store.IsDirty()) << "a good file is put back at the next flush";
}

TEST_F(PreferenceStoreTest, WriteFailureKeepsValuesAndTheNextFlushRetries) {
    const fs::path blocker = m_dir / "blocker";
    WriteText(blocker, "a file where the data directory should be");
    const fs::path file = blocker / "prefs.json";
    rw::MemoryLogSink sink;
    PreferenceStore store(file);
    store.SetInt("coins", 42);
    EXPECT_FALSE(store.FlushIfDirty());
    EXPECT_TRUE(sink.Contains(LogLevel::Error, "Could not write the preference file '" + file.string() + "'"));
    EXPECT_TRUE(store.IsDirty());
    EXPECT_EQ(store.WriteCount(), 0u);
    EXPECT_EQ(store.GetInt("coins"), 42);

    fs::remove(blocker);
    EXPECT_TRUE(store.FlushIfDirty());
    EXPECT_EQ(store.WriteCount(), 1u);
    EXPECT_EQ(PreferenceStore(file).GetInt("coins"), 42);
}

TEST_F(PreferenceStoreTest, InMemoryStoreNeverTouchesDisk) {
    PreferenceStore store;
    store.SetInt("coins", 1);
    EXPECT_TRUE(store.IsDirty());
    EXPECT_TRUE(store.FlushIfDirty());
    EXPECT_TRUE(store.Flush());
    EXPECT_FALSE(store.IsDirty());
    EXPECT_EQ(store.WriteCount(), 0u);
    EXPECT_TRUE(store.File().empty());
    EXPECT_TRUE(fs::is_empty(m_dir));
}

TEST_F(PreferenceStoreTest, DestructorWritesPendingChanges) {
    {
        PreferenceStore store(m_file);
        store.SetFloat("volume", 0.75f);
    }
    EXPECT_EQ(PreferenceStore(m_file).GetFloat("volume"), 0.75f);
}

// ---- Damaged files --------------------------------------------------------------

namespace {

struct Damage {
    const char* name;
    std::function<void(const fs::path&)> apply;  // damages the good file at the path
    const char* reason;                          // what the log gives as the cause
};

void PrintTo(const Damage& d, std::ostream* os) { *os << d.name; }

const Damage kDamages[] = {
    {"Truncated",
     [](const fs::path& p) {
         std::string t = ReadText(p);
         WriteText(p, t.substr(0, t.size() * 2 / 3));
     },
     "not valid JSON"},
    {"Empty", [](const fs::path& p) { WriteText(p, ""); }, "(empty)"},
    {"ForeignText",
     [](const fs::path& p) { WriteText(p, "[General]\nsize=" + std::to_string(fs::file_size(p)) + "\n"); },
     "not valid JSON"},
    {"ForeignJson",
     [](const fs::path& p) { WriteText(p, "{\"volume\": " + std::to_string(fs::file_size(p)) + "}"); },
     "(not a preference file)"},
    {"ChecksumMismatch",
     [](const fs::path& p) {
         auto doc = nlohmann::ordered_json::parse(ReadText(p));
         for (auto& e : doc["values"])
             if (e["type"] == "int") e["value"] = e["value"].get<int>() + 1;
         WriteText(p, doc.dump(1, '\t'));
     },
     "(checksum mismatch)"},
    {"DirectoryInPlace",
     [](const fs::path& p) {
         std::string previous = ReadText(p);
         fs::remove(p);
         fs::create_directory(p);
         WriteText(p / "inside.txt", previous);
     },
     "(a directory, not a file)"},
};

const ValueMap kFirst = {{"coins", int32_t{10}}, {"name", std::string("first")}, {"volume", 0.5f}};
const ValueMap kSecond = {{"coins", int32_t{20}}, {"name", std::string("second")}, {"volume", 0.25f}};

} // namespace

class DamagedPreferenceFile : public PreferenceStoreTest, public ::testing::WithParamInterface<Damage> {
protected:
    // Writes each value set in turn: with two, the file holds the second and the backup the first.
    void WriteGenerations(std::initializer_list<const ValueMap*> generations) {
        PreferenceStore store(m_file);
        for (const ValueMap* values : generations) {
            Fill(store, *values);
            ASSERT_TRUE(store.Flush());
        }
    }
    std::string Damaged(const fs::path& p) const { return "'" + p.string() + "' is damaged"; }
    std::string MovedTo(const fs::path& p) const { return "moved it to '" + p.string() + "'"; }
};

TEST_P(DamagedPreferenceFile, BackupIsUsedAndTheDamagedFileIsKept) {
    WriteGenerations({&kFirst, &kSecond});
    GetParam().apply(m_file);
    const std::string damaged = Snapshot(m_file);

    rw::MemoryLogSink sink;
    PreferenceStore store(m_file);
    EXPECT_EQ(Describe(store.Values()), Describe(kFirst)) << "the backup holds the previous good write";
    EXPECT_EQ(Snapshot(DamagedCopy(m_file, 1)), damaged);
    EXPECT_FALSE(fs::exists(m_file));
    EXPECT_TRUE(sink.Contains(LogLevel::Warning, Damaged(m_file)));
    EXPECT_TRUE(sink.Contains(LogLevel::Warning, GetParam().reason));
    EXPECT_TRUE(sink.Contains(LogLevel::Warning, MovedTo(DamagedCopy(m_file, 1))));
    EXPECT_TRUE(sink.Contains(LogLevel::Warning, "Using the preference backup '" + Backup().string() + "'"));
    EXPECT_EQ(sink.Count(LogLevel::Error), 0u);

    // The next end of frame puts a good file back; the damaged copy stays as it is.
    ASSERT_TRUE(store.FlushIfDirty());
    sink.Clear();
    EXPECT_EQ(Describe(PreferenceStore(m_file).Values()), Describe(kFirst));
    EXPECT_EQ(sink.Count(LogLevel::Warning), 0u);
    EXPECT_EQ(Snapshot(DamagedCopy(m_file, 1)), damaged);
}

TEST_P(DamagedPreferenceFile, WithoutBackupDefaultsAreUsed) {
    WriteGenerations({&kFirst});
    ASSERT_FALSE(fs::exists(Backup()));
    GetParam().apply(m_file);
    const std::string damaged = Snapshot(m_file);

    rw::MemoryLogSink sink;
    PreferenceStore store(m_file);
    EXPECT_TRUE(store.Values().empty());
    EXPECT_EQ(Snapshot(DamagedCopy(m_file, 1)), damaged);
    EXPECT_TRUE(sink.Contains(LogLevel::Warning, Damaged(m_file)));
    EXPECT_TRUE(sink.Contains(LogLevel::Warning, MovedTo(DamagedCopy(m_file, 1))));
    EXPECT_TRUE(sink.Contains(LogLevel::Error, "starting from defaults"));
}

TEST_P(DamagedPreferenceFile, DamagedBackupIsSetAsideTooAndDefaultsAreUsed) {
    WriteGenerations({&kFirst, &kSecond});
    GetParam().apply(m_file);
    GetParam().apply(Backup());
    const std::string damagedBackup = Snapshot(Backup());

    rw::MemoryLogSink sink;
    PreferenceStore store(m_file);
    EXPECT_TRUE(store.Values().empty());
    EXPECT_TRUE(fs::exists(DamagedCopy(m_file, 1)));
    EXPECT_EQ(Snapshot(DamagedCopy(Backup(), 1)), damagedBackup);
    EXPECT_TRUE(sink.Contains(LogLevel::Warning, Damaged(m_file)));
    EXPECT_TRUE(sink.Contains(LogLevel::Warning, Damaged(Backup())));
    EXPECT_TRUE(sink.Contains(LogLevel::Warning, MovedTo(DamagedCopy(Backup(), 1))));
    EXPECT_TRUE(sink.Contains(LogLevel::Error, "starting from defaults"));
}

TEST_P(DamagedPreferenceFile, SecondDamageDoesNotOverwriteTheFirstCopy) {
    WriteGenerations({&kFirst});
    GetParam().apply(m_file);
    const std::string firstDamage = Snapshot(m_file);
    {
        PreferenceStore store(m_file);  // sets the first damage aside
        Fill(store, kSecond);
        ASSERT_TRUE(store.Flush());
    }
    GetParam().apply(m_file);
    const std::string secondDamage = Snapshot(m_file);

    rw::MemoryLogSink sink;
    PreferenceStore store(m_file);
    EXPECT_EQ(Snapshot(DamagedCopy(m_file, 1)), firstDamage);
    EXPECT_EQ(Snapshot(DamagedCopy(m_file, 2)), secondDamage);
    EXPECT_TRUE(sink.Contains(LogLevel::Warning, MovedTo(DamagedCopy(m_file, 2))));
}

INSTANTIATE_TEST_SUITE_P(Kinds, DamagedPreferenceFile, ::testing::ValuesIn(kDamages),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Current store and the PlayerPrefs facade -------------------------------------

TEST_F(PreferenceStoreTest, FacadeWithoutAStoreLogsTheFixAndReturnsDefaults) {
    PreferenceStore::SetCurrent(nullptr);
    rw::MemoryLogSink sink;
    rw::PlayerPrefs::SetInt("coins", 5);
    EXPECT_EQ(rw::PlayerPrefs::GetInt("coins", 3), 3);
    EXPECT_EQ(rw::PlayerPrefs::GetFloat("volume", 0.5f), 0.5f);
    EXPECT_EQ(rw::PlayerPrefs::GetString("name", "dflt"), "dflt");
    EXPECT_FALSE(rw::PlayerPrefs::HasKey("coins"));
    rw::PlayerPrefs::Save();
    EXPECT_EQ(sink.Count(LogLevel::Error), 6u) << "one error per call";
    EXPECT_TRUE(sink.Contains(LogLevel::Error,
                              "PlayerPrefs.GetInt: no preference store: create a rw::Runtime or call "
                              "PreferenceStore::SetCurrent"));
}

TEST_F(PreferenceStoreTest, FacadeForwardsToTheCurrentStoreUntilItIsDestroyed) {
    {
        PreferenceStore store;
        PreferenceStore::SetCurrent(&store);
        rw::MemoryLogSink sink;
        rw::PlayerPrefs::SetInt("coins", 5);
        rw::PlayerPrefs::SetFloat("volume", 0.25f);
        rw::PlayerPrefs::SetString("name", "Rinse");
        EXPECT_EQ(rw::PlayerPrefs::GetInt("coins"), 5);
        EXPECT_EQ(rw::PlayerPrefs::GetFloat("volume"), 0.25f);
        EXPECT_EQ(rw::PlayerPrefs::GetString("name"), "Rinse");
        EXPECT_EQ(store.GetInt("coins"), 5);
        rw::PlayerPrefs::DeleteKey("coins");
        EXPECT_FALSE(rw::PlayerPrefs::HasKey("coins"));
        rw::PlayerPrefs::DeleteAll();
        EXPECT_TRUE(store.Values().empty());
        EXPECT_EQ(sink.Count(LogLevel::Warning), 0u);
    }
    EXPECT_EQ(PreferenceStore::Current(), nullptr) << "a destroyed store is not left dangling";
}
