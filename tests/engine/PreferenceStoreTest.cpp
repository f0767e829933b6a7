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
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <xmmintrin.h>

#include <nlohmann/json.hpp>

#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "engine/UntrustedInput.h"

namespace fs = std::filesystem;
using rw::LogLevel;
using rw::PreferenceStore;
using ValueMap = std::map<std::string, PreferenceStore::Value, std::less<>>;

namespace {

// The stream is binary, so the bytes come back unchanged. A file that cannot be opened gives the
// same empty string as an empty one; no error is raised.
std::string ReadText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Replaces what the file held. It neither creates missing directories nor reports a failed write,
// so the parent directory must exist before the call.
void WriteText(const fs::path& p, const std::string& text) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << text;
}

// A comparable, readable form of a value map (floats by their bits, so NaN and -0 count).
std::string Describe(const ValueMap& values) {
    // The map is sorted by key, so equal maps give equal text, and a failed EXPECT_EQ shows the
    // differing line.
    std::ostringstream s;
    for (const auto& [key, value] : values) {
        // Dumping the key as JSON quotes and escapes it, so a newline or NUL inside a key cannot
        // split or cut short its line.
        s << nlohmann::json(key).dump() << '=';
        if (const auto* i = std::get_if<int32_t>(&value)) {
            s << "int " << *i;
        } else if (const auto* f = std::get_if<float>(&value)) {
            uint32_t bits;
            // Comparing floats with == would call a NaN unequal to itself and -0 equal to 0. The
            // copied bits tell such values apart.
            std::memcpy(&bits, f, 4);
            // std::hex stays set on the stream, so std::dec has to undo it; otherwise a later int
            // 20 would print as 14.
            s << "float 0x" << std::hex << bits << std::dec << " (" << *f << ")";
        } else {
            s << "string " << nlohmann::json(std::get<std::string>(value)).dump();
        }
        s << '\n';
    }
    return s.str();
}

// What is at a path: file bytes, a directory's entries and their bytes, or the kind of
// anything else (never opened: a pipe would block).
std::string Snapshot(const fs::path& p) {
    // symlink_status does not follow links. A link to a device is reported as a link with its
    // target, where following it could mean reading without end.
    const auto status = fs::symlink_status(p);
    if (fs::is_fifo(status)) return "fifo";
    if (fs::is_socket(status)) return "socket";
    if (fs::is_symlink(status)) return "link:" + fs::read_symlink(p).string();
    if (fs::is_directory(status)) {
        std::string out = "dir:";
        // Entries are read one level deep and in an unspecified order. The directories compared
        // through this function hold a single file, so their text is stable.
        for (const auto& e : fs::directory_iterator(p))
            out += e.path().filename().string() + "=" + ReadText(e.path()) + ";";
        return out;
    }
    return fs::exists(p) ? "file:" + ReadText(p) : "none";
}

// Builds the float by copying, with no arithmetic or conversion that could alter a NaN's payload
// or flush a denormal: 0x80000001 becomes the negative denormal nearest zero.
float FromBits(uint32_t bits) {
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

// Gives each test a directory of its own and the path of a preference file in it that does not
// exist yet. Stores are locals of the test body, so their exit writes happen before TearDown
// removes the directory.
class PreferenceStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The counter separates tests within one process, the process id below separates processes
        // running at the same time.
        static int counter = 0;
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "-" + info->name();
        // Names of parameterized tests contain slashes, which would turn the one directory name
        // into several nested ones.
        for (char& c : name)
            if (c == '/') c = '_';
        m_dir = fs::temp_directory_path() /
                ("rw-prefs-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" + name);
        // Process ids are reused, so an earlier run that was killed may have left a directory of
        // this name behind.
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        m_file = m_dir / "prefs.json";
    }
    void TearDown() override { fs::remove_all(m_dir); }

    fs::path Backup() const { return m_file.string() + ".bak"; }
    // Writes each value set in turn: with two, the file holds the second and the backup the first.
    void WriteGenerations(std::initializer_list<const std::map<std::string, PreferenceStore::Value, std::less<>>*> generations);
    // Copies are numbered from 1 for each original by itself: prefs.json.damaged-1 and
    // prefs.json.bak.damaged-1 can exist side by side.
    fs::path DamagedCopy(const fs::path& of, int n) const { return of.string() + ".damaged-" + std::to_string(n); }

    fs::path m_dir;
    fs::path m_file;
};

// Clears the store first, so that it ends up with exactly these values and nothing from an earlier
// fill or from the file it loaded.
void Fill(PreferenceStore& store, const ValueMap& values) {
    store.DeleteAll();
    for (const auto& [key, value] : values) {
        if (const auto* i = std::get_if<int32_t>(&value)) store.SetInt(key, *i);
        else if (const auto* f = std::get_if<float>(&value)) store.SetFloat(key, *f);
        else store.SetString(key, std::get<std::string>(value));
    }
}

// One store writes the sets in turn, and each flush moves the previous set to the backup; a single
// set therefore leaves no backup at all. A failed ASSERT here returns from this helper, not from
// the calling test.
void PreferenceStoreTest::WriteGenerations(std::initializer_list<const ValueMap*> generations) {
    PreferenceStore store(m_file);
    for (const ValueMap* values : generations) {
        Fill(store, *values);
        ASSERT_TRUE(store.Flush());
    }
}

} // namespace

// ---- Values ---------------------------------------------------------------------

