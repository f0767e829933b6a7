// The save record: first launch, the exact stored text, lenient reading, derived
// values, the round trip, and recovery from damaged text.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "game/core/DataBase.h"
#include "game/core/GameData.h"

namespace {

// The key is spelled out here and compared with Data_Key() in the first test, so a change of key
// shows up at once. A record stored under another key would not be found and the player would
// start from defaults.
const std::string kKey = "GameData_PrefsKey";

// The default record exactly as it must be stored, written out by hand.
const std::string kCareer =
    R"({"ModeType":0,"IsUnlocked":true,"IsCompleted":false,"MaxLevels":3,"MaxTasks":5,)"
    R"("LevelsCompleted":0,"TasksCompleted":0,"ContainsTask":true,"IsLastTask":false,"IsLastLevel":false})";
// Compared character for character, so member order and the absence of spaces count. kCareer goes
// in twice, as the first table entry and as ActiveMode, because SelectedMode 0 picks the entry
// with ModeType 0. In the second entry MaxTasks is 0, which gives ContainsTask false and
// IsLastTask true, since 0 tasks done equals 0 tasks to do.
const std::string kDefaultText =
    R"({"MusicOn":true,"SoundOn":true,"TotalGameCoins":1250,"TravelTickets":0,"AvailableSpins":3,)"
    R"("SelectedMode":0,"m_Modes":[)" + kCareer +
    R"(,{"ModeType":1,"IsUnlocked":true,"IsCompleted":false,"MaxLevels":3,"MaxTasks":0,)"
    R"("LevelsCompleted":0,"TasksCompleted":0,"ContainsTask":false,"IsLastTask":true,"IsLastLevel":false})"
    R"(,{"ModeType":2,"IsUnlocked":false,"IsCompleted":false,"MaxLevels":3,"MaxTasks":5,)"
    R"("LevelsCompleted":0,"TasksCompleted":0,"ContainsTask":true,"IsLastTask":false,"IsLastLevel":false})"
    R"(,{"ModeType":3,"IsUnlocked":false,"IsCompleted":false,"MaxLevels":3,"MaxTasks":5,)"
    R"("LevelsCompleted":0,"TasksCompleted":0,"ContainsTask":true,"IsLastTask":false,"IsLastLevel":false})"
    R"(,{"ModeType":4,"IsUnlocked":false,"IsCompleted":false,"MaxLevels":3,"MaxTasks":5,)"
    R"("LevelsCompleted":0,"TasksCompleted":0,"ContainsTask":true,"IsLastTask":false,"IsLastLevel":false})"
    R"(],"ActiveMode":)" + kCareer + "}";

// Each test gets its own store and log sink, as googletest builds a new fixture object per test.
// The record itself is held by DataBase beyond the fixture, so it has to be dropped by hand before
// and after each test, or values from one test would reach the next.
class GameDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The store must be current before the first Instance() call of a test, because that call
        // loads the record from it and may write to it.
        rw::PreferenceStore::SetCurrent(&store);
        DataBase<GameData>::Instance(nullptr);
    }
    // The store is a member of the fixture and dies with it, so the global pointer to it is
    // cleared here, while the store still exists.
    void TearDown() override {
        DataBase<GameData>::Instance(nullptr);
        rw::PreferenceStore::SetCurrent(nullptr);
    }
    // A new run reading whatever the store holds now.
    GameData& Relaunch() {
        // Dropping the record makes the next Instance() load afresh from the store. References
        // taken before this call belong to the old record, so tests copy what they still need and
        // then use the returned one.
        DataBase<GameData>::Instance(nullptr);
        // Cleared before the load, so that the counts of warnings checked afterwards cover this
        // run only and not earlier loads or saves.
        sink.Clear();
        return DataBase<GameData>::Instance();
    }
    // Matches the level and the whole text of a record. Tests that know only a fragment of the
    // message use sink.Contains instead.
    bool Logged(rw::LogLevel level, const std::string& text) const {
        for (const auto& r : sink.Records())
            if (r.level == level && r.text == text) return true;
        return false;
    }
    static void ExpectDefaults(const GameData& d) {
        EXPECT_TRUE(d.MusicOn);
        EXPECT_TRUE(d.SoundOn);
        EXPECT_EQ(d.TotalGameCoins, 1250);
        EXPECT_EQ(d.TravelTickets, 0);
        EXPECT_EQ(d.AvailableSpins, 3);
        EXPECT_EQ(d.SelectedMode, GameModes::Career);
        // Compares with a freshly built record, so this check follows whatever the default table
        // is. The table's actual values are pinned in the first-launch test.
        EXPECT_EQ(d.m_Modes, GameData().m_Modes);
    }

    rw::PreferenceStore store;
    rw::MemoryLogSink sink;
};

} // namespace

