// The runtime's lifecycle contract: hook order, execution order, activation,
// deferred destruction and weak handles.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <gmock/gmock.h>

#include "engine/GameObject.h"
#include "engine/Runtime.h"
#include "support/Headless.h"

using namespace rw;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace {

// Checks when and in what order the runtime calls behaviour hooks, and how objects and handles
// behave as a hierarchy is switched, reparented or destroyed. Recorder components append
// "label:Hook" strings to this shared list; a test builds a few objects, acts on them or steps
// frames, and compares the list with the expected sequence. Tests clear it between phases so that
// an expectation covers only the latest action. The parameterised test runs one activation script
// over several hierarchies, and the last test changes the graph from inside the callbacks.
std::vector<std::string> g_events;

// Logs each hook it overrides, so one comparison checks both which hooks ran and how they
// interleave across components. Its Update override also puts it on the update list, unlike Quiet.
class Recorder : public Behaviour {
public:
    explicit Recorder(std::string label, int order = 0) : m_label(std::move(label)), m_order(order) {}
    // Lower values run earlier. With the default of 0 recorders tie, and the order they were made
    // in decides.
    int ExecutionOrder() const override { return m_order; }
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void Update() override { Note("Update"); }
    void LateUpdate() override { Note("LateUpdate"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
    void OnApplicationFocus(bool focus) override { Note(focus ? "Focus" : "Unfocus"); }

private:
    // The colon is needed by the suffix matches in the tests: "a:LateUpdate" ends with "Update"
    // but not with ":Update".
    void Note(const char* what) { g_events.push_back(m_label + ":" + what); }
    std::string m_label;
    int m_order;
};

// A recorder that also runs a test's action in Awake or OnEnable.
class Meddler : public Recorder {
public:
    // Either action may be empty; passing nullptr for onAwake gives an empty function, which the
    // hooks test for before calling.
    Meddler(std::string label, int order, std::function<void()> onAwake, std::function<void()> onEnable = {})
        : Recorder(std::move(label), order), m_onAwake(std::move(onAwake)), m_onEnable(std::move(onEnable)) {}
    void Awake() override {
        // The event is noted before the action runs, so whatever the action triggers appears after
        // it in the list.
        Recorder::Awake();
        if (m_onAwake) m_onAwake();
    }
    void OnEnable() override {
        Recorder::OnEnable();
        if (m_onEnable) m_onEnable();
    }

private:
    std::function<void()> m_onAwake, m_onEnable;
};

// Only the events of one hook, in the order they came.
std::vector<std::string> Only(const std::string& hook) {
    std::vector<std::string> out;
    for (const auto& e : g_events)
        if (e.ends_with(":" + hook)) out.push_back(e);
    return out;
}

// No Update override: must never join the update list.
class Quiet : public Behaviour {};

class LifecycleTest : public rwtest::HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        // The list is global and would otherwise still hold the events of the test before.
        g_events.clear();
    }
};

TEST_F(LifecycleTest, CreationFrameAndDestructionOrder) {
    GameObject* go = GameObject::Create("A");
    go->AddComponent<Recorder>("a");
    // On an active object both hooks run inside AddComponent, before it returns; Start waits for
    // the next frame.
    EXPECT_THAT(g_events, ElementsAre("a:Awake", "a:OnEnable"));
    g_events.clear();

    Step();
    EXPECT_THAT(g_events, ElementsAre("a:Start", "a:Update", "a:LateUpdate"));
    g_events.clear();

    Object::Destroy(go);
    EXPECT_TRUE(g_events.empty()) << "destruction is deferred to the end of the frame";
    Step();
    // The object still gets a full frame of updates after Destroy, and only then is it disabled
    // and destroyed.
    EXPECT_THAT(g_events, ElementsAre("a:Update", "a:LateUpdate", "a:OnDisable", "a:OnDestroy"));
}

TEST_F(LifecycleTest, ExecutionOrderSortsEveryHookAndTiesKeepCreationOrder) {
    // Built like a scene: everything is created first, then woken in order.
    SceneManager::Register("Ordered", [](Scene) {
        GameObject* go = GameObject::Create("Holder");
        go->AddComponent<Recorder>("late");
        go->AddComponent<Recorder>("first", -2001);
        go->AddComponent<Recorder>("tie1");
        go->AddComponent<Recorder>("second", -2000);
        go->AddComponent<Recorder>("tie2");
    });
    // The load builds and wakes the scene before it returns, so no Step is needed before the
    // check. Added straight to an active object, the same components would wake one by one in the
    // order they were added.
    SceneManager::LoadScene("Ordered");
    // Awake and OnEnable run as a pair for one component before the next one wakes; there is no
    // separate pass of Awakes.
    EXPECT_THAT(g_events, ElementsAre("first:Awake", "first:OnEnable", "second:Awake", "second:OnEnable",
                                      "late:Awake", "late:OnEnable", "tie1:Awake", "tie1:OnEnable",
                                      "tie2:Awake", "tie2:OnEnable"));
    g_events.clear();
    Step();
    std::vector<std::string> starts, updates;
    for (auto& e : g_events) {
        if (e.ends_with(":Start")) starts.push_back(e);
        if (e.ends_with(":Update")) updates.push_back(e);
    }
    EXPECT_THAT(starts, ElementsAre("first:Start", "second:Start", "late:Start", "tie1:Start", "tie2:Start"));
    EXPECT_THAT(updates, ElementsAre("first:Update", "second:Update", "late:Update", "tie1:Update", "tie2:Update"));
}

TEST_F(LifecycleTest, StartWaitsUntilEnabledAndInactiveObjectsAwakeOnActivation) {
    GameObject* parent = GameObject::Create("Parent");
    parent->SetActive(false);
    GameObject* child = GameObject::Create("Child", parent->transform());
    auto* r = child->AddComponent<Recorder>("c");
    EXPECT_TRUE(g_events.empty()) << "no Awake while the hierarchy is inactive";
    EXPECT_FALSE(child->activeInHierarchy());
    EXPECT_TRUE(child->activeSelf());

    parent->SetActive(true);
    EXPECT_THAT(g_events, ElementsAre("c:Awake", "c:OnEnable"));
    g_events.clear();

    r->SetEnabled(false);
    // The recorder was disabled before its first frame, so its Start is still owed. Enabling it
    // again repeats OnEnable but not Awake, and Start comes in the frame that follows.
    Step(2);
    EXPECT_THAT(g_events, ElementsAre("c:OnDisable")) << "no Start or Update while disabled";
    g_events.clear();
    r->SetEnabled(true);
    Step();
    EXPECT_THAT(g_events, ElementsAre("c:OnEnable", "c:Start", "c:Update", "c:LateUpdate"));
    g_events.clear();

    parent->SetActive(false);
    EXPECT_THAT(g_events, ElementsAre("c:OnDisable"));
    // The recorder's own enabled flag was not touched; the inactive parent alone makes this false.
    EXPECT_FALSE(r->isActiveAndEnabled());
}

TEST_F(LifecycleTest, DestroyedObjectsAndComponentsTestAsNone) {
    GameObject* go = GameObject::Create("Target");
    GameObject* child = GameObject::Create("Child", go->transform());
    auto* r = child->AddComponent<Recorder>("r");
    // The raw pointers must not be used once the object is gone, so after the Step only the weak
    // handles are read.
    Ref<GameObject> goRef = go;
    Ref<Recorder> compRef = r;
    Ref<Transform> childTransform = child->transform();

    Object::Destroy(go);
    EXPECT_TRUE(goRef) << "still alive until the end of the frame";
    Step();
    EXPECT_FALSE(goRef);
    EXPECT_FALSE(compRef) << "children go with their parent";
    EXPECT_FALSE(childTransform);
    EXPECT_EQ(compRef.Get(), nullptr);

    // A new object may reuse the slot; the stale handle must not see it.
    std::vector<GameObject*> fresh;
    // Several new objects give a freed slot the chance to be taken again. A handle that checked
    // only whether its slot is in use would then read as alive.
    for (int i = 0; i < 8; ++i) fresh.push_back(GameObject::Create("Fresh"));
    EXPECT_FALSE(goRef);
    EXPECT_FALSE(compRef);
}

TEST_F(LifecycleTest, DestroyingAComponentLeavesTheObject) {
    GameObject* go = GameObject::Create("Holder");
    auto* r = go->AddComponent<Recorder>("r");
    Ref<Recorder> ref = r;
    Object::Destroy(r);
    Step();
    EXPECT_FALSE(ref);
    EXPECT_EQ(go->GetComponent<Recorder>(), nullptr);
    EXPECT_NE(go->transform(), nullptr);
    // Refused at the call itself: the error is logged without a Step in between.
    Object::Destroy(go->transform());
    EXPECT_TRUE(log.Contains(LogLevel::Error, "cannot be destroyed on its own"));
}

TEST_F(LifecycleTest, DelayedDestroyUsesGameTime) {
    GameObject* go = GameObject::Create("Later");
    Ref<GameObject> ref = go;
    Object::Destroy(go, 0.5f);
    // The counts rest on frames of 1/60 s: 29 of them make about 0.483 s, and the 30th reaches 0.5
    // s.
    Step(29);
    EXPECT_TRUE(ref);
    Step(1);
    EXPECT_FALSE(ref);
}

TEST_F(LifecycleTest, ObjectsCreatedDuringUpdateStartNextFrame) {
    struct Spawner : Behaviour {
        void Update() override {
            // Spawns only once; otherwise the second Step would add more Awake and OnEnable events
            // to the list.
            if (!spawned) {
                spawned = true;
                GameObject::Create("Spawned")->AddComponent<Recorder>("s");
            }
        }
        bool spawned = false;
    };
    GameObject::Create("Spawner")->AddComponent<Spawner>();
    Step();
    // The spawned component wakes inside the spawner's Update but gets neither Start nor
    // LateUpdate in that frame.
    EXPECT_THAT(g_events, ElementsAre("s:Awake", "s:OnEnable"));
    g_events.clear();
    Step();
    EXPECT_THAT(g_events, ElementsAre("s:Start", "s:Update", "s:LateUpdate"));
}

TEST_F(LifecycleTest, BehavioursWithoutUpdateStayOffTheUpdateList) {
    // Compared with a baseline because the list need not be empty at the start. Two behaviours are
    // added, but the size may grow by only one.
    size_t before = runtime->UpdateListSize();
    GameObject::Create("Q")->AddComponent<Quiet>();
    GameObject::Create("R")->AddComponent<Recorder>("r");
    Step();
    EXPECT_EQ(runtime->UpdateListSize(), before + 1);
}

TEST_F(LifecycleTest, FocusReachesAwokenBehaviours) {
    GameObject::Create("A")->AddComponent<Recorder>("a");
    g_events.clear();
    // No Step has run, so the recorder is awake but not yet started, and the hook must reach it
    // all the same.
    runtime->SendApplicationFocus(false);
    EXPECT_THAT(g_events, ElementsAre("a:Unfocus"));
}

TEST_F(LifecycleTest, ASceneLoadedFromAFocusHookWaitsForEveryHook) {
    struct LoadsOnFocus : Behaviour {
        void OnApplicationFocus(bool) override {
            g_events.push_back("loader:Unfocus");
            SceneManager::LoadScene("Other");
        }
    };
    SceneManager::Register("Other", [](Scene) { GameObject::Create("OtherRoot"); });
    GameObject::Create("L")->AddComponent<LoadsOnFocus>();
    GameObject::Create("A")->AddComponent<Recorder>("a");
    g_events.clear();
    runtime->SendApplicationFocus(false);  // outside a frame, as the window sends it
    // The loader was made first and asks for the scene before the recorder has been told. Were the
    // load run on the spot, the recorder would be destroyed without its Unfocus; instead it hears
    // of it first and is then unloaded, all within this one call.
    EXPECT_THAT(g_events, ElementsAre("loader:Unfocus", "a:Unfocus", "a:OnDisable", "a:OnDestroy"));
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "Other");
}