TEST_F(PreferenceStoreTest, AwkwardKeysStringsAndFloatsRoundTripExactly) {
    // The strings with a NUL are given their lengths, 7 and 9, because a plain literal would end
    // at the first NUL. Several others look like JSON syntax, which must be escaped on writing.
    // The last NaN has its quiet bit clear, so a trip through double would change its bits.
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
    // A second store on the same path has nothing but the file to go by, so equality here covers
    // both writing and parsing.
    PreferenceStore loaded(m_file);
    EXPECT_EQ(Describe(loaded.Values()), Describe(values));
    // Count takes in the given level and the levels above it, as the expected numbers of the write
    // failure tests show, so zero here rules out errors as well as warnings.
    EXPECT_EQ(sink.Count(LogLevel::Warning), 0u);
    EXPECT_FALSE(loaded.IsDirty());
    EXPECT_EQ(loaded.GetString(std::string("nul\0key", 7)), std::string("nul\0value", 9));
}

// Flush-to-zero and denormals-are-zero on this thread while it lives (the ray
// queries turn both on for the thread they run on).
struct FlushToZero {
    // The member initializer runs before the constructor's body, so this holds the mode from
    // before the change, and the destructor can put back exactly that.
    unsigned saved = _mm_getcsr();
    // In the SSE control register, 0x8000 flushes denormal results to zero and 0x0040 treats
    // denormal operands as zero. The other bits, such as rounding, are kept.
    FlushToZero() { _mm_setcsr(saved | 0x8040u); }
    ~FlushToZero() { _mm_setcsr(saved); }
};

