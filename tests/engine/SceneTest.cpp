// Scene loading: single and additive, asynchronous with held activation, unloading,
// survivors and the active-scene event.
#include <functional>
#include <string>
#include <vector>

#include <gmock/gmock.h>

#include "engine/GameObject.h"
#include "engine/Resources.h"
#include "engine/Runtime.h"
#include "support/Headless.h"

using namespace rw;
using ::testing::ElementsAre;

namespace {

// Drives the scene manager through loads, unloads and refusals and checks which objects live,
// which scene is active and in what order objects wake and die. The fixture registers three scenes
// whose builders each create one root object with a Marker. Markers write to this shared list,
// which SetUp empties for each test, and a listener records every change of the active scene.
// Requests made outside a frame are mostly carried out at once, while those made during a frame, a
// build or a wake-up wait for a later point, so many tests turn on where Step is called.
std::vector<std::string> g_events;

// Writes "label:Awake" and "label:OnDestroy" to the global list, because scene builders have no
// access to the fixture. The entries outlive the object, so its end can still be checked
// afterwards.
class Marker : public Behaviour {
public:
    explicit Marker(std::string label) : m_label(std::move(label)) {}
    void Awake() override { g_events.push_back(m_label + ":Awake"); }
    void OnDestroy() override { g_events.push_back(m_label + ":OnDestroy"); }

private:
    std::string m_label;
};

class SceneTest : public rwtest::HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        g_events.clear();
        for (const char* name : {"Splash", "MainMenu", "GameCanvas"}) {
            // The builder runs long after this loop, so it holds its own copy of the name.
            // "Splash" builds an object called SplashRoot that logs "Splash:Awake". The order of
            // the loop gives the build indices 0, 1 and 2.
            SceneManager::Register(name, [name = std::string(name)](Scene) {
                GameObject::Create(name + "Root")->AddComponent<Marker>(name);
            });
        }
        SceneManager::activeSceneChanged().AddListener(
            [this](Scene from, Scene to) { changes.push_back(from.name() + "->" + to.name()); });
    }
    std::vector<std::string> changes;
};

TEST_F(SceneTest, BuildIndicesFollowRegistrationOrder) {
    EXPECT_EQ(SceneManager::sceneCountInBuildSettings(), 3);
    EXPECT_EQ(SceneManager::GetBuildIndexByName("MainMenu"), 1);
    EXPECT_EQ(SceneManager::GetSceneNameByBuildIndex(2), "GameCanvas");
    EXPECT_EQ(SceneManager::Register("MainMenu", [](Scene) {}), 1) << "re-registering keeps the index";
}

TEST_F(SceneTest, SingleLoadReplacesScenesButKeepsSurvivors) {
    SceneManager::LoadScene("Splash");
    GameObject* keeper = GameObject::Create("Keeper");
    keeper->AddComponent<Marker>("keeper");
    Object::DontDestroyOnLoad(keeper);
    // A Ref turns false once its object is destroyed, so it can be tested after the load, where a
    // plain pointer would dangle.
    Ref<GameObject> keeperRef = keeper;
    Ref<GameObject> splashRoot = GameObject::Find("SplashRoot");
    ASSERT_TRUE(splashRoot);

    SceneManager::LoadScene("MainMenu");  // outside a frame: carried out at once
    EXPECT_FALSE(splashRoot);
    EXPECT_TRUE(keeperRef);
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "MainMenu");
    EXPECT_EQ(SceneManager::sceneCount(), 1);
    // Both entries have nothing before the arrow: at first there is no earlier scene, and on the
    // second load the old one has no name left when the listener asks.
    EXPECT_THAT(changes, ElementsAre("->Splash", "->MainMenu")) << "one change per single load";
    // The old scene's objects are destroyed before the new scene's wake, and the keeper has no
    // OnDestroy entry.
    EXPECT_THAT(g_events, ElementsAre("Splash:Awake", "keeper:Awake", "Splash:OnDestroy", "MainMenu:Awake"));
}