TEST_F(GameDataTest, FirstLaunchCreatesAndStoresTheDefaultRecord) {
    EXPECT_EQ(DataBase<GameData>::Data_Key(), kKey);
    // Guards the premise: with a record already stored, the load would take another path and the
    // checks below would prove nothing about a first launch.
    ASSERT_FALSE(store.HasKey(kKey));

    GameData& d = DataBase<GameData>::Instance();
    ExpectDefaults(d);
    ASSERT_EQ(d.m_Modes.size(), 5u);
    // Indexed by mode number, like tasks below. The size is asserted first because the loop reads
    // five entries without a bounds check.
    const bool unlocked[] = {true, true, false, false, false};
    const int tasks[] = {5, 0, 5, 5, 5};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(static_cast<int>(d.m_Modes[i].ModeType), i);
        EXPECT_EQ(d.m_Modes[i].IsUnlocked, unlocked[i]);
        EXPECT_FALSE(d.m_Modes[i].IsCompleted);
        EXPECT_EQ(d.m_Modes[i].MaxLevels, 3);
        EXPECT_EQ(d.m_Modes[i].MaxTasks, tasks[i]);
        EXPECT_EQ(d.m_Modes[i].LevelsCompleted, 0);
        EXPECT_EQ(d.m_Modes[i].TasksCompleted, 0);
    }

    // No Save() is called in this test: fetching the instance for the first time has already
    // written the default record.
    EXPECT_EQ(store.GetString(kKey), kDefaultText);
    EXPECT_TRUE(Logged(rw::LogLevel::Info, kKey + " ------ Not Found!"));
    EXPECT_TRUE(Logged(rw::LogLevel::Info, kKey + " ------ Saved \n\n " + kDefaultText));
    // Compares addresses, not values: both ways of reaching the record must give the same object,
    // or a change made through one would be missing from what the other saves.
    EXPECT_EQ(&DataBase<GameData>::Instance(), &d);  // loaded once, then kept
    EXPECT_EQ(&GameData::Instance(), &d);
}

TEST_F(GameDataTest, MissingMembersKeepTheirDefaults) {
    // Only two members are stored. The others must come from a default-built record, not from
    // zeros, so spins stay at 3 and music stays on.
    const std::string text = R"({"TotalGameCoins":99,"SelectedMode":1})";
    store.SetString(kKey, text);
    GameData& d = Relaunch();
    EXPECT_EQ(d.TotalGameCoins, 99);
    EXPECT_EQ(d.SelectedMode, GameModes::Challenge);
    EXPECT_EQ(d.AvailableSpins, 3);
    EXPECT_TRUE(d.MusicOn);
    EXPECT_EQ(d.m_Modes, GameData().m_Modes);
    EXPECT_TRUE(Logged(rw::LogLevel::Info, kKey + " ------ Loaded \n\n " + text));
    EXPECT_EQ(store.GetString(kKey), text);  // reading does not rewrite
}

