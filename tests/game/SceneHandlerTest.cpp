// Scene changes through SceneHandler (mode and level to scene, the menu, reloads, the
// in-game interface on top) and the loading screen's slideshow and tips, on small test
// scenes registered under the game's scene names.
#include <climits>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/GameObject.h"
#include "engine/PlayerPrefs.h"
#include "engine/Random.h"
#include "engine/Runtime.h"
#include "engine/SceneManager.h"
#include "engine/Texture2D.h"
#include "engine/Time.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/core/AllScenes.h"
#include "game/core/DataBase.h"
#include "game/core/GameData.h"
#include "game/core/GameConstants.h"
#include "game/core/GameModes.h"
#include "game/core/LoadingHandler.h"
#include "game/core/LoadingPanel.h"
#include "game/core/SceneHandler.h"
#include "support/Headless.h"

namespace {

using rw::LogLevel;
using rw::SceneManager::GetActiveScene;

// Asks for the interface the way the gameplay controller does, on creation — twice,
// as a restarted controller or a second one in the scene would.
class CanvasAsker : public rw::Behaviour {
public:
    // The handles keep what the two requests returned, so a test can later ask whether the load it
    // started has finished.
    std::shared_ptr<rw::AsyncOperation> first, second;
    // Both flags start as true while the test expects false, so an Awake that did not run cannot
    // pass for a correct one.
    bool canvasLoadedOnReturn = true;
    bool doneOnReturn = true;
    // Runs while the gameplay scene's builder is still adding the component. Both requests fall in
    // the same call with no frame between them, so the second meets a load that is pending, not
    // finished.
    void Awake() override {
        first = SceneHandler::LoadCanvasScene();
        second = SceneHandler::LoadCanvasScene();
        canvasLoadedOnReturn = rw::SceneManager::GetSceneByName("GameCanvas").isLoaded();
        // A null first gives false here and not a crash; the test asserts the handle separately
        // before it reads this flag.
        doneOnReturn = first && first->isDone();
    }
};

// Every game scene at its AllScenes build index, each building one root named after it.
class SceneHandlerTest : public rwtest::HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        for (int32_t i = 0; i < kAllScenesCount; ++i) {
            const std::string name = kAllScenesNames[i];
            // Register returns the build index. Comparing it with i ties the order of
            // kAllScenesNames to the indices, so a name registered out of place stops the test
            // here and not later as a wrong scene.
            ASSERT_EQ(rw::SceneManager::Register(name, Builder(name)), i);
        }
    }

    rw::SceneManager::Builder Builder(const std::string& name) {
        // The name is captured by value because the builder runs long after this call has
        // returned. The count in builds tells a scene that was rebuilt from one that merely stayed
        // loaded.
        return [this, name](rw::Scene) {
            ++builds[name];
            rw::GameObject::Create(name + "Root");
        };
    }

    // Returns a count and not a yes or no, so an interface loaded twice shows up as 2.
    static int Loaded(const std::string& name) {
        int n = 0;
        for (int i = 0; i < rw::SceneManager::sceneCount(); ++i)
            if (rw::SceneManager::GetSceneAt(i).name() == name) ++n;
        return n;
    }

    std::map<std::string, int> builds;
};

// ---- mode and level to scene ---------------------------------------------------------