TEST_F(PreferenceStoreTest, EveryFloatBitPatternSurvivesTheFileAlsoWithFlushToZero) {
    for (bool flush : {false, true}) {
        SCOPED_TRACE(flush ? "flush-to-zero" : "default float mode");
        // Declared ahead of the stores and empty in the first pass. In the second the mode lasts
        // to the end of the loop body, so it covers writing, loading and describing alike.
        std::optional<FlushToZero> mode;
        if (flush) mode.emplace();
        // The fixed seed makes both passes, and every run, use the same patterns, so a failure can
        // be repeated.
        std::mt19937 rng(20240611);
        ValueMap values;
        // A sample of the 2^32 patterns. About 1 in 256 random patterns has an exponent of all
        // ones (infinity or NaN) and as many an exponent of zero, so some 16 of each kind are
        // expected among 4000.
        for (int i = 0; i < 4000; ++i) values.emplace("f" + std::to_string(i), FromBits(rng()));
        // Neighbours of awkward decimal boundaries.
        for (uint32_t bits : {0x00000001u, 0x007fffffu, 0x00800000u, 0x3f7fffffu, 0x3f800001u, 0x4b7fffffu,
                              0x4b800001u, 0x7f7fffffu, 0x80000001u, 0xff7fffffu})
            values.emplace("b" + std::to_string(bits), FromBits(bits));
        {
            PreferenceStore store(m_file);
            // In the second pass the store has loaded the first pass's file, which Fill clears
            // before setting the values again. Flush is used because it writes whether or not the
            // store counts as changed.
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
    // The two reads with the wrong type left the stored float as it was.
    EXPECT_EQ(store.GetFloat("volume"), 1.5f);

    store.SetInt("volume", 3);
    EXPECT_EQ(store.GetInt("volume"), 3);
    EXPECT_EQ(store.GetFloat("volume", 9.0f), 9.0f);
    store.SetString("volume", "loud");
    EXPECT_EQ(store.GetString("volume"), "loud");
    EXPECT_EQ(store.GetInt("volume", -4), -4);
    // A key has one value whatever its type: the float, the int and the string replaced one
    // another and did not pile up as three entries.
    EXPECT_EQ(store.Values().size(), 1u);

    EXPECT_EQ(store.GetInt("missing", 11), 11);
    EXPECT_EQ(store.GetFloat("missing", 2.5f), 2.5f);
    EXPECT_EQ(store.GetString("missing", "dflt"), "dflt");
}

TEST_F(PreferenceStoreTest, HasDeleteAndDeleteAllMarkDirtyOnlyOnRealChanges) {
    PreferenceStore store(m_file);
    EXPECT_FALSE(store.IsDirty());
    // Deleting a key that is not there and emptying an empty store must not count as changes, or
    // they would cost a write of identical content.
    store.DeleteKey("nothing");
    store.DeleteAll();
    EXPECT_FALSE(store.IsDirty()) << "nothing changed";

    store.SetInt("a", 1);
    store.SetString("b", "x");
    ASSERT_TRUE(store.FlushIfDirty());
    // The values equal those just written, so the store compares before it marks itself dirty.
    // Save alone does not make it dirty either, and the count stays at the one write above.
    store.SetInt("a", 1);
    store.SetString("b", "x");
    store.Save();
    EXPECT_FALSE(store.IsDirty()) << "same values again are no change";
    EXPECT_TRUE(store.FlushIfDirty());
    EXPECT_EQ(store.WriteCount(), 1u);

    store.SetFloat("z", 0.0f);
    ASSERT_TRUE(store.FlushIfDirty());
    // 0.0f == -0.0f is true in C++, so a plain comparison would drop this change; the store has to
    // look at the bits.
    store.SetFloat("z", -0.0f);
    EXPECT_TRUE(store.IsDirty()) << "-0 is a different float";
    store.SetInt("z", 0);
    EXPECT_TRUE(store.HasKey("z"));

    store.DeleteKey("a");
    EXPECT_FALSE(store.HasKey("a"));
    EXPECT_TRUE(store.HasKey("b"));
    ASSERT_TRUE(store.FlushIfDirty());
    // Emptying the store is a change like any other. If it were not written, the deleted keys
    // would come back from the file at the next load.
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
    // The four calls below are each refused before anything is stored: no value is kept, the store
    // stays clean, and each logs one error.
    store.SetString("name", "bad \xff byte");
    store.SetInt("bad key \xc0\xaf", 1);              // overlong '/'
    store.SetString("surrogate", "\xed\xa0\x80");     // U+D800
    store.SetString("cut", "\xe6\xb0");               // a three-byte form cut short
    EXPECT_TRUE(store.Values().empty());
    EXPECT_FALSE(store.IsDirty());
    EXPECT_EQ(sink.Count(LogLevel::Error), 4u);
    EXPECT_TRUE(sink.Contains(LogLevel::Error, "not valid UTF-8"));
    EXPECT_TRUE(sink.Contains(LogLevel::Error, "the string for key \"name\""));
    // Both bytes of the bad sequence appear as their own U+FFFD, whose UTF-8 form is EF BF BD. The
    // key's readable part is kept, so the log still shows which call was wrong.
    EXPECT_TRUE(sink.Contains(LogLevel::Error, "the key \"bad key \xEF\xBF\xBD\xEF\xBF\xBD\"")) << "named, shown safely";
    // The message quotes the rejected text, so the log line itself would be invalid UTF-8 if the
    // bytes were copied into it.
    for (const auto& r : sink.Records()) EXPECT_TRUE(rw::untrusted::IsUtf8(r.text)) << r.text;
    store.SetString("fine", "\xf0\x9f\x9a\xbf");     // U+1F6BF is fine
    EXPECT_TRUE(store.HasKey("fine"));
}

TEST_F(PreferenceStoreTest, PathsThatAreNotUtf8AreLoggedWithReplacementCharacters) {
    // The bytes 0xff and 0xfe occur nowhere in valid UTF-8, yet Linux accepts them in file names.
    const fs::path dir = m_dir / "data-\xff\xfe";
    const fs::path file = dir / "prefs.json";
    fs::create_directories(dir);
    // Content that does not parse makes the store log a warning naming the path, which is what
    // this test needs.
    WriteText(file, "not a preference file");
    rw::MemoryLogSink sink;
    {
        PreferenceStore store(file);
        store.SetString("name", "Rinse");
        ASSERT_TRUE(store.FlushIfDirty());
    }
    // Replacement applies to the log text alone. Had the store opened the replaced name, the value
    // would have landed in some other directory.
    EXPECT_EQ(PreferenceStore(file).GetString("name"), "Rinse");
    ASSERT_TRUE(sink.Contains(LogLevel::Warning, "data-\xEF\xBF\xBD\xEF\xBF\xBD/prefs.json' is damaged"));
    for (const auto& r : sink.Records()) EXPECT_TRUE(rw::untrusted::IsUtf8(r.text)) << r.text;
}

// ---- Writes ---------------------------------------------------------------------

TEST_F(PreferenceStoreTest, ManyChangesCostOneWritePerFlush) {
    PreferenceStore store(m_file);
    // 500 changes to one key and 50 new keys are held in memory and go out together in the first
    // flush. The last value set, 499, is the one found in the file.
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
    // After this third write the file holds 30 and the backup 20, while 10 is gone: there is one
    // backup, not a history.
    store.SetInt("coins", 30);
    ASSERT_TRUE(store.Flush());

    EXPECT_EQ(PreferenceStore(m_file).GetInt("coins"), 30);
    // The backup has the same format as the file, so a store can be opened on it directly.
    EXPECT_EQ(PreferenceStore(Backup()).GetInt("coins"), 20);
    std::vector<std::string> names;
    // Comparing the whole listing catches a leftover of any name. It is sorted because directory
    // iteration has no defined order.
    for (const auto& e : fs::directory_iterator(m_dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"prefs.json", "prefs.json.bak"}));
}

// A write killed before its rename leaves its temporaries; opening removes exactly those.
TEST_F(PreferenceStoreTest, OpeningRemovesTheTemporariesOfKilledWritesAndNothingElse) {
    {
        PreferenceStore store(m_file);
        store.SetInt("coins", 7);
        ASSERT_TRUE(store.Flush());
    }
    // These fit the names that get removed: six letters or digits after 'prefs.json.tmp-', or
    // exactly 'prefs.json.bak.tmp-link'.
    const std::vector<std::string> leftovers = {"prefs.json.tmp-a1B2c3", "prefs.json.tmp-ZZZZZZ",
                                                "prefs.json.bak.tmp-link"};
    // Near misses that must stay: three or seven characters in place of six, a dot among the six,
    // another file's name, an X for the dash, and one character too many after 'link'.
    const std::vector<std::string> others = {
        "prefs.json.tmp-abc",     "prefs.json.tmp-abcdefg", "prefs.json.tmp-ab.cde", "prefs.json.damaged-1",
        "other.json.tmp-a1B2c3",  "prefs.json.tmpXa1B2c3",  "notes.txt",             "prefs.json.bak.tmp-linkX"};
    for (int i = 0; i < 300; ++i) {  // as many kills would leave
        char name[32];
        // k and five digits make the six characters the pattern asks for, as in k00007. The
        // longest name has 21 characters, so the buffer of 32 has room.
        std::snprintf(name, sizeof name, "prefs.json.tmp-k%05d", i);
        WriteText(m_dir / name, "{\"partial\":");
    }
    for (const auto& n : leftovers) WriteText(m_dir / n, "partial");
    for (const auto& n : others) WriteText(m_dir / n, "keep me");
    fs::create_directory(m_dir / "prefs.json.tmp-dir123");  // not a file we make
    // Six matching characters again, but a symbolic link. It must stay, and so must its target,
    // notes.txt, which a cleanup that followed links could hit.
    fs::create_symlink(m_dir / "notes.txt", m_dir / "prefs.json.tmp-link12");

    rw::MemoryLogSink sink;
    PreferenceStore store(m_file);
    EXPECT_EQ(store.GetInt("coins"), 7);
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(m_dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    std::vector<std::string> expected = others;
    // The store's own file, the directory and the link are expected besides the near misses. The
    // removed ones are the 300 from the loop and the 3 leftovers, hence 303 in the log.
    expected.insert(expected.end(), {"prefs.json", "prefs.json.tmp-dir123", "prefs.json.tmp-link12"});
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected);
    for (const auto& n : others) EXPECT_EQ(ReadText(m_dir / n), "keep me");
    EXPECT_TRUE(sink.Contains(LogLevel::Info, "Removed 303 temporary file(s)"));
}

TEST_F(PreferenceStoreTest, MissingFileStartsEmptyQuietlyAndTheFirstWriteCreatesTheDirectory) {
    // Two directory levels are missing here, so the first write has to create the whole chain and
    // not just the last directory.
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
    // The second write put 20 in the file and left 10 as the backup, so losing the file takes the
    // store back by one write.
    EXPECT_EQ(store.GetInt("coins"), 10);
    EXPECT_TRUE(sink.Contains(LogLevel::Warning, "'" + m_file.string() + "' is missing; using its backup"));
    // The store is dirty although nobody set a value. Without this FlushIfDirty would do nothing,
    // and the backup would stay the one copy.
    EXPECT_TRUE(store.IsDirty()) << "a good file is put back at the next flush";
}

// A disk that stays unwritable: the values stay, the log says so once, and retries
// back off from 0.1 s, doubling, up to 5 s of real time (a file where the data
// directory should be fails even for root).
TEST_F(PreferenceStoreTest, WriteFailureKeepsValuesLogsOnceAndRetriesWithBackOff) {
    const fs::path blocker = m_dir / "blocker";
    WriteText(blocker, "a file where the data directory should be");
    const fs::path file = blocker / "prefs.json";
    double now = 1000.0;
    rw::MemoryLogSink sink;
    // The clock lambda holds a reference to now, so assigning to now moves the store's time, and
    // now must be declared before the store to outlive it. The empty readError injects no read
    // failures.
    PreferenceStore store(file, {.clock = [&] { return now; }, .readError = {}});
    store.SetInt("coins", 42);
    EXPECT_FALSE(store.FlushIfDirty());
    EXPECT_TRUE(store.IsWriteFailing());
    EXPECT_TRUE(store.IsDirty());
    EXPECT_EQ(store.GetInt("coins"), 42);

    // Retries after 0.1, 0.2, 0.4, ... s, at most 5 s apart. Inside each delay no frame
    // tries: with the way cleared for that while, nothing is written.
    double last = now;
    // The delays double from 0.1 to 3.2, and the next, 6.4, is cut to 5. The three fives show that
    // it stays there.
    for (double delay : {0.1, 0.2, 0.4, 0.8, 1.6, 3.2, 5.0, 5.0, 5.0}) {
        SCOPED_TRACE(delay);
        // With the blocker gone, an attempt made too early would succeed and create a directory in
        // its place. The ASSERT after the frames looks for just that.
        fs::remove(blocker);
        for (now = last; now < last + delay - 0.002; now += 1.0 / 60) EXPECT_FALSE(store.FlushIfDirty());
        // The checks stand 1 ms before and 1 ms after the end of the delay, so rounding in the
        // summed times cannot decide the result.
        now = last + delay - 0.001;
        EXPECT_FALSE(store.FlushIfDirty());
        ASSERT_FALSE(fs::exists(blocker)) << "no attempt inside the delay";
        // The obstacle has to be back before the clock passes the delay, or the retry would
        // succeed and end the sequence.
        WriteText(blocker, "in the way again");
        now = last + delay + 0.001;
        EXPECT_FALSE(store.FlushIfDirty());  // the retry, failing again
        // The next delay counts from the retry that just failed, not from the first failure: with
        // the first at 1000, the retries come at 1000.101, then 1000.302.
        last = now;
    }
    // That one line is an error, which Count includes when asked for warnings. The nine failed
    // retries have added nothing.
    EXPECT_EQ(sink.Count(LogLevel::Warning), 1u) << "one line when writing starts failing, nothing more";
    EXPECT_TRUE(sink.Contains(LogLevel::Error, "Could not write the preference file '" + file.string() + "'"));

    // The disk comes back: the next retry writes, and the log says so once.
    fs::remove(blocker);
    now = last + 5.001;
    EXPECT_TRUE(store.FlushIfDirty());
    EXPECT_FALSE(store.IsWriteFailing());
    // Just the successful write counts; the ten failed attempts before it do not.
    EXPECT_EQ(store.WriteCount(), 1u);
    EXPECT_TRUE(sink.Contains(LogLevel::Info, "is written again"));
    EXPECT_EQ(PreferenceStore(file).GetInt("coins"), 42);

    // A later failure starts again from the shortest delay, with one new line.
    fs::remove_all(blocker);
    WriteText(blocker, "in the way again");
    store.SetInt("coins", 43);
    EXPECT_FALSE(store.FlushIfDirty());
    EXPECT_EQ(sink.Count(LogLevel::Error), 2u);
    fs::remove(blocker);
    // 0.101 s is enough after this failure, so the successful write has put the delay back from 5
    // s to 0.1 s.
    now += 0.101;
    EXPECT_TRUE(store.FlushIfDirty());
}

TEST_F(PreferenceStoreTest, ExitAndFlushWriteWhateverTheRetryDelay) {
    const fs::path blocker = m_dir / "blocker";
    const fs::path file = blocker / "prefs.json";
    // The clock stands still in this test, so a retry delay, once begun, never runs out by itself.
    // The writes that succeed below do so despite the delay.
    double now = 0.0;
    {
        WriteText(blocker, "in the way");
        PreferenceStore store(file, {.clock = [&] { return now; }, .readError = {}});
        store.SetInt("coins", 1);
        EXPECT_FALSE(store.FlushIfDirty());
        fs::remove(blocker);
        EXPECT_FALSE(store.FlushIfDirty()) << "inside the delay";
        EXPECT_TRUE(store.Flush()) << "an explicit flush tries at once";
        fs::remove_all(blocker);
        WriteText(blocker, "in the way");
        store.SetInt("coins", 2);
        // This attempt is made at once, because the successful Flush ended the earlier delay. It
        // fails and starts a new one, so the destructor has to write inside a delay.
        EXPECT_FALSE(store.FlushIfDirty());
        fs::remove(blocker);
    }  // the exit write
    EXPECT_EQ(PreferenceStore(file).GetInt("coins"), 2);

    // The sink lives outside the block because the message comes from the store's destructor.
    rw::MemoryLogSink sink;
    {
        // Blocker is a directory again after the exit write. This time a file stays in the way
        // until the store is destroyed, so its last attempt fails and the loss is logged.
        fs::remove_all(blocker);
        WriteText(blocker, "in the way");
        PreferenceStore store(file, {.clock = [&] { return now; }, .readError = {}});
        store.SetInt("coins", 3);
    }
    EXPECT_TRUE(sink.Contains(LogLevel::Error, "Exiting with preference changes that were not saved"));
}

TEST_F(PreferenceStoreTest, InMemoryStoreNeverTouchesDisk) {
    PreferenceStore store;
    store.SetInt("coins", 1);
    EXPECT_TRUE(store.IsDirty());
    // With no file, both flushes report success and clear the dirty flag but count no write, so
    // callers need not treat such a store differently.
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
        // No flush follows: the destructor at the end of the block is the one thing that can bring
        // the value to disk.
        store.SetFloat("volume", 0.75f);
    }
    EXPECT_EQ(PreferenceStore(m_file).GetFloat("volume"), 0.75f);
}