TEST_F(LifecycleTest, FindsComponentsOnChildrenParentsAndScenes) {
    GameObject* root = GameObject::Create("Root");
    GameObject* mid = GameObject::Create("Mid", root->transform());
    GameObject* leaf = GameObject::Create("Leaf", mid->transform());
    auto* onLeaf = leaf->AddComponent<Recorder>("leaf");
    mid->SetActive(false);

    // The leaf itself is still switched on; it is inactive only through its parent. Searches skip
    // it by default and find it when passed true.
    EXPECT_EQ(root->GetComponentInChildren<Recorder>(), nullptr);
    EXPECT_EQ(root->GetComponentInChildren<Recorder>(true), onLeaf);
    EXPECT_EQ(root->GetComponentsInChildren<Recorder>(true).size(), 1u);
    // The search begins at the object itself, so the leaf's own transform is found and not its
    // parent's.
    EXPECT_EQ(leaf->GetComponentInParent<Transform>(), leaf->transform());
    EXPECT_EQ(FindObjectOfType<Recorder>(), nullptr);
    EXPECT_EQ(FindObjectOfType<Recorder>(true), onLeaf);
    mid->SetActive(true);
    EXPECT_EQ(FindObjectOfType<Recorder>(), onLeaf);
    // The path is relative to the transform it is called on, so it leaves out the root's own name.
    EXPECT_EQ(root->transform()->Find("Mid/Leaf"), leaf->transform());
    EXPECT_EQ(GameObject::Find("Leaf"), leaf);
}