TEST_F(SceneHandlerTest, ModeAndLevelPickTheGameplaySceneAndSayWhenTheLevelIsOutOfRange) {
    struct Case {
        GameModes mode;
        int index;
        const char* scene;
        bool warns;
    };
    const Case cases[] = {
        {GameModes::Career, 0, "GamePlay_Career_1", false},
        {GameModes::Career, 1, "GamePlay_Career_2", false},
        {GameModes::Career, 2, "GamePlay_Career_3", false},
        {GameModes::Career, 3, "GamePlay_Career_3", true},  // past the last level: the last
        {GameModes::Career, 7, "GamePlay_Career_3", true},
        {GameModes::Career, INT_MAX, "GamePlay_Career_3", true},
        {GameModes::Career, -1, "GamePlay_Career_1", true},  // below the first: the first
        {GameModes::Career, INT_MIN, "GamePlay_Career_1", true},
        {GameModes::Challenge, 0, "GamePlay_Challenge_1", false},
        {GameModes::Challenge, 1, "GamePlay_Challenge_2", false},
        {GameModes::Challenge, 2, "GamePlay_Challenge_3", false},
        {GameModes::Challenge, -1, "GamePlay_Challenge_1", true},
        {GameModes::Steam, 1, "GamePlay_Challenge_2", false},
        {GameModes::Laser, 0, "GamePlay_Challenge_1", false},
        {GameModes::Travel, 2, "GamePlay_Challenge_3", false},
        {GameModes::Travel, 9, "GamePlay_Challenge_3", true},
    };
    rw::SceneManager::LoadScene("MainMenu");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(ToString(c.mode)) + " " + std::to_string(c.index));
        // Cleared for each case, so the warning count below belongs to this mode and index alone.
        log.Clear();
        SceneHandler::LoadModeScene(c.mode, c.index);
        Step();
        EXPECT_EQ(GetActiveScene().name(), c.scene);
        EXPECT_EQ(rw::SceneManager::sceneCount(), 1) << "single mode replaces what was loaded";
        // ModeScene gives the mapping without loading. It is asked before the warnings are
        // counted, so the load and this lookup together may add one warning at most.
        EXPECT_EQ(SceneHandler::ModeScene(c.mode, c.index), ParseAllScenes(c.scene));
        EXPECT_EQ(log.Count(LogLevel::Warning), c.warns ? 1u : 0u);
        if (c.warns) {
            EXPECT_TRUE(log.Contains(LogLevel::Warning, "level index " + std::to_string(c.index) + " of mode " +
                                                            ToString(c.mode)));
            EXPECT_TRUE(log.Contains(LogLevel::Warning, std::string("loading ") + c.scene));
        }
        // Back to the menu between cases. Several neighbours end in the same scene (Career 2, 3, 7
        // and INT_MAX all give GamePlay_Career_3), and without this a load that did nothing would
        // still find the expected scene active.
        SceneHandler::LoadNewScene(AllScenes::MainMenu);
        Step();
    }
}

TEST_F(SceneHandlerTest, AnUnknownModeLoadsNothingAndSaysSo) {
    rw::SceneManager::LoadScene("MainMenu");
    // The handle turns false once its object is destroyed, so it later shows that the menu was
    // left alone. The scene name could not tell that from a menu loaded again.
    rw::Ref<rw::GameObject> menuRoot = rw::GameObject::Find("MainMenuRoot");
    log.Clear();
    // Five modes make 5 the first number past the end; the call after it tries the number just
    // below the start.
    SceneHandler::LoadModeScene(static_cast<GameModes>(kGameModesCount), 0);
    SceneHandler::LoadModeScene(static_cast<GameModes>(-1), 1);
    Step();
    EXPECT_FALSE(SceneHandler::ModeScene(static_cast<GameModes>(kGameModesCount), 0).has_value());
    // Read after the ModeScene lookup as well: two loads and one lookup leave a count of two, so a
    // lookup with an unknown mode returns empty without adding to it.
    EXPECT_EQ(log.Count(LogLevel::Warning), 2u);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "mode number 5 is not one of GameModes"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "mode number -1 is not one of GameModes"));
    EXPECT_TRUE(menuRoot);
    EXPECT_EQ(GetActiveScene().name(), "MainMenu");
}