// ---- Damaged files --------------------------------------------------------------

namespace {

// One way to ruin a preference file. The name becomes part of the test's name, and the reason is
// searched for as a substring of the log, so it may be part of the message.
struct Damage {
    const char* name;
    std::function<void(const fs::path&)> apply;  // damages the good file at the path
    const char* reason;                          // what the log gives as the cause
};

// googletest finds this by argument-dependent lookup and prints the case's name in failure
// messages in place of the struct's raw bytes.
void PrintTo(const Damage& d, std::ostream* os) { *os << d.name; }

// Each function expects a good file at its path. ForeignText and ForeignJson work the file's size
// into their text, and it is read while the argument is built, before WriteText truncates the
// file.
const Damage kDamages[] = {
    {"Truncated",
     [](const fs::path& p) {
         // The text is read before it is overwritten, and cut to two thirds: 300 bytes would
         // become 200, which leaves the JSON unclosed.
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
         // ordered_json keeps the members in the file's order, so the rewritten file differs in
         // its int values and not in its arrangement.
         auto doc = nlohmann::ordered_json::parse(ReadText(p));
         // Coins goes from 10 to 11 while the checksum stays as written. The result is valid JSON
         // of the right shape, so the checksum is what gives it away.
         for (auto& e : doc["values"])
             if (e["type"] == "int") e["value"] = e["value"].get<int>() + 1;
         WriteText(p, doc.dump(1, '\t'));
     },
     "(checksum mismatch)"},
    {"NestedTooDeeply",
     [](const fs::path& p) {
         // A valid preference file whose version is an array nested 100000 deep.
         auto doc = nlohmann::ordered_json::parse(ReadText(p));
         doc["version"] = "@";
         std::string text = doc.dump();
         // The nesting is put into the finished text in place of the marker's three characters,
         // quotes included. Building it in the document would make dump() recurse once per level.
         text.replace(text.find("\"@\""), 3, std::string(100000, '[') + std::string(100000, ']'));
         WriteText(p, text);
     },
     "(nested too deeply"},
    {"NestedTooDeeplyPlainArray",
     [](const fs::path& p) { WriteText(p, std::string(200000, '[') + std::string(200000, ']')); },
     "(nested too deeply"},
    {"NamedPipeInPlace",
     [](const fs::path& p) {
         // mkfifo fails when the name is taken, so the file has to go first.
         fs::remove(p);
         ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0);  // no writer: a blocking open waits for ever
     },
     "(a named pipe, not a file)"},
    {"SocketInPlace",
     [](const fs::path& p) {
         fs::remove(p);
         // Bound at a short path (socket paths are limited), then moved into place.
         const fs::path shortPath = fs::temp_directory_path() / ("rw-sock-" + std::to_string(::getpid()));
         // bind fails if the path exists, for instance after an interrupted run with the same
         // process id.
         fs::remove(shortPath);
         const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
         sockaddr_un addr{};
         addr.sun_family = AF_UNIX;
         // The structure was zeroed and the last byte is left out of the copy, so the path stays
         // terminated.
         std::strncpy(addr.sun_path, shortPath.c_str(), sizeof addr.sun_path - 1);
         ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
         ::close(sock);  // the socket file stays
         // Renaming works because both paths lie under the temporary directory; a rename cannot
         // cross file systems.
         fs::rename(shortPath, p);
     },
     "(a socket, not a file)"},
    {"LinkToADevice",
     [](const fs::path& p) {
         fs::remove(p);
         // The store must look through the link to see that it leads to a device, and it reports
         // the device. What gets set aside is the link itself, which Snapshot compares by its
         // target.
         fs::create_symlink("/dev/zero", p);  // reads without end
     },
     "(a character device, not a file)"},
    {"DirectoryInPlace",
     [](const fs::path& p) {
         // The old content is kept inside the new directory, so the snapshot can show that the
         // directory was moved along with what it held.
         std::string previous = ReadText(p);
         fs::remove(p);
         fs::create_directory(p);
         WriteText(p / "inside.txt", previous);
     },
     "(a directory, not a file)"},
};