TEST_F(SceneTest, LoadsRequestedDuringAFrameHappenAtItsEnd) {
    SceneManager::LoadScene("Splash");
    struct Loader : Behaviour {
        void Update() override {
            if (!done) SceneManager::LoadScene("GameCanvas", LoadSceneMode::Additive);
            done = true;
            // Searches right after the request within the same Update, so a load carried out on
            // the spot would show up here.
            sawCanvasDuringUpdate = GameObject::Find("GameCanvasRoot") != nullptr;
        }
        bool done = false;
        bool sawCanvasDuringUpdate = false;
    };
    auto* loader = GameObject::Create("Loader")->AddComponent<Loader>();
    Step();
    EXPECT_FALSE(loader->sawCanvasDuringUpdate);
    EXPECT_NE(GameObject::Find("GameCanvasRoot"), nullptr);
    EXPECT_EQ(SceneManager::sceneCount(), 2);
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "Splash") << "additive loads keep the active scene";
}

TEST_F(SceneTest, AsyncLoadHoldsActivationUntilAllowed) {
    SceneManager::LoadScene("Splash");
    g_events.clear();
    auto op = SceneManager::LoadSceneAsync("MainMenu");
    ASSERT_TRUE(op);
    // Has to be set before the first step, because a load that is allowed to activate does so at a
    // frame's end.
    op->allowSceneActivation = false;
    int completed = 0;
    op->completed.AddListener([&](AsyncOperation&) { ++completed; });
    Step(10);
    // Progress stops at 0.9 while activation is held, however many frames pass; the last tenth
    // comes with activation.
    EXPECT_FLOAT_EQ(op->progress(), 0.9f);
    EXPECT_FALSE(op->isDone());
    EXPECT_TRUE(g_events.empty()) << "built but not woken while held";
    EXPECT_EQ(GameObject::Find("MainMenuRoot"), nullptr) << "a staged scene is not searchable";
    EXPECT_NE(GameObject::Find("SplashRoot"), nullptr);

    op->allowSceneActivation = true;
    Step();
    EXPECT_TRUE(op->isDone());
    EXPECT_FLOAT_EQ(op->progress(), 1.0f);
    EXPECT_EQ(completed, 1);
    // The old scene stayed alive during the wait and goes only now, just before the new one wakes.
    EXPECT_THAT(g_events, ElementsAre("Splash:OnDestroy", "MainMenu:Awake"));
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "MainMenu");
}

TEST_F(SceneTest, AsyncUnloadDestroysTheScenesObjects) {
    SceneManager::LoadScene("Splash");
    SceneManager::LoadScene("GameCanvas", LoadSceneMode::Additive);
    Ref<GameObject> canvasRoot = GameObject::Find("GameCanvasRoot");
    auto op = SceneManager::UnloadSceneAsync("GameCanvas");
    ASSERT_TRUE(op);
    // No step is needed: outside a frame the unload has finished by the time the call returns.
    EXPECT_TRUE(op->isDone());
    EXPECT_FALSE(canvasRoot);
    EXPECT_EQ(SceneManager::sceneCount(), 1);
    EXPECT_FALSE(SceneManager::GetSceneByName("GameCanvas").IsValid());
}

TEST_F(SceneTest, UnknownScenesAreRefusedWithAClearError) {
    SceneManager::LoadScene("Nowhere");
    // Only indices 0 to 2 exist here. The asynchronous call reports failure by returning null,
    // while LoadScene has just the log to tell of it.
    EXPECT_EQ(SceneManager::LoadSceneAsync(42), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "'Nowhere' couldn't be loaded"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "build index 42"));
}