// A game scene whose content is not made yet keeps its index without a builder.
TEST_F(SceneHandlerTest, AReservedSceneIsRefusedWithOneLineAndTheCurrentSceneStays) {
    rw::SceneManager::LoadScene("MainMenu");
    rw::Ref<rw::GameObject> menuRoot = rw::GameObject::Find("MainMenuRoot");
    // Each case pairs a scene with a call that leads to it, which covers the mode mapping, the
    // direct load and the interface request.
    struct Case {
        const char* reserved;
        std::function<void()> load;
    };
    const Case cases[] = {
        {"GamePlay_Career_2", [] { SceneHandler::LoadModeScene(GameModes::Career, 1); }},
        {"GamePlay_Challenge_1", [] { SceneHandler::LoadModeScene(GameModes::Laser, 0); }},
        {"Splash", [] { SceneHandler::LoadNewScene(AllScenes::Splash); }},
        {"GameCanvas", [] { EXPECT_EQ(SceneHandler::LoadCanvasScene(), nullptr); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reserved);
        // Registering a known name again replaces its builder. With a null one the scene still has
        // its index but cannot be built.
        rw::SceneManager::Register(c.reserved, nullptr);
        log.Clear();
        c.load();
        // Several frames pass, because an interface load that was wrongly accepted would finish in
        // a later frame and not during the call.
        Step(3);
        EXPECT_EQ(log.Count(LogLevel::Warning), 1u);
        EXPECT_TRUE(log.Contains(LogLevel::Error, std::string("'") + c.reserved + "'"));
        EXPECT_TRUE(menuRoot);
        EXPECT_EQ(GetActiveScene().name(), "MainMenu");
        EXPECT_EQ(rw::SceneManager::sceneCount(), 1);
        // The next case must run with its own scene as the one without a builder.
        rw::SceneManager::Register(c.reserved, Builder(c.reserved));  // restore
    }
    // The counts are summed after the builders are back, so a refused request that was kept and
    // carried out later would show up too, for the cases that still had frames to run.
    EXPECT_EQ(builds["GamePlay_Career_2"] + builds["GamePlay_Challenge_1"] + builds["Splash"] + builds["GameCanvas"], 0);
}

// ---- menu, reload, interface --------------------------------------------------------

TEST_F(SceneHandlerTest, TheMenuReplacesTheGameplaySceneAndItsInterface) {
    SceneHandler::LoadModeScene(GameModes::Career, 0);
    SceneHandler::LoadCanvasScene();
    // The interface loads over frames and is not there when the call returns, so the test has to
    // wait before it can check that the menu removes it.
    Step(3);
    // Asserted first, since the later check that GameCanvasRoot is gone would mean nothing if the
    // interface had not been loaded.
    ASSERT_EQ(Loaded("GameCanvas"), 1);
    SceneHandler::LoadNewScene(AllScenes::MainMenu);
    Step();
    EXPECT_EQ(GetActiveScene().name(), "MainMenu");
    EXPECT_EQ(rw::SceneManager::sceneCount(), 1);
    EXPECT_FALSE(rw::GameObject::Find("GameCanvasRoot"));

    log.Clear();
    // There are nine scenes, 0 to 8, so the count itself is the first number that names none.
    SceneHandler::LoadNewScene(static_cast<AllScenes>(kAllScenesCount));
    Step();
    EXPECT_EQ(log.Count(LogLevel::Warning), 1u);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "scene number 9 is not one of AllScenes"));
    EXPECT_EQ(GetActiveScene().name(), "MainMenu");
}

TEST_F(SceneHandlerTest, ReloadBuildsTheActiveSceneAfreshAndDropsTheInterface) {
    SceneHandler::LoadModeScene(GameModes::Challenge, 1);
    SceneHandler::LoadCanvasScene();
    Step(3);
    // Taken before the reload because the new root has the same name: Find would return the new
    // object, while this handle still refers to the old one.
    rw::Ref<rw::GameObject> oldRoot = rw::GameObject::Find("GamePlay_Challenge_2Root");
    ASSERT_TRUE(oldRoot);
    ASSERT_EQ(Loaded("GameCanvas"), 1);

    SceneHandler::ReloadActiveScene();
    Step();
    // One build from LoadModeScene and one from the reload. A count of 1 would mean that the scene
    // was kept as it was.
    EXPECT_EQ(builds["GamePlay_Challenge_2"], 2);
    EXPECT_FALSE(oldRoot) << "the old objects are gone, not kept";
    EXPECT_TRUE(rw::GameObject::Find("GamePlay_Challenge_2Root"));
    EXPECT_EQ(GetActiveScene().name(), "GamePlay_Challenge_2");
    EXPECT_EQ(GetActiveScene().buildIndex(), static_cast<int>(AllScenes::GamePlay_Challenge_2));
    // Two scenes were loaded before the reload, so a count of one shows that the interface went
    // with the old gameplay scene.
    EXPECT_EQ(rw::SceneManager::sceneCount(), 1);
}

// Uses a bare runtime without the scene fixture, so nothing is registered or loaded here. The
// preferences stay in memory, which keeps this test off the disk.
TEST(SceneHandlerNoScene, ReloadWithNothingLoadedSaysSoAndLoadsNothing) {
    rw::RuntimeOptions options;
    options.inMemoryPrefs = true;
    rw::Runtime runtime(options);
    rw::MemoryLogSink log;
    SceneHandler::ReloadActiveScene();
    runtime.Step(1.0f / 60.0f);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "no active scene to reload"));
    EXPECT_EQ(rw::SceneManager::sceneCount(), 0);
}