// The two sets have the same keys but differ in every value, so Describe shows which generation a
// store has loaded.
const ValueMap kFirst = {{"coins", int32_t{10}}, {"name", std::string("first")}, {"volume", 0.5f}};
const ValueMap kSecond = {{"coins", int32_t{20}}, {"name", std::string("second")}, {"volume", 0.25f}};

} // namespace

class DamagedPreferenceFile : public PreferenceStoreTest, public ::testing::WithParamInterface<Damage> {
protected:
    std::string Damaged(const fs::path& p) const { return "'" + p.string() + "' is damaged"; }
    std::string MovedTo(const fs::path& p) const { return "moved it to '" + p.string() + "'"; }
};

TEST_P(DamagedPreferenceFile, BackupIsUsedAndTheDamagedFileIsKept) {
    WriteGenerations({&kFirst, &kSecond});
    GetParam().apply(m_file);
    // Taken before the store opens the file, so the comparison below shows that the damaged
    // content was moved aside unchanged.
    const std::string damaged = Snapshot(m_file);

    rw::MemoryLogSink sink;
    PreferenceStore store(m_file);
    EXPECT_EQ(Describe(store.Values()), Describe(kFirst)) << "the backup holds the previous good write";
    EXPECT_EQ(Snapshot(DamagedCopy(m_file, 1)), damaged);
    // The damaged file was moved, not copied. Its place stays empty until the next flush.
    EXPECT_FALSE(fs::exists(m_file));
    EXPECT_TRUE(sink.Contains(LogLevel::Warning, Damaged(m_file)));
    EXPECT_TRUE(sink.Contains(LogLevel::Warning, GetParam().reason));
    EXPECT_TRUE(sink.Contains(LogLevel::Warning, MovedTo(DamagedCopy(m_file, 1))));
    EXPECT_TRUE(sink.Contains(LogLevel::Warning, "Using the preference backup '" + Backup().string() + "'"));
    // Falling back to the backup is a warning. Errors are kept for the cases below, where nothing
    // can be recovered.
    EXPECT_EQ(sink.Count(LogLevel::Error), 0u);

    // The next end of frame puts a good file back; the damaged copy stays as it is.
    ASSERT_TRUE(store.FlushIfDirty());
    // Drops the warnings of the recovery, so the count after reloading speaks for the rewritten
    // file alone.
    sink.Clear();
    EXPECT_EQ(Describe(PreferenceStore(m_file).Values()), Describe(kFirst));
    EXPECT_EQ(sink.Count(LogLevel::Warning), 0u);
    EXPECT_EQ(Snapshot(DamagedCopy(m_file, 1)), damaged);
}