TEST_F(SceneTest, ReservedIndicesRefuseToLoadAndKeepTheCurrentScene) {
    // Reserve gives a name an index without a builder. Three scenes are registered, so the next
    // free index is 3.
    const int reserved = SceneManager::Reserve("GamePlay_Career_1");
    EXPECT_EQ(reserved, 3);
    EXPECT_EQ(SceneManager::Reserve("MainMenu"), 1) << "a registered name keeps its index and builder";
    EXPECT_TRUE(SceneManager::HasBuilder("MainMenu"));
    EXPECT_FALSE(SceneManager::HasBuilder(reserved));
    EXPECT_EQ(SceneManager::GetSceneNameByBuildIndex(reserved), "GamePlay_Career_1");
    EXPECT_EQ(SceneManager::GetBuildIndexByName("GamePlay_Career_1"), reserved);

    SceneManager::LoadScene("Splash");
    Ref<GameObject> splashRoot = GameObject::Find("SplashRoot");
    // The setup load has filled these lists; emptied here, they must stay empty through every
    // refused load below.
    g_events.clear();
    changes.clear();
    log.Clear();
    struct Case {
        const char* how;
        std::function<void()> load;
    };
    const Case cases[] = {
        {"by index", [&] { SceneManager::LoadScene(reserved); }},
        {"by name", [] { SceneManager::LoadScene("GamePlay_Career_1"); }},
        {"additively", [&] { SceneManager::LoadScene(reserved, LoadSceneMode::Additive); }},
        {"async by index", [&] { EXPECT_EQ(SceneManager::LoadSceneAsync(reserved), nullptr); }},
        {"async by name", [] { EXPECT_EQ(SceneManager::LoadSceneAsync("GamePlay_Career_1"), nullptr); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        // Each way of loading must log its own error, not pass on the message left by the case
        // before.
        log.Clear();
        c.load();
        Step();  // nothing is left waiting for the end of a frame either
        EXPECT_TRUE(log.Contains(LogLevel::Error, "'GamePlay_Career_1' (build index 3) couldn't be loaded because it "
                                                  "has no builder yet"));
        // A single load normally drops the current scene, so the refusal has to come before
        // anything is unloaded.
        EXPECT_TRUE(splashRoot);
        EXPECT_EQ(SceneManager::GetActiveScene().name(), "Splash");
        EXPECT_EQ(SceneManager::sceneCount(), 1);
    }
    EXPECT_TRUE(g_events.empty());
    EXPECT_TRUE(changes.empty());

    // Its builder arrives later and takes the reserved index.
    EXPECT_EQ(SceneManager::Register("GamePlay_Career_1", [](Scene) { GameObject::Create("LevelRoot"); }), reserved);
    // The same index that was refused above now loads and replaces Splash as usual.
    SceneManager::LoadScene(reserved);
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "GamePlay_Career_1");
    EXPECT_EQ(SceneManager::GetActiveScene().buildIndex(), reserved);
    EXPECT_FALSE(splashRoot);
}

TEST_F(SceneTest, LoadsAskedForWhileBuildingOrWakingFollowOnce) {
    // The level's builder and its Awake both ask for more scenes, outside a frame.
    struct AsksForCanvas : Behaviour {
        // Runs while Level is still being woken, so the request can't be carried out in the middle
        // of it.
        void Awake() override { SceneManager::LoadScene("GameCanvas", LoadSceneMode::Additive); }
    };
    SceneManager::Register("Level", [](Scene) {
        GameObject::Create("LevelRoot")->AddComponent<AsksForCanvas>();
        // The same scene may be loaded additively several times, and each request makes a scene of
        // its own.
        for (int i = 0; i < 4; ++i) SceneManager::LoadSceneAsync("MainMenu", LoadSceneMode::Additive);
    });
    SceneManager::LoadScene("Level");
    // Level is active as soon as LoadScene returns, although the scenes it asked for are still to
    // come.
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "Level");
    // The asynchronous ones activate at a later frame's end, and hold back the canvas
    // asked for after them.
    Step();
    EXPECT_NE(GameObject::Find("GameCanvasRoot"), nullptr);
    // Level, four copies of MainMenu and one GameCanvas make 6; a request that was lost or carried
    // out twice would change the sum.
    EXPECT_EQ(SceneManager::sceneCount(), 6);
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "Level");
}

TEST_F(SceneTest, PrefabsWakeAfterTheWholeBuild) {
    // The builder makes a parent and child with one Marker each and returns the root.
    Resources::RegisterPrefab("Prefabs/Pair", [](Transform* parent) {
        GameObject* root = GameObject::Create("PairRoot", parent);
        root->AddComponent<Marker>("root");
        GameObject* child = GameObject::Create("PairChild", root->transform());
        child->AddComponent<Marker>("child");
        // Waits for the build and its wake-up, even outside a frame.
        SceneManager::LoadScene("GameCanvas", LoadSceneMode::Additive);
        // Written as the builder's last act, so an Awake run during the build would appear ahead
        // of it.
        g_events.push_back("built");
        return root;
    });
    auto prefab = Resources::Load<Prefab>("Prefabs/Pair");
    ASSERT_TRUE(prefab);
    GameObject* made = prefab->Instantiate();
    EXPECT_EQ(made->name(), "PairRoot");
    // After the build the root wakes before its child, and the scene asked for during the build
    // comes last.
    EXPECT_THAT(g_events, ElementsAre("built", "root:Awake", "child:Awake", "GameCanvas:Awake"));
    // Takes the prefab out again so that the path doesn't stay registered after this test.
    Resources::Unregister("Prefabs/Pair");
}

} // namespace