TEST_F(SceneHandlerTest, TheInterfaceLoadsOnTopOnceAndAgainAfterAReload) {
    // Handles and not plain pointers, because the reload destroys the first asker while its entry
    // stays in the list. The newest is at the back.
    std::vector<rw::Ref<CanvasAsker>> askers;
    // Takes the place of the fixture's builder, so it has to count its own builds. It holds
    // references to locals of this test and must not run after the body ends; the last statement
    // puts the plain builder back.
    rw::SceneManager::Register("GamePlay_Career_1", [&](rw::Scene) {
        ++builds["GamePlay_Career_1"];
        askers.push_back(rw::GameObject::Create("GamePlayHandler")->AddComponent<CanvasAsker>());
    });
    SceneHandler::LoadModeScene(GameModes::Career, 0);
    Step();
    ASSERT_EQ(askers.size(), 1u);
    {
        // The plain pointer stays inside this block, since the reload further down destroys the
        // object it points to.
        CanvasAsker* asker = askers.back();
        ASSERT_TRUE(asker->first);
        EXPECT_FALSE(asker->doneOnReturn) << "asked for, not waited for";
        EXPECT_FALSE(asker->canvasLoadedOnReturn);
        EXPECT_EQ(asker->second, nullptr) << "a second request while the first is on its way asks for nothing";
    }
    Step(3);
    EXPECT_TRUE(askers.back()->first->isDone());
    EXPECT_EQ(Loaded("GameCanvas"), 1);
    EXPECT_EQ(GetActiveScene().name(), "GamePlay_Career_1") << "the gameplay scene stays active";

    // The result is null as for the second request in Awake, but for another reason: there the
    // interface was still on its way, here it is loaded.
    EXPECT_EQ(SceneHandler::LoadCanvasScene(), nullptr) << "already there";
    Step(3);
    EXPECT_EQ(Loaded("GameCanvas"), 1);
    EXPECT_EQ(builds["GameCanvas"], 1);

    // A reload replaces the interface too; the new controller brings it back, once.
    SceneHandler::ReloadActiveScene();
    // Four frames, as many as the first load was given: the gameplay scene is rebuilt, its new
    // asker requests the interface, and that load needs frames of its own.
    Step(4);
    ASSERT_EQ(askers.size(), 2u);
    EXPECT_TRUE(askers.back()->first);
    EXPECT_EQ(Loaded("GameCanvas"), 1);
    // Two gameplay builds with two requests each, and one more in between, make five requests but
    // only two interface builds.
    EXPECT_EQ(builds["GameCanvas"], 2);
    rw::SceneManager::Register("GamePlay_Career_1", Builder("GamePlay_Career_1"));  // restore
}

// ---- the loading panel ---------------------------------------------------------------

class LoadingPanelTest : public rwtest::HeadlessTest {
protected:
    // One frame is a tenth of a second, so frame counts read as tenths of real seconds: 25 frames
    // are 2.5 s.
    static constexpr float kDt = 0.1f;

    void SetUp() override {
        HeadlessTest::SetUp();
        for (int i = 0; i < 4; ++i) {
            rw::Sprite picture;
            // Each picture has a texture of its own, because SpriteOf tells them apart by texture
            // pointer.
            picture.texture = std::make_shared<rw::Texture2D>("Picture " + std::to_string(i), 4, 4);
            sprites.push_back(picture);
        }
    }

    // Built inactive so the scene values are in place when it wakes, as a scene does.
    LoadingPanel* MakePanel(bool isMainMenu, std::vector<std::string> tips = {"Aim low", "Turn the nozzle", "Run"},
                            int spriteCount = 4) {
        rw::GameObject* go = rw::GameObject::Create("LoadingPanel");
        go->SetActive(false);
        // These members are overwritten by each call, so after a second MakePanel the tests'
        // checks look at the newest panel's images and text.
        prev = rw::GameObject::Create("Prev", go->transform())->AddComponent<rw::Image>();
        next = rw::GameObject::Create("Next", go->transform())->AddComponent<rw::Image>();
        tip = rw::GameObject::Create("Tip", go->transform())->AddComponent<rw::Text>();
        prev->sprite = sprites[0];
        // This is the state before a cross-fade: the back picture is opaque and the front one,
        // which fades in over it, is transparent.
        prev->color = {1, 1, 1, 1};
        next->color = {1, 1, 1, 0};
        auto* panel = go->AddComponent<LoadingPanel>();
        panel->IsMainMenu = isMainMenu;
        panel->PrevImg = prev;
        panel->NextImg = next;
        panel->TipsTxt = tip;
        // Takes the first spriteCount pictures, which must be between 0 and the four the fixture
        // made. Zero leaves the list empty.
        panel->AnimationSprites.assign(sprites.begin(), sprites.begin() + spriteCount);
        panel->GameTips = std::move(tips);
        // Waking the panel picks the first picture and tip. Tests read spriteIndex and tipIndex as
        // soon as this returns, before any frame has run.
        go->SetActive(true);
        return panel;
    }