TEST_P(DamagedPreferenceFile, WithoutBackupDefaultsAreUsed) {
    // A single generation has nothing before it to become a backup, which the next line makes sure
    // of.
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
    // Both files are damaged the same way, so the store tries each in turn, sets each aside under
    // its own name, and then has no values left to use.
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
        // Opening moves the damaged file to damaged-1, and the flush puts a good file with kSecond
        // in its place, ready to be damaged again.
        PreferenceStore store(m_file);  // sets the first damage aside
        Fill(store, kSecond);
        ASSERT_TRUE(store.Flush());
    }
    GetParam().apply(m_file);
    const std::string secondDamage = Snapshot(m_file);

    rw::MemoryLogSink sink;
    PreferenceStore store(m_file);
    EXPECT_EQ(Snapshot(DamagedCopy(m_file, 1)), firstDamage);
    // Number 1 is taken, so the second copy gets 2. Reusing the number would destroy the first
    // copy, which may be all that is left of the user's values.
    EXPECT_EQ(Snapshot(DamagedCopy(m_file, 2)), secondDamage);
    EXPECT_TRUE(sink.Contains(LogLevel::Warning, MovedTo(DamagedCopy(m_file, 2))));
}

// The lambda turns each case's name into the last part of the test name, which googletest requires
// to be unique and free of punctuation.
INSTANTIATE_TEST_SUITE_P(Kinds, DamagedPreferenceFile, ::testing::ValuesIn(kDamages),
                         [](const auto& info) { return std::string(info.param.name); });

// Something other than a file where the backup goes is set aside once, not warned
// about at every write.
TEST_F(PreferenceStoreTest, ADirectoryWhereTheBackupGoesIsSetAsideOnce) {
    WriteGenerations({&kFirst});
    fs::create_directory(Backup());
    WriteText(Backup() / "inside.txt", "keep");
    rw::MemoryLogSink sink;
    PreferenceStore store(m_file);
    // Each pass changes coins, so each flush really writes. After the fourth the file holds 4 and
    // the backup 3, which also shows that backups work again once the directory is out of the way.
    for (int i = 1; i <= 4; ++i) {
        store.SetInt("coins", i);
        ASSERT_TRUE(store.FlushIfDirty());
    }
    EXPECT_EQ(sink.Count(LogLevel::Warning), 1u) << "one warning, no errors";
    EXPECT_TRUE(sink.Contains(LogLevel::Warning, "(a directory, not a file)"));
    EXPECT_EQ(ReadText(DamagedCopy(Backup(), 1) / "inside.txt"), "keep");
    EXPECT_EQ(PreferenceStore(Backup()).GetInt("coins"), 3);
}

