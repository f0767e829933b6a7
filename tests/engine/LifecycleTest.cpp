// The runtime's lifecycle contract: hook order, execution order, activation,
// deferred destruction and weak handles.
#include <string>
#include <vector>

#include <gmock/gmock.h>

#include "engine/GameObject.h"
#include "engine/Runtime.h"
#include "support/Headless.h"

using namespace rw;
using ::testing::ElementsAre;

namespace {

std::vector<std::string> g_events;

class Recorder : public Behaviour {
public:
    explicit Recorder(std::string label, int order = 0) : m_label(std::move(label)), m_order(order) {}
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
    void Note(const char* what) { g_events.push_back(m_label + ":" + what); }
    std::string m_label;
    int m_order;
};

// No Update override: must never join the update list.
class Quiet : public Behaviour {};

class LifecycleTest : public rwtest::HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        g_events.clear();
    }
};

TEST_F(LifecycleTest, CreationFrameAndDestructionOrder) {
    GameObject* go = GameObject::Create("A");
    go->AddComponent<Recorder>("a");
    EXPECT_THAT(g_events, ElementsAre("a:Awake", "a:OnEnable"));
    g_events.clear();

    Step();
    EXPECT_THAT(g_events, ElementsAre("a:Start", "a:Update", "a:LateUpdate"));
    g_events.clear();

    Object::Destroy(go);
    EXPECT_TRUE(g_events.empty()) << "destruction is deferred to the end of the frame";
    Step();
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
    SceneManager::LoadScene("Ordered");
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
    Step(2);
    EXPECT_THAT(g_events, ElementsAre("c:OnDisable")) << "no Start or Update while disabled";
    g_events.clear();
    r->SetEnabled(true);
    Step();
    EXPECT_THAT(g_events, ElementsAre("c:OnEnable", "c:Start", "c:Update", "c:LateUpdate"));
    g_events.clear();

    parent->SetActive(false);
    EXPECT_THAT(g_events, ElementsAre("c:OnDisable"));
    EXPECT_FALSE(r->isActiveAndEnabled());
}

TEST_F(LifecycleTest, DestroyedObjectsAndComponentsTestAsNone) {
    GameObject* go = GameObject::Create("Target");
    GameObject* child = GameObject::Create("Child", go->transform());
    auto* r = child->AddComponent<Recorder>("r");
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
    Object::Destroy(go->transform());
    EXPECT_TRUE(log.Contains(LogLevel::Error, "cannot be destroyed on its own"));
}

TEST_F(LifecycleTest, DelayedDestroyUsesGameTime) {
    GameObject* go = GameObject::Create("Later");
    Ref<GameObject> ref = go;
    Object::Destroy(go, 0.5f);
    Step(29);
    EXPECT_TRUE(ref);
    Step(1);
    EXPECT_FALSE(ref);
}

TEST_F(LifecycleTest, ObjectsCreatedDuringUpdateStartNextFrame) {
    struct Spawner : Behaviour {
        void Update() override {
            if (!spawned) {
                spawned = true;
                GameObject::Create("Spawned")->AddComponent<Recorder>("s");
            }
        }
        bool spawned = false;
    };
    GameObject::Create("Spawner")->AddComponent<Spawner>();
    Step();
    EXPECT_THAT(g_events, ElementsAre("s:Awake", "s:OnEnable"));
    g_events.clear();
    Step();
    EXPECT_THAT(g_events, ElementsAre("s:Start", "s:Update", "s:LateUpdate"));
}

TEST_F(LifecycleTest, BehavioursWithoutUpdateStayOffTheUpdateList) {
    size_t before = runtime->UpdateListSize();
    GameObject::Create("Q")->AddComponent<Quiet>();
    GameObject::Create("R")->AddComponent<Recorder>("r");
    Step();
    EXPECT_EQ(runtime->UpdateListSize(), before + 1);
}

TEST_F(LifecycleTest, FocusReachesAwokenBehaviours) {
    GameObject::Create("A")->AddComponent<Recorder>("a");
    g_events.clear();
    runtime->SendApplicationFocus(false);
    EXPECT_THAT(g_events, ElementsAre("a:Unfocus"));
}

TEST_F(LifecycleTest, FindsComponentsOnChildrenParentsAndScenes) {
    GameObject* root = GameObject::Create("Root");
    GameObject* mid = GameObject::Create("Mid", root->transform());
    GameObject* leaf = GameObject::Create("Leaf", mid->transform());
    auto* onLeaf = leaf->AddComponent<Recorder>("leaf");
    mid->SetActive(false);

    EXPECT_EQ(root->GetComponentInChildren<Recorder>(), nullptr);
    EXPECT_EQ(root->GetComponentInChildren<Recorder>(true), onLeaf);
    EXPECT_EQ(root->GetComponentsInChildren<Recorder>(true).size(), 1u);
    EXPECT_EQ(leaf->GetComponentInParent<Transform>(), leaf->transform());
    EXPECT_EQ(FindObjectOfType<Recorder>(), nullptr);
    EXPECT_EQ(FindObjectOfType<Recorder>(true), onLeaf);
    mid->SetActive(true);
    EXPECT_EQ(FindObjectOfType<Recorder>(), onLeaf);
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
    EXPECT_THAT(g_events, ElementsAre("m:OnDisable", "m:OnEnable"));
}

} // namespace