    // Gives the position in the fixture's list of the picture an image shows, or -1 when it shows
    // none of them.
    int SpriteOf(const rw::Image* image) const {
        for (size_t i = 0; i < sprites.size(); ++i)
            if (image->sprite.texture == sprites[i].texture) return static_cast<int>(i);
        return -1;
    }

    std::vector<rw::Sprite> sprites;
    rw::Image* prev = nullptr;
    rw::Image* next = nullptr;
    rw::Text* tip = nullptr;
};

TEST_F(LoadingPanelTest, TheFirstPictureAndTipAreNeverIndexZero) {
    // The starting index is random, so forty seeds are tried. Even seeds give four pictures and
    // allow 1 to 3; odd seeds give two, which leaves 1 as the one valid choice, as with the two
    // tips.
    for (int seed = 0; seed < 40; ++seed) {
        SCOPED_TRACE(seed);
        rw::Random::InitState(seed);
        LoadingPanel* panel = MakePanel(false, {"One", "Two"}, seed % 2 ? 2 : 4);
        const int count = static_cast<int>(panel->AnimationSprites.size());
        EXPECT_GE(panel->spriteIndex, 1);
        EXPECT_LT(panel->spriteIndex, count);
        EXPECT_EQ(SpriteOf(next), panel->spriteIndex);
        EXPECT_EQ(panel->tipIndex, 1);
        // The panel is removed and a frame is run before the next seed, so old panels do not pile
        // up beside the new one.
        rw::Object::Destroy(panel->gameObject());
        Step();
    }
}

TEST_F(LoadingPanelTest, StepsWrapAtTheEndOfTheirLists) {
    LoadingPanel* panel = MakePanel(false);
    // Index and front picture are set together, since a swap copies whatever the front image shows
    // to the back and takes the new front from the index. From 3 of 4 the next is (3 + 1) % 4 = 0,
    // then 1.
    panel->spriteIndex = 3;
    next->sprite = sprites[3];
    panel->SwapSprites();
    EXPECT_EQ(panel->spriteIndex, 0);
    EXPECT_EQ(SpriteOf(prev), 3) << "the back picture takes what the front one showed";
    EXPECT_EQ(SpriteOf(next), 0);
    panel->SwapSprites();
    EXPECT_EQ(SpriteOf(prev), 0);
    EXPECT_EQ(SpriteOf(next), 1);

    // The last of three tips, so one change has to wrap to 0.
    panel->tipIndex = 2;
    panel->ChangeTip();
    EXPECT_EQ(panel->tipIndex, 0);
    EXPECT_EQ(tip->text, "Tip : Aim low");
}