TEST_F(LifecycleTest, ReparentingChangesActivation) {
    GameObject* off = GameObject::Create("Off");
    off->SetActive(false);
    GameObject* go = GameObject::Create("Mover");
    go->AddComponent<Recorder>("m");
    g_events.clear();
    go->transform()->SetParent(off->transform());
    EXPECT_THAT(g_events, ElementsAre("m:OnDisable"));
    go->transform()->SetParent(nullptr);
    // Moving back to the top level enables the component again without a second Awake. The list
    // was not cleared, so the earlier OnDisable is still in it.
    EXPECT_THAT(g_events, ElementsAre("m:OnDisable", "m:OnEnable"));
}

} // namespace

namespace {

// ---- Activating a hierarchy that was switched off --------------------------------

// A hierarchy built under an inactive root: objects[i] is the parent index of object i
// (object 0 is the root; objects are made in this order), then components are added in
// the listed order. `wakeOrder` is the expected Awake/OnEnable (and Start) order.
struct ActivationCase {
    // Also becomes the test's name, so it must be unique and use only characters GoogleTest
    // accepts there.
    const char* name;
    // A negative entry means no parent. Each other entry must be smaller than its own position,
    // because the parent has to exist already when the child is made.
    std::vector<int> parents;
    struct Comp {
        int object;
        const char* label;
        int order;
    };
    std::vector<Comp> components;
    std::vector<std::string> wakeOrder;
    // Execution order plays no part here: the tree is walked parent first, each branch to its end,
    // and components on one object go in the order they were added.
    std::vector<std::string> disableOrder;  // hierarchy order, unchanged
};

// GoogleTest finds this by argument lookup and prints the case's name in messages instead of its
// raw bytes, so it must stay in the same namespace as the struct.
void PrintTo(const ActivationCase& c, std::ostream* os) { *os << c.name; }

// Takes only the parameter interface, since the fixture already derives from the GoogleTest base
// class and TestWithParam would bring in a second copy.
class ActivationOrderTest : public LifecycleTest, public ::testing::WithParamInterface<ActivationCase> {};

std::vector<std::string> Tagged(const std::vector<std::string>& labels, const std::string& hook) {
    std::vector<std::string> out;
    for (const auto& l : labels) out.push_back(l + ":" + hook);
    return out;
}

TEST_P(ActivationOrderTest, WakesInExecutionOrderOnActivationAndReactivation) {
    const ActivationCase& c = GetParam();
    std::vector<GameObject*> objects;
    for (size_t i = 0; i < c.parents.size(); ++i) {
        Transform* parent = c.parents[i] < 0 ? nullptr : objects[static_cast<size_t>(c.parents[i])]->transform();
        objects.push_back(GameObject::Create("O" + std::to_string(i), parent));
        // Switched off before any child or component exists, so nothing added below can wake
        // early; the assertion after the build relies on this.
        if (i == 0) objects[0]->SetActive(false);
    }
    for (const auto& comp : c.components)
        objects[static_cast<size_t>(comp.object)]->AddComponent<Recorder>(comp.label, comp.order);
    ASSERT_TRUE(g_events.empty());

    objects[0]->SetActive(true);
    std::vector<std::string> woken;
    for (const auto& l : c.wakeOrder) {
        woken.push_back(l + ":Awake");
        woken.push_back(l + ":OnEnable");
    }
    EXPECT_THAT(g_events, ElementsAreArray(woken)) << "first activation";

    g_events.clear();
    Step();
    // Start and Update are filtered and checked apart, so this fixes the order within each hook
    // but not how the hooks interleave.
    EXPECT_THAT(Only("Start"), ElementsAreArray(Tagged(c.wakeOrder, "Start")));
    EXPECT_THAT(Only("Update"), ElementsAreArray(Tagged(c.wakeOrder, "Update")));

    g_events.clear();
    objects[0]->SetActive(false);
    EXPECT_THAT(g_events, ElementsAreArray(Tagged(c.disableOrder, "OnDisable")));

    g_events.clear();
    objects[0]->SetActive(true);
    // The components have already woken, so only OnEnable comes back. It follows the execution
    // order again, although the OnDisable pass did not.
    EXPECT_THAT(g_events, ElementsAreArray(Tagged(c.wakeOrder, "OnEnable"))) << "re-activation";
    g_events.clear();
    Step();
    EXPECT_TRUE(Only("Start").empty()) << "Start runs once";
}

// In the last case the components are added as late (0), first (-2001), tie (0), second (-2000).
// They wake as first, second, late, tie: lowest order first, with late before tie because it was
// made earlier. Switching off keeps the order in which they were added.
INSTANTIATE_TEST_SUITE_P(
    Hierarchies, ActivationOrderTest,
    ::testing::Values(
        // The -2001 and -2000 managers sit below the object that depends on them.
        ActivationCase{"ManagersDeepInTheTree",
                       {-1, 0, 1},
                       {{0, "dependent", 0}, {1, "ui", -2000}, {2, "gm", -2001}},
                       {"gm", "ui", "dependent"},
                       {"dependent", "ui", "gm"}},
        // Ties follow the order the components were made in, not where they sit.
        ActivationCase{"TiesKeepCreationOrder",
                       {-1, 0, 1, 0},
                       {{2, "leaf", 0}, {3, "sibling", 0}, {0, "root", 0}, {1, "mid", -2000}},
                       {"mid", "leaf", "sibling", "root"},
                       {"root", "mid", "leaf", "sibling"}},
        ActivationCase{"OneObject",
                       {-1},
                       {{0, "late", 0}, {0, "first", -2001}, {0, "tie", 0}, {0, "second", -2000}},
                       {"first", "second", "late", "tie"},
                       {"late", "first", "tie", "second"}}),
    [](const ::testing::TestParamInfo<ActivationCase>& info) { return std::string(info.param.name); });

TEST_F(LifecycleTest, ReactivationMixesFirstWakesWithReEnablesInOneOrder) {
    GameObject* root = GameObject::Create("Root");
    root->AddComponent<Recorder>("dependent");  // awoken now
    root->SetActive(false);
    GameObject::Create("Child", root->transform())->AddComponent<Recorder>("gm", -2001);  // never woke
    g_events.clear();
    root->SetActive(true);
    // Both kinds of wake share one sorted pass. The child's manager at -2001 goes ahead of the
    // root's component at 0, and only the one that never woke gets an Awake.
    EXPECT_THAT(g_events, ElementsAre("gm:Awake", "gm:OnEnable", "dependent:OnEnable"));
}

TEST_F(LifecycleTest, GraphChangesDuringActivationCallbacksAreSafe) {
    SceneManager::Register("Other", [](Scene) { GameObject::Create("OtherRoot")->AddComponent<Recorder>("other"); });
    GameObject* root = GameObject::Create("Root");
    root->SetActive(false);
    GameObject* doomed = GameObject::Create("Doomed", root->transform());
    GameObject* hidden = GameObject::Create("Hidden", root->transform());
    GameObject* tail = GameObject::Create("Tail", root->transform());
    Ref<GameObject> rootRef = root;

    // Asks for the scene while tail and doomed, made later with the same order, are still waiting
    // to wake.
    root->AddComponent<Meddler>("loader", 0, nullptr, [] { SceneManager::LoadScene("Other"); });
    tail->AddComponent<Recorder>("tail");
    doomed->AddComponent<Recorder>("doomed");
    hidden->AddComponent<Recorder>("hidden");
    hidden->AddComponent<Recorder>("hidden-gm", -2001);
    // By the turn of -2000 the hidden object's -2001 component has already woken, but its order 0
    // component has not. Switching the object off here must keep the second from waking at all.
    root->AddComponent<Meddler>("ui", -2000, [=] { hidden->SetActive(false); });
    // Runs in OnEnable, when the root is already active, so the new recorder wakes inside
    // AddComponent and not in a sorted turn. That is why it comes before ui, although its order is
    // 0 and ui's is -2000.
    root->AddComponent<Meddler>("gm", -2001, nullptr, [=] {
        Object::Destroy(doomed);
        GameObject::Create("Spawned", root->transform())->AddComponent<Recorder>("spawned");
    });

    root->SetActive(true);  // outside a frame: the load waits for the callbacks to end
    EXPECT_THAT(Only("Awake"), ElementsAre("hidden-gm:Awake", "gm:Awake", "spawned:Awake", "ui:Awake",
                                           "loader:Awake", "tail:Awake", "doomed:Awake", "other:Awake"))
        << "a destroyed object lives to the end of the frame; one switched off meanwhile does not wake";
    // The single load replaces the scene only after every activation callback.
    auto unload = std::find(g_events.begin(), g_events.end(), "loader:OnDisable");
    // If the event were absent, the range below would be empty and none_of would pass without
    // checking anything.
    ASSERT_NE(unload, g_events.end());
    EXPECT_TRUE(std::none_of(unload, g_events.end(), [](const std::string& e) {
        return !e.starts_with("other:") && (e.ends_with(":OnEnable") || e.ends_with(":Awake"));
    }));
    // The new scene wakes only after the old one has been taken down, so its OnEnable closes the
    // list.
    EXPECT_EQ(g_events.back(), "other:OnEnable");
    EXPECT_THAT(Only("OnDestroy"), ::testing::Not(::testing::Contains("hidden:OnDestroy"))) << "it never woke";
    EXPECT_FALSE(rootRef);
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "Other");
    // One more frame shows that work the callbacks left behind, such as the Destroy of an object
    // in the old scene, does not disturb the new one.
    Step();
    EXPECT_NE(GameObject::Find("OtherRoot"), nullptr);
}

} // namespace