TEST_F(GameDataTest, StoredModeTableReplacesTheDefaultWhole) {
    // Two entries are stored against five in the default table, and SelectedMode 2 names a mode
    // that neither of them has.
    store.SetString(kKey, R"({"m_Modes":[{"ModeType":0,"IsUnlocked":true,"MaxLevels":3,"MaxTasks":5,)"
                          R"("LevelsCompleted":2,"TasksCompleted":4},{"ModeType":1,"MaxLevels":3}],)"
                          R"("SelectedMode":2})");
    GameData& d = Relaunch();
    ASSERT_EQ(d.m_Modes.size(), 2u);
    EXPECT_EQ(d.m_Modes[0].LevelsCompleted, 2);
    EXPECT_EQ(d.m_Modes[0].TasksCompleted, 4);
    // A stored entry starts from nothing, not from the default table's entry.
    EXPECT_FALSE(d.m_Modes[1].IsUnlocked);
    // The default entry for this mode also has 0 tasks, so the telling check is IsUnlocked above:
    // it is true in the default table and false here because the stored entry leaves it out.
    EXPECT_EQ(d.m_Modes[1].MaxTasks, 0);
    EXPECT_EQ(d.GetModeData(GameModes::Steam), nullptr);
    EXPECT_EQ(d.GetModeData(GameModes::Challenge), &d.m_Modes[1]);
    EXPECT_EQ(d.ActiveMode(), nullptr);  // Steam is selected but missing

    DataBase<GameData>::Save();
    // With no entry for the selected mode the member is still written, as null. The closing brace
    // in the search text shows that it is the last member of the record.
    EXPECT_NE(store.GetString(kKey).find(R"(,"ActiveMode":null})"), std::string::npos);
}

// ActiveMode() hands out a pointer into m_Modes, not a copy, so progress written through it lands
// in the table that gets saved.
TEST_F(GameDataTest, ActiveModeIsTheArrayEntryItself) {
    GameData& d = DataBase<GameData>::Instance();
    d.SelectedMode = GameModes::Laser;
    ASSERT_EQ(d.ActiveMode(), &d.m_Modes[3]);
    d.ActiveMode()->LevelsCompleted = 2;
    EXPECT_EQ(d.m_Modes[3].LevelsCompleted, 2);
    EXPECT_EQ(d.GetModeData(GameModes::Laser), &d.m_Modes[3]);

    // With a duplicate, the first entry in array order wins.
    d.m_Modes.push_back(ModesData(GameModes::Laser, true, 9, 9));
    // The pointer is fetched again on both sides, since push_back may move the vector's storage
    // and leave older pointers dangling.
    EXPECT_EQ(d.ActiveMode(), &d.m_Modes[3]);
}

TEST_F(GameDataTest, DerivedModeValues) {
    struct Case {
        int maxLevels, levels, maxTasks, tasks;
        bool containsTask, isLastTask, isLastLevel;
    };
    // The last-task and last-level answers are plain equality of done and maximum. With 3 of 3
    // levels and 5 of 5 tasks both are true; with 4 of 3 levels and 1 of 0 tasks both are false,
    // although the counters are past the end.
    const Case cases[] = {
        {3, 0, 5, 0, true, false, false},
        {3, 2, 5, 4, true, false, false},
        {3, 3, 5, 5, true, true, true},
        {3, 1, 0, 0, false, true, false},  // a mode without tasks
        {3, 4, 0, 1, false, false, false}, // past the end: equality only
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.levels << "/" << c.maxLevels << " " << c.tasks << "/" << c.maxTasks);
        ModesData m(GameModes::Career, true, c.maxLevels, c.maxTasks);
        m.LevelsCompleted = c.levels;
        m.TasksCompleted = c.tasks;
        EXPECT_EQ(m.ContainsTask(), c.containsTask);
        EXPECT_EQ(m.IsLastTask(), c.isLastTask);
        EXPECT_EQ(m.IsLastLevel(), c.isLastLevel);
        // The stored members must agree with the methods, because the text is written from these
        // derived values even though loading ignores them.
        const auto json = m.ToJson();
        EXPECT_EQ(json["ContainsTask"], c.containsTask);
        EXPECT_EQ(json["IsLastTask"], c.isLastTask);
        EXPECT_EQ(json["IsLastLevel"], c.isLastLevel);
    }

    ModesData m(GameModes::Career, true, 3, 5);
    m.LevelsCompleted = 2;
    // With two levels completed, indexes 0 and 1 answer true and index 2 false: the argument
    // counts from zero and names the level that has to be finished before the next one opens.
    EXPECT_TRUE(m.NextLevelUnlocked(0));
    EXPECT_TRUE(m.NextLevelUnlocked(1));
    EXPECT_FALSE(m.NextLevelUnlocked(2));
}