// ---- Files that cannot be read for a reason that says nothing of their content --------

namespace {

struct ReadFailure {
    const char* name;
    int error;
};
void PrintTo(const ReadFailure& f, std::ostream* os) { *os << f.name; }

// EMFILE means that this process has reached its own limit of open files, ENFILE that the whole
// system has.
const ReadFailure kReadFailures[] = {
    {"NoPermission", EACCES}, {"IoError", EIO}, {"NoFileHandles", EMFILE}, {"SystemFileTable", ENFILE},
    {"NoMemory", ENOMEM},
};

} // namespace

// `failing` fails to open with the given error until `failing` is cleared; the clock is fake.
class UnreadablePreferenceFile : public PreferenceStoreTest, public ::testing::WithParamInterface<ReadFailure> {
protected:
    // Both lambdas read the fixture's members when called, so a test can change the failing path
    // or the time after the store was built. Zero means no error; once failing is cleared, the
    // empty path matches no file.
    PreferenceStore::Seams Seams() {
        return {.clock = [this] { return now; },
                .readError = [this](const fs::path& p) { return p == failing ? GetParam().error : 0; }};
    }
    fs::path failing;
    double now = 0.0;
};

TEST_P(UnreadablePreferenceFile, TheNewestFileIsNeverSetAsideNorWrittenOverWhileUnread) {
    WriteGenerations({&kFirst, &kSecond});
    const std::string newest = Snapshot(m_file), backup = Snapshot(Backup());
    failing = m_file;
    rw::MemoryLogSink sink;
    {
        PreferenceStore store(m_file, Seams());
        EXPECT_EQ(Describe(store.Values()), Describe(kFirst)) << "the backup's values, as a read-only stand-in";
        // Unlike after a missing or damaged file, the backup's values do not make the store dirty,
        // since writing them back would replace newer values with older ones.
        EXPECT_FALSE(store.IsDirty());
        EXPECT_TRUE(sink.Contains(LogLevel::Error, "Could not read the preference file '" + m_file.string() + "' (" +
                                                       std::strerror(GetParam().error) + ")"));
        store.SetInt("coins", 99);
        // 600 frames of 1/60 s make 10 s, long enough to pass several retry delays. The file still
        // cannot be read, so no flush may succeed.
        for (int frame = 0; frame < 600; ++frame, now += 1.0 / 60) EXPECT_FALSE(store.FlushIfDirty());
        EXPECT_EQ(store.GetInt("coins"), 99);
        EXPECT_EQ(store.WriteCount(), 0u);
    }  // the exit write does not write over it either
    EXPECT_EQ(Snapshot(m_file), newest);
    EXPECT_EQ(Snapshot(Backup()), backup);
    EXPECT_FALSE(fs::exists(DamagedCopy(m_file, 1)));
    EXPECT_FALSE(fs::exists(DamagedCopy(Backup(), 1)));
    // Errors count at both levels, so equal counts of 2 mean that there were no plain warnings,
    // and that the retries in between logged nothing.
    EXPECT_EQ(sink.Count(LogLevel::Warning), 2u) << "one error at load, one at exit for the changes not saved";
    EXPECT_EQ(sink.Count(LogLevel::Error), 2u);
    EXPECT_TRUE(sink.Contains(LogLevel::Error, "Exiting with preference changes that were not saved"));
}

TEST_P(UnreadablePreferenceFile, OnceReadableItsValuesComeBackWithThisRunsChangesOnTop) {
    // The newest file has gems and level, which the backup lacks, and lacks volume, which the
    // backup has. The merged result thus shows which of the two it was built on.
    const ValueMap newest = {{"coins", int32_t{20}}, {"gems", int32_t{5}}, {"name", std::string("second")},
                             {"level", int32_t{8}}};
    WriteGenerations({&kFirst, &newest});
    failing = m_file;
    rw::MemoryLogSink sink;
    PreferenceStore store(m_file, Seams());
    store.SetInt("coins", 21);
    // The store has to remember the deletion itself. Working from its current values alone, it
    // would bring level back as 8 when the newest file is read.
    store.DeleteKey("level");  // not in the stand-in, but in the newest file
    store.SetString("extra", "new");
    EXPECT_FALSE(store.FlushIfDirty());

    failing.clear();  // the file can be read again (permissions fixed, handles free)
    now += 0.05;
    EXPECT_FALSE(store.FlushIfDirty()) << "inside the retry delay";
    // The clock is now exactly 0.1 s past the failed attempt at 0, and that is enough for a retry.
    now += 0.05;
    ASSERT_TRUE(store.FlushIfDirty());
    const ValueMap merged = {{"coins", int32_t{21}}, {"extra", std::string("new")}, {"gems", int32_t{5}},
                             {"name", std::string("second")}};
    EXPECT_EQ(Describe(store.Values()), Describe(merged));
    EXPECT_EQ(Describe(PreferenceStore(m_file).Values()), Describe(merged));
    EXPECT_EQ(Describe(PreferenceStore(Backup()).Values()), Describe(newest)) << "the newest file became the backup";
    EXPECT_TRUE(sink.Contains(LogLevel::Warning, "can be read now"));
    EXPECT_TRUE(sink.Contains(LogLevel::Info, "is written again"));
    EXPECT_EQ(sink.Count(LogLevel::Error), 1u);
}