// At time scale 0.5 each wait shows which clock it follows: the picture waits are real
// time (2.5 s, 3 s), the cross-fade 2 s of game time (4 s here), a tip 4.5 s of game
// time (9 s here).
TEST_F(LoadingPanelTest, TheSlideshowAndTipsKeepTheirClocks) {
    // A frame of 0.1 s real time is now 0.05 s of game time. A game-time wait therefore takes
    // twice as many frames as a real-time wait of the same length.
    rw::Time::SetTimeScale(0.5f);
    LoadingPanel* panel = MakePanel(false);
    // The first picture and tip are chosen at random, so later expectations are worked out from
    // these two values and not from fixed numbers.
    const int firstSprite = panel->spriteIndex;
    const int firstTip = panel->tipIndex;
    Step(1, kDt);  // Start
    ASSERT_EQ(tip->text, "Tip : " + panel->GameTips[static_cast<size_t>(firstTip)]);

    struct Sample {
        float prevAlpha, nextAlpha;
        int prevSprite, nextSprite, tipIndex;
    };
    std::vector<Sample> s;  // s[i]: i frames (0.1 s of real time each) after Start
    s.push_back({prev->color.a, next->color.a, SpriteOf(prev), SpriteOf(next), panel->tipIndex});
    // Thirty seconds of real time, enough for two picture swaps, near frames 95 and 165, and for
    // two tip changes, near 90 and 180.
    for (int i = 0; i < 300; ++i) {
        Step(1, kDt);
        s.push_back({prev->color.a, next->color.a, SpriteOf(prev), SpriteOf(next), panel->tipIndex});
    }
    // Returns the first recorded frame at or after from that satisfies the test, or -1 if there is
    // none.
    auto firstFrame = [&](int from, auto pred) {
        for (int i = from; i < static_cast<int>(s.size()); ++i)
            if (pred(s[static_cast<size_t>(i)])) return i;
        return -1;
    };
    const int fadeStart = firstFrame(0, [](const Sample& x) { return x.prevAlpha < 1.0f; });
    const int fadeEnd = firstFrame(0, [](const Sample& x) { return x.prevAlpha <= 0.0f; });
    const int swap = firstFrame(0, [&](const Sample& x) { return x.nextSprite != firstSprite; });
    EXPECT_NEAR(fadeStart, 25, 1) << "2.5 s of real time";
    // Two seconds at 0.05 s a frame are 40 steps of 0.025. The first step already counts as
    // fadeStart, so the last one falls 39 frames later.
    EXPECT_NEAR(fadeEnd - fadeStart, 39, 1) << "2 s of game time";
    // The twentieth fade step, and 20 × 0.025 = 0.5. At this point both pictures are half visible,
    // and their alphas must add up to one.
    const Sample& mid = s[static_cast<size_t>(fadeStart + 19)];
    EXPECT_NEAR(mid.prevAlpha, 0.5f, 0.001f);
    EXPECT_NEAR(mid.prevAlpha + mid.nextAlpha, 1.0f, 1e-5f);
    EXPECT_NEAR(swap - fadeEnd, 31, 1) << "the fade's last frame, then 3 s of real time";
    // Swap is used as an index from here on, and firstFrame gives -1 when the picture did not
    // change.
    ASSERT_GT(swap, 0);
    EXPECT_EQ(s[static_cast<size_t>(swap)].prevSprite, firstSprite);
    EXPECT_EQ(s[static_cast<size_t>(swap)].nextSprite, (firstSprite + 1) % 4);
    // The back picture is made opaque again at the swap and loses one step in the same frame: 0.05
    // s of a 2 s fade is 0.025, which leaves 0.975.
    EXPECT_NEAR(s[static_cast<size_t>(swap)].prevAlpha, 1.0f - kDt * 0.5f * 0.5f, 1e-4f)
        << "the next cross-fade starts in the swap's frame";
    const int secondSwap = firstFrame(swap + 1, [&](const Sample& x) { return x.nextSprite != s[swap].nextSprite; });
    // A full cycle is 40 frames of fading plus 30 of holding. The opening wait of 2.5 s is not
    // repeated after a swap.
    EXPECT_NEAR(secondSwap - swap, 70, 2) << "4 s of fading and 3 s of holding";

    const int tip1 = firstFrame(0, [&](const Sample& x) { return x.tipIndex != firstTip; });
    const int tip2 = firstFrame(tip1, [&](const Sample& x) { return x.tipIndex != s[tip1].tipIndex; });
    // 4.5 s of game time at 0.05 s a frame is 90 frames. Had the tips followed real time, the
    // change would come at 45.
    EXPECT_NEAR(tip1, 90, 1);
    EXPECT_NEAR(tip2 - tip1, 90, 1);
    EXPECT_EQ(s[tip1].tipIndex, (firstTip + 1) % 3);
    EXPECT_EQ(tip->text, "Tip : " + panel->GameTips[static_cast<size_t>(panel->tipIndex)]);
}