TEST_F(GameDataTest, SaveAndLoadRoundTripEveryField) {
    GameData& d = DataBase<GameData>::Instance();
    // The values set here differ from the defaults, so a field that was skipped in writing or
    // reading would come back as its default and fail the comparison.
    d.MusicOn = false;
    d.SoundOn = false;
    d.TotalGameCoins = 4321;
    d.TravelTickets = 17;
    d.AvailableSpins = 0;
    d.SelectedMode = GameModes::Challenge;
    d.m_Modes[0].IsCompleted = true;
    d.m_Modes[0].LevelsCompleted = 3;
    d.m_Modes[0].TasksCompleted = 5;
    d.m_Modes[1].LevelsCompleted = 1;
    d.m_Modes[2].IsUnlocked = true;
    d.m_Modes[4].MaxLevels = 7;
    d.m_Modes[4].MaxTasks = -2;  // counters are not validated
    // A copy is needed, because Relaunch() drops the record that d refers to.
    const auto modes = d.m_Modes;
    DataBase<GameData>::Save();
    const std::string saved = store.GetString(kKey);
    EXPECT_TRUE(Logged(rw::LogLevel::Info, kKey + " ------ Saved \n\n " + saved));

    const GameData& back = Relaunch();
    EXPECT_FALSE(back.MusicOn);
    EXPECT_FALSE(back.SoundOn);
    EXPECT_EQ(back.TotalGameCoins, 4321);
    EXPECT_EQ(back.TravelTickets, 17);
    EXPECT_EQ(back.AvailableSpins, 0);
    EXPECT_EQ(back.SelectedMode, GameModes::Challenge);
    EXPECT_EQ(back.m_Modes, modes);
    EXPECT_TRUE(Logged(rw::LogLevel::Info, kKey + " ------ Loaded \n\n " + saved));
    // The derived members were written and are ignored on reading.
    EXPECT_NE(saved.find(R"("IsLastLevel":true)"), std::string::npos);
    // SelectedMode was set to Challenge, so the stored ActiveMode is the entry with ModeType 1.
    // The true IsLastLevel before it comes from the first entry, with 3 of 3 levels done.
    EXPECT_NE(saved.find(R"("ActiveMode":{"ModeType":1)"), std::string::npos);
}

TEST_F(GameDataTest, DerivedMembersInStoredTextAreIgnored) {
    // The derived members contradict the counters on purpose: ContainsTask is false beside 5
    // tasks, IsLastLevel is true with no level done, and ActiveMode shows mode 3 while mode 0 is
    // selected. The counters and SelectedMode must win.
    store.SetString(kKey, R"({"SelectedMode":0,"m_Modes":[{"ModeType":0,"MaxLevels":3,"MaxTasks":5,"ContainsTask":false,)"
                          R"("IsLastLevel":true}],"ActiveMode":{"ModeType":3,"TasksCompleted":9}})");
    const GameData& d = Relaunch();
    ASSERT_EQ(d.m_Modes.size(), 1u);
    EXPECT_TRUE(d.m_Modes[0].ContainsTask());
    EXPECT_FALSE(d.m_Modes[0].IsLastLevel());
    EXPECT_EQ(d.ActiveMode(), &d.m_Modes[0]);
    EXPECT_EQ(d.m_Modes[0].TasksCompleted, 0);
}