TEST_P(UnreadablePreferenceFile, AnUnreadableBackupIsNotHiddenByANewFile) {
    WriteGenerations({&kFirst, &kSecond});
    fs::remove(m_file);  // lost; the backup is the newest copy left
    const std::string backup = Snapshot(Backup());
    failing = Backup();
    rw::MemoryLogSink sink;
    {
        PreferenceStore store(m_file, Seams());
        EXPECT_TRUE(store.Values().empty());
        store.SetInt("coins", 1);
        EXPECT_FALSE(store.FlushIfDirty());
    }
    // The store was dirty when it was destroyed, so this covers the exit write as well as the
    // flush.
    EXPECT_FALSE(fs::exists(m_file)) << "a new file would hide the backup at the next start";
    EXPECT_EQ(Snapshot(Backup()), backup);
    EXPECT_TRUE(sink.Contains(LogLevel::Error, "Could not read the preference backup"));
}

// The real thing, no seam: the process is out of file handles while the store opens
// (the limit binds root too). Neither file is set aside; the first flush after handles
// are free again reads the newest file and keeps what it held.
TEST_F(PreferenceStoreTest, OutOfFileHandlesAtOpenKeepsTheNewestFile) {
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizers' own memory checks need a pipe, so with no descriptor left they
    // report every virtual call as bad. The seam cases above cover EMFILE there.
    GTEST_SKIP() << "needs a build without sanitizers";
#endif
    const ValueMap newest = {{"coins", int32_t{20}}, {"level", int32_t{8}}};
    WriteGenerations({&kFirst, &newest});
    const std::string newestText = Snapshot(m_file);
    rw::MemoryLogSink sink;
    // Optional, so that the store can be built while the limit is tight and still be there after
    // the limit is restored.
    std::optional<PreferenceStore> store;
    {
        rlimit saved{};
        ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
        // dup returns the lowest free descriptor, so those below it are in use. If 0 to 4 are open
        // it gives 5, and a limit of 5 allows no number above 4.
        const int lowestFree = ::dup(0);
        ASSERT_GE(lowestFree, 0);
        ::close(lowestFree);
        rlimit tight = saved;
        // Just the soft limit is lowered. The hard limit stays, so the process may raise the soft
        // one again afterwards.
        tight.rlim_cur = static_cast<rlim_t>(lowestFree);  // no descriptor can be opened
        ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &tight), 0);
        store.emplace(m_file);
        ::setrlimit(RLIMIT_NOFILE, &saved);
    }
    EXPECT_TRUE(store->Values().empty()) << "the backup could not be opened either: defaults";
    EXPECT_EQ(Snapshot(m_file), newestText);
    EXPECT_FALSE(fs::exists(DamagedCopy(m_file, 1)));
    EXPECT_FALSE(fs::exists(DamagedCopy(Backup(), 1)));
    EXPECT_TRUE(sink.Contains(LogLevel::Error, "(Too many open files)"));

    store->SetInt("coins", 21);
    // This flush reads the file that could not be opened at the start, lays the change to coins
    // over it, and writes. No write had failed before, so there is no delay to wait for.
    ASSERT_TRUE(store->FlushIfDirty()) << "the first retry is at once";
    // Destroys the store before its file is checked through a new one.
    store.reset();
    const ValueMap merged = {{"coins", int32_t{21}}, {"level", int32_t{8}}};
    EXPECT_EQ(Describe(PreferenceStore(m_file).Values()), Describe(merged));
}

INSTANTIATE_TEST_SUITE_P(Errors, UnreadablePreferenceFile, ::testing::ValuesIn(kReadFailures),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Current store and the PlayerPrefs facade -------------------------------------

TEST_F(PreferenceStoreTest, FacadeWithoutAStoreLogsTheFixAndReturnsDefaults) {
    // The current store is shared by the whole process, so it is cleared here and not assumed to
    // be unset.
    PreferenceStore::SetCurrent(nullptr);
    rw::MemoryLogSink sink;
    rw::PlayerPrefs::SetInt("coins", 5);
    // The 5 from the failed SetInt was not kept anywhere: the result is the default passed in this
    // call.
    EXPECT_EQ(rw::PlayerPrefs::GetInt("coins", 3), 3);
    EXPECT_EQ(rw::PlayerPrefs::GetFloat("volume", 0.5f), 0.5f);
    EXPECT_EQ(rw::PlayerPrefs::GetString("name", "dflt"), "dflt");
    EXPECT_FALSE(rw::PlayerPrefs::HasKey("coins"));
    rw::PlayerPrefs::Save();
    // The calls are SetInt, GetInt, GetFloat, GetString, HasKey and Save. A missing store is
    // logged for reads as well as writes.
    EXPECT_EQ(sink.Count(LogLevel::Error), 6u) << "one error per call";
    EXPECT_TRUE(sink.Contains(LogLevel::Error,
                              "PlayerPrefs.GetInt: no preference store: create a rw::Runtime or call "
                              "PreferenceStore::SetCurrent"));
}

TEST_F(PreferenceStoreTest, FacadeForwardsToTheCurrentStoreUntilItIsDestroyed) {
    {
        PreferenceStore store;
        // The facade works on this very object, not on a copy: the value set through it is read
        // from the store directly further down.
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
    // The store was never deregistered by hand, so its destructor must have cleared the pointer.
    // Later facade calls then log an error and do not touch a dead object.
    EXPECT_EQ(PreferenceStore::Current(), nullptr) << "a destroyed store is not left dangling";
}