TEST_F(LoadingPanelTest, TheMainMenuShowsTheAdNoticeInsteadOfTipsWhileInGameAdsAreOn) {
    struct Case {
        bool isMainMenu;
        bool ads;
        bool notice;
    };
    // The notice needs both conditions, so the second and third cases each take one away and must
    // fall back to ordinary tips.
    for (const Case c : {Case{true, true, true}, Case{true, false, false}, Case{false, true, false}}) {
        SCOPED_TRACE(std::to_string(c.isMainMenu) + " " + std::to_string(c.ads));
        // Set before the panel is made, so the panel finds the setting in place whenever it reads
        // it.
        GameConstants::ShowInGameAd(c.ads);
        LoadingPanel* panel = MakePanel(c.isMainMenu);
        const int firstTip = panel->tipIndex;
        Step(1, kDt);
        if (c.notice) {
            EXPECT_EQ(tip->text, "Ads will be shown during the game");
            EXPECT_EQ(tip->fontSize, 30);
        } else {
            EXPECT_EQ(tip->text, "Tip : " + panel->GameTips[static_cast<size_t>(firstTip)]);
        }
        Step(200, kDt);  // 20 s
        if (c.notice) {
            EXPECT_EQ(tip->text, "Ads will be shown during the game");
            // A tip is still picked when the panel wakes, but under the notice the index must not
            // move on.
            EXPECT_EQ(panel->tipIndex, firstTip);
        } else {
            // Twenty seconds hold four waits of 4.5 s (18 s in total), so the index moves four
            // places, which in a list of three ends one past the first.
            EXPECT_EQ(panel->tipIndex, (firstTip + 4) % 3) << "a new tip every 4.5 s";
        }
        // The notice replaces the tips and not the pictures, so the front image must still show
        // one of the fixture's pictures in all three cases.
        EXPECT_NE(SpriteOf(next), -1);
        rw::Object::Destroy(panel->gameObject());
        Step();
    }
    // The setting is stored under this preference key, so it is removed for whatever reads the
    // preferences next.
    rw::PlayerPrefs::DeleteKey("ShowInGameAd");
}

// Scenes are meant to give two of each; a panel given fewer runs anyway, never reading
// outside its lists, and says what it lacks.
TEST_F(LoadingPanelTest, TooShortListsWarnAndNeverIndexOutsideThem) {
    // With one entry the usual start at index 1 would lie outside the list, so the panel has to
    // start at 0 and, on a step, come back to (0 + 1) % 1 = 0.
    LoadingPanel* one = MakePanel(false, {"Only tip"}, 1);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "LoadingPanel: 1 sprites and 1 tips; give it at least two of each"));
    EXPECT_EQ(one->spriteIndex, 0);
    EXPECT_EQ(one->tipIndex, 0);
    EXPECT_EQ(SpriteOf(next), 0);
    // Twenty seconds, well beyond the picture and tip waits, so a step that left the list would
    // have had time to happen.
    Step(200, kDt);
    EXPECT_EQ(one->spriteIndex, 0);
    EXPECT_EQ(one->tipIndex, 0);
    EXPECT_EQ(tip->text, "Tip : Only tip");
    EXPECT_EQ(SpriteOf(next), 0);

    // Empty lists leave no entry to read and no length to wrap by. Two references are also cleared
    // after waking, so the following frames run without a back picture or a tip text.
    LoadingPanel* none = MakePanel(false, {}, 0);
    none->PrevImg.Reset();
    none->TipsTxt.Reset();
    Step(200, kDt);
    EXPECT_EQ(none->spriteIndex, 0);
    EXPECT_EQ(none->tipIndex, 0);
    // Covers both panels from the start of the test: a short list may give a warning but not an
    // error.
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
}

TEST_F(LoadingPanelTest, TheLoadingHandlerHidesItsPanelBeforeItsFirstFrame) {
    rw::GameObject* panel = rw::GameObject::Create("Loading screen");
    auto* handler = rw::GameObject::Create("Loading")->AddComponent<LoadingHandler>();
    // Bound after the component was added, so the handler cannot hide the panel while it wakes.
    // The panel is still active until the first Step, which hides it.
    handler->LoadingPanel = panel;
    EXPECT_EQ(handler->loadDuration, 5.0f);
    EXPECT_TRUE(panel->activeSelf());
    Step();
    EXPECT_FALSE(panel->activeSelf());
    rw::GameObject::Create("Unbound")->AddComponent<LoadingHandler>();
    Step();  // nothing to hide, nothing breaks
    EXPECT_EQ(log.Count(LogLevel::Warning), 0u);
}