TEST_F(GameDataTest, UnreadableTextFallsBackToDefaultsAndIsKept) {
    // Nesting far past the reader's limit must be refused, not walked.
    const std::string deep = std::string(40000, '[') + std::string(40000, ']');
    // Three kinds of text end the same way: broken JSON, valid JSON whose top value is not an
    // object, and objects that the reader refuses. Empty text counts as damaged, not as a missing
    // record. In the last three the 5000 coins come before the bad part, yet nothing of them is
    // kept. The 33 levels are the outer object plus 32 arrays.
    const std::string texts[] = {
        "not json", R"({"MusicOn":)", "[1,2,3]", "42", R"("a string")", "null", "",
        R"({"TotalGameCoins":5000,"Extra":)" + deep + "}",
        R"({"TotalGameCoins":5000,"Extra":)" + std::string(32, '[') + std::string(32, ']') + "}",  // 33 levels
        R"({"TotalGameCoins":5000,"Name":"\udc00"})",  // a lone surrogate is no text
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text.substr(0, 60));
        // Also removes the copy kept for the previous text. Otherwise the next one would be stored
        // under a numbered key and the check on the plain one would fail.
        store.DeleteAll();
        store.SetString(kKey, text);
        const GameData& d = Relaunch();
        ExpectDefaults(d);
        // Unlike a record with single bad members, unreadable text is replaced in the store during
        // the load, which is why the copy under the other key matters.
        EXPECT_EQ(store.GetString(kKey), kDefaultText);
        // The fallback value tells a missing copy from a kept copy of the empty text, which would
        // otherwise look the same.
        EXPECT_TRUE(store.GetString(kKey + "_Damaged", "<none>") == text);
        EXPECT_TRUE(sink.Contains(rw::LogLevel::Error, kKey + " ------ Damaged"));
        EXPECT_TRUE(sink.Contains(rw::LogLevel::Error, "\"" + kKey + "_Damaged\""));
        EXPECT_EQ(sink.Count(rw::LogLevel::Warning), 1u);
        EXPECT_TRUE(Logged(rw::LogLevel::Info, kKey + " ------ Saved \n\n " + kDefaultText));
    }

    // At the limit itself the record is still read.
    store.DeleteAll();
    // The outer object plus 31 arrays makes 32 levels, the deepest nesting that is accepted.
    store.SetString(kKey, R"({"TotalGameCoins":5000,"Extra":)" + std::string(31, '[') + std::string(31, ']') + "}");
    EXPECT_EQ(Relaunch().TotalGameCoins, 5000);
    EXPECT_EQ(sink.Count(rw::LogLevel::Warning), 0u);
}

TEST_F(GameDataTest, DamagedCopiesNeverOverwriteEachOther) {
    // Each call puts bad text back under the main key, since the previous load has replaced it
    // with the defaults, and then loads again.
    const auto damage = [&](const std::string& text) {
        store.SetString(kKey, text);
        Relaunch();
    };
    damage("first");
    damage("second");
    damage("first");  // already kept: no new copy
    damage("third");
    // Copies fill the plain key first, then _2 and _3. The repeated "first" is recognised although
    // "second" was kept after it, so "third" takes number 3 and no fourth key appears.
    EXPECT_EQ(store.GetString(kKey + "_Damaged"), "first");
    EXPECT_EQ(store.GetString(kKey + "_Damaged_2"), "second");
    EXPECT_EQ(store.GetString(kKey + "_Damaged_3"), "third");
    EXPECT_FALSE(store.HasKey(kKey + "_Damaged_4"));
    EXPECT_TRUE(sink.Contains(rw::LogLevel::Error, "\"" + kKey + "_Damaged_3\""));
}