// The menu's wiring: the handler hides the loading screen before the screen's first
// frame, and the slideshow starts only when the menu shows the screen.
// Whichever wakes first, and however often the screen is shown again.
TEST_F(LoadingPanelTest, AHiddenPanelRunsItsSlideshowWhenShown) {
    // Creation order decides which of the two wakes first, so the same checks run with the handler
    // made before the panel and after it.
    for (const bool handlerFirst : {true, false}) {
        SCOPED_TRACE(handlerFirst ? "handler first" : "panel first");
        LoadingHandler* handler = nullptr;
        if (handlerFirst) handler = rw::GameObject::Create("Loading")->AddComponent<LoadingHandler>();
        LoadingPanel* panel = MakePanel(false);
        if (!handlerFirst) handler = rw::GameObject::Create("Loading")->AddComponent<LoadingHandler>();
        handler->LoadingPanel = panel->gameObject();
        // Ten seconds, more than enough for a fade and a tip change, during which the panel has to
        // stay hidden.
        Step(100, kDt);
        ASSERT_FALSE(panel->gameObject()->activeSelf());

        for (int shown = 0; shown < 2; ++shown) {
            SCOPED_TRACE(shown);
            // The text is cleared and the back picture made opaque, so the checks below can pass
            // only through what this showing does and not through leftovers from the one before.
            tip->text.clear();
            prev->color = panel->opaque;
            panel->gameObject()->SetActive(true);
            Step(1, kDt);
            EXPECT_EQ(tip->text, "Tip : " + panel->GameTips[static_cast<size_t>(panel->tipIndex)]);
            Step(30, kDt);
            EXPECT_LT(prev->color.a, 1.0f) << "2.5 s after it was shown the pictures cross-fade";
            // Read 3.1 s after the panel was shown, before the first tip change at 4.5 s. The 20
            // frames that follow end at 5.1 s, well short of a second change at 9 s.
            const int tipShown = panel->tipIndex;
            Step(20, kDt);
            EXPECT_EQ(panel->tipIndex, (tipShown + 1) % 3) << "4.5 s after it was shown the tip changes, once";
            panel->gameObject()->SetActive(false);
            Step(1, kDt);
        }
        // Re-enabled while shown: the routines restart, they do not double up.
        panel->gameObject()->SetActive(true);
        Step(1, kDt);
        // Switched off and on within one frame. Six seconds later one tip change is due; routines
        // left over beside the restarted ones would advance the index twice.
        panel->SetEnabled(false);
        panel->SetEnabled(true);
        const int tipNow = panel->tipIndex;
        Step(60, kDt);
        EXPECT_EQ(panel->tipIndex, (tipNow + 1) % 3);
        rw::Object::Destroy(handler->gameObject());
        rw::Object::Destroy(panel->gameObject());
        Step();
    }
}

// Until the menu has content, "main menu" (the level-complete panel's button, the last
// level's Next) plays on at the selected mode's saved progress instead of doing nothing.
class SceneHandlerMenuTest : public rwtest::HeadlessTest {};

TEST_F(SceneHandlerMenuTest, AMainMenuWithoutContentPlaysTheSelectedModesLevel) {
    for (int32_t i = 0; i < kAllScenesCount; ++i) {
        const std::string name = kAllScenesNames[i];
        if (name == "MainMenu") {
            // Reserve returns the build index as Register does, so the menu takes its place in the
            // order and the scenes after it keep their numbers.
            ASSERT_EQ(rw::SceneManager::Reserve(name), i);
        } else {
            ASSERT_EQ(rw::SceneManager::Register(name, [name](rw::Scene) { rw::GameObject::Create(name + "Root"); }), i);
        }
    }
    GameData& data = DataBase<GameData>::Instance();
    // The mode has to be set first, because ActiveMode() gives the progress record of the selected
    // one. One completed level then means level index 1, which is GamePlay_Challenge_2.
    data.SelectedMode = GameModes::Challenge;
    data.ActiveMode()->LevelsCompleted = 1;
    SceneHandler::LoadNewScene(AllScenes::MainMenu);
    // Checked without a Step: with nothing loaded before, the scene is already active when
    // LoadNewScene returns.
    EXPECT_EQ(GetActiveScene().name(), "GamePlay_Challenge_2");
    EXPECT_TRUE(log.Contains(LogLevel::Info, "the main menu has no content yet"));
    // A scene without a builder is normally refused with an error, so a count of zero shows that
    // the menu was replaced before such a load was tried.
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
}

} // namespace