// A member of the wrong type falls back to its default while the rest of the record is still read.
// The main text stays untouched and a full copy is put aside, so the next save cannot destroy the
// refused value.
TEST_F(GameDataTest, WrongTypesAreRefusedByNameAndTheTextIsKept) {
    struct Case {
        std::string text;
        std::string refused;  // the member named in the warning; empty when nothing is wrong
        int coins;
        bool music;
        GameModes selected;
        std::size_t modes;
    };
    // The limits themselves must be accepted; the cases with 2147483648 and -2147483649 lie one
    // step beyond them and must be refused.
    const std::string max = std::to_string(std::numeric_limits<int32_t>::max());
    const std::string min = std::to_string(std::numeric_limits<int32_t>::min());
    // A number counts as an integer when its value is whole, however it is written: 12.0 and 3e3
    // pass, 12.5 does not. The largest unsigned 64-bit value is included because plain narrowing
    // would turn it into -1. SelectedMode takes 0 to 4. One entry that is not an object refuses
    // the whole mode table, which then stays at its five defaults.
    const Case cases[] = {
        {R"({"TotalGameCoins":"3000"})", "TotalGameCoins", 1250, true, GameModes::Career, 5},
        {R"({"TotalGameCoins":12.5})", "TotalGameCoins", 1250, true, GameModes::Career, 5},
        {R"({"TotalGameCoins":12.0})", "", 12, true, GameModes::Career, 5},
        {R"({"TotalGameCoins":3e3,"AvailableSpins":-0.0})", "", 3000, true, GameModes::Career, 5},
        {R"({"TotalGameCoins":true})", "TotalGameCoins", 1250, true, GameModes::Career, 5},
        {R"({"TotalGameCoins":null})", "TotalGameCoins", 1250, true, GameModes::Career, 5},
        {R"({"TotalGameCoins":[3000]})", "TotalGameCoins", 1250, true, GameModes::Career, 5},
        {R"({"TotalGameCoins":1e20})", "TotalGameCoins", 1250, true, GameModes::Career, 5},
        {R"({"TotalGameCoins":2147483648})", "TotalGameCoins", 1250, true, GameModes::Career, 5},
        {R"({"TotalGameCoins":2147483648.0})", "TotalGameCoins", 1250, true, GameModes::Career, 5},
        {R"({"TotalGameCoins":-2147483649})", "TotalGameCoins", 1250, true, GameModes::Career, 5},
        {R"({"TotalGameCoins":18446744073709551615})", "TotalGameCoins", 1250, true, GameModes::Career, 5},
        {R"({"TotalGameCoins":)" + max + "}", "", std::numeric_limits<int32_t>::max(), true, GameModes::Career, 5},
        {R"({"TotalGameCoins":)" + min + "}", "", std::numeric_limits<int32_t>::min(), true, GameModes::Career, 5},
        {R"({"MusicOn":0})", "MusicOn", 1250, true, GameModes::Career, 5},
        {R"({"MusicOn":"false"})", "MusicOn", 1250, true, GameModes::Career, 5},
        {R"({"MusicOn":false,"SelectedMode":"Laser"})", "SelectedMode", 1250, false, GameModes::Career, 5},
        {R"({"SelectedMode":[3]})", "SelectedMode", 1250, true, GameModes::Career, 5},
        {R"({"SelectedMode":4.0})", "", 1250, true, GameModes::Travel, 5},
        {R"({"SelectedMode":5})", "SelectedMode", 1250, true, GameModes::Career, 5},
        {R"({"SelectedMode":-1})", "SelectedMode", 1250, true, GameModes::Career, 5},
        {R"({"m_Modes":{"ModeType":0}})", "m_Modes", 1250, true, GameModes::Career, 5},
        {R"({"m_Modes":[{"ModeType":1},5]})", "m_Modes", 1250, true, GameModes::Career, 5},
        {R"({"m_Modes":[{"ModeType":1},[]]})", "m_Modes", 1250, true, GameModes::Career, 5},
        {R"({"m_Modes":"[]"})", "m_Modes", 1250, true, GameModes::Career, 5},
        {R"({"m_Modes":[]})", "", 1250, true, GameModes::Career, 0},  // well-formed, just empty
        // Derived and unknown members are nobody's business when reading.
        {R"({"ActiveMode":"none","Later":[1,"x"],"TotalGameCoins":7})", "", 7, true, GameModes::Career, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        store.DeleteAll();
        store.SetString(kKey, c.text);
        const GameData& d = Relaunch();
        EXPECT_EQ(d.TotalGameCoins, c.coins);
        EXPECT_EQ(d.MusicOn, c.music);
        EXPECT_EQ(d.SelectedMode, c.selected);
        EXPECT_EQ(d.m_Modes.size(), c.modes);
        // The count alone cannot tell a default table from another one of five entries, so the
        // contents are compared as well. The case with an empty stored table has 0 entries and
        // skips this.
        if (c.modes == 5) {
            EXPECT_EQ(d.m_Modes, GameData().m_Modes);
        }
        EXPECT_EQ(store.GetString(kKey), c.text);  // reading does not rewrite
        if (c.refused.empty()) {
            EXPECT_EQ(sink.Count(rw::LogLevel::Warning), 0u);
            EXPECT_FALSE(store.HasKey(kKey + "_Damaged"));
        } else {
            EXPECT_EQ(sink.Count(rw::LogLevel::Warning), 1u);
            EXPECT_TRUE(sink.Contains(rw::LogLevel::Warning, c.refused));
            EXPECT_TRUE(sink.Contains(rw::LogLevel::Warning, "\"" + kKey + "_Damaged\""));
            EXPECT_EQ(store.GetString(kKey + "_Damaged"), c.text);
        }
    }

    // Inside a mode entry a bad member is refused for that member only.
    store.DeleteAll();
    store.SetString(kKey, R"({"m_Modes":[{"ModeType":1,"MaxLevels":"3","IsUnlocked":1,"LevelsCompleted":2}]})");
    const GameData& d = Relaunch();
    ASSERT_EQ(d.m_Modes.size(), 1u);
    EXPECT_EQ(d.m_Modes[0].ModeType, GameModes::Challenge);
    // The refused text "3" leaves 0, not the default table's 3, because a stored entry starts from
    // nothing.
    EXPECT_EQ(d.m_Modes[0].MaxLevels, 0);
    EXPECT_FALSE(d.m_Modes[0].IsUnlocked);
    EXPECT_EQ(d.m_Modes[0].LevelsCompleted, 2);
    EXPECT_EQ(sink.Count(rw::LogLevel::Warning), 1u);
    // Both refusals share one warning. The names follow the reader's order, with IsUnlocked ahead
    // of MaxLevels, although the stored text has them the other way round.
    EXPECT_TRUE(sink.Contains(rw::LogLevel::Warning, "m_Modes[0].IsUnlocked, m_Modes[0].MaxLevels"));
}

TEST_F(GameDataTest, CoinsStoredAsTextAreNotLostByTheNextSave) {
    const std::string text = R"({"TotalGameCoins":"3000","TravelTickets":40})";
    store.SetString(kKey, text);
    GameData& d = Relaunch();
    // The refused coins show the default in memory, so the save below writes 1250 over the 3000 in
    // the main record. Tickets are read normally and go from 40 to 60.
    EXPECT_EQ(d.TotalGameCoins, 1250);
    EXPECT_EQ(d.TravelTickets, 40);
    d.TravelTickets += 20;
    DataBase<GameData>::Save();
    EXPECT_NE(store.GetString(kKey), text);
    EXPECT_EQ(store.GetString(kKey + "_Damaged"), text);  // the 3000 coins are still on record
    EXPECT_TRUE(sink.Contains(rw::LogLevel::Warning, "TotalGameCoins"));

    // Once saved, the record reads cleanly: no further warning, no further copy.
    Relaunch();
    // Relaunch() has cleared the sink, so this counts only the second load, which reads the text
    // that Save() wrote with coins as a number.
    EXPECT_EQ(sink.Count(rw::LogLevel::Warning), 0u);
    EXPECT_FALSE(store.HasKey(kKey + "_Damaged_2"));
}
