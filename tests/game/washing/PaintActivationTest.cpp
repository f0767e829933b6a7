// Paint activation of a level's objects: what each status leaves of an object (layer,
// washing parts, its dirt drawn or not), a failing clean step, the adapter's list of
// objects to wash, and the designer's status colours.
#include <string>
#include <vector>

#include "engine/MeshRenderer.h"
#include "game/gameplay/GameplayFixture.h"

using namespace gameplaytest;

namespace {

// Activates single washable objects without playing a level, which is why it builds on the
// headless fixture and makes its objects itself.
class PaintActivationTest : public rwtest::HeadlessTest {
protected:
    // Creating the object inside a wake batch holds its components back until all are attached.
    // Passing false for `renderer` gives the object whose clean step fails.
    Counted Make(const std::string& name, bool renderer = true) {
        runtime->BeginWakeBatch();
        Counted c = MakeCounted(name, 100.0f, renderer);
        runtime->EndWakeBatch();
        return c;
    }
    // Needs an object with a renderer, as the component is dereferenced unchecked.
    static bool DecalDrawn(const Counted& c) {
        return c.go->GetComponent<rw::MeshRenderer>()->material()->IsKeywordEnabled(GameConstants::ShaderKeyword_Decal);
    }
};

} // namespace

TEST_F(PaintActivationTest, EachStatusLeavesTheObjectAsTheLevelNeedsIt) {
    // RemainsDirty and IsClean end alike in layer and washing parts; only the drawn dirt tells
    // them apart.
    struct Case {
        WashableStatus status;
        int layer;
        bool washable, decal;
    } cases[] = {
        {WashableStatus::NeedsToBeWashed, GameConstants::Layer_Washable(), true, true},
        {WashableStatus::RemainsDirty, GameConstants::Layer_Env(), false, true},
        {WashableStatus::IsClean, GameConstants::Layer_Env(), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.status));
        Counted w = Make("Object");
        // The status must be set first, because activation acts on the value it finds.
        w.act->objStatus = c.status;
        w.act->ActivateObject();
        Step();
        EXPECT_EQ(w.go->layer(), c.layer);
        EXPECT_EQ(w.pixels->enabled(), c.washable);
        EXPECT_EQ(w.counter->enabled(), c.washable);
        // This component is removed outright, while the pixels and counter above are only
        // disabled. The step before the checks gives a deferred removal time to finish.
        EXPECT_EQ(w.go->GetComponent<Paint3D_ObjectToBeWashed>() != nullptr, c.washable);
        EXPECT_EQ(DecalDrawn(w), c.decal);
    }
    EXPECT_EQ(log.Count(rw::LogLevel::Error), 0u);
}

TEST_F(PaintActivationTest, CleanObjectWithoutARendererLogsAndKeepsItsParts) {
    Counted w = Make("Bare", false);
    // A clean object with a renderer moves to the environment layer and loses its washing
    // component; this one must keep both as they were, so a failed step leaves no half-changed
    // object.
    const int layer = w.go->layer();
    w.act->objStatus = WashableStatus::IsClean;
    w.act->ActivateObject();
    Step();
    EXPECT_TRUE(log.Contains(rw::LogLevel::Error, "'Bare' has no renderer"));
    EXPECT_EQ(w.go->layer(), layer);
    EXPECT_NE(w.go->GetComponent<Paint3D_ObjectToBeWashed>(), nullptr);
}

TEST_F(PaintActivationTest, AdapterListsOnlyWhatIsToBeWashedInItsOrder) {
    Counted a = Make("A"), b = Make("B"), c = Make("C");
    auto* adapter = rw::GameObject::Create("Level")->AddComponent<LevelAdapter>();
    adapter->WashablesActivation = {{a.act, WashableStatus::IsClean}, {b.act, WashableStatus::RemainsDirty}};
    adapter->Initialize();
    EXPECT_TRUE(adapter->GetOnlyCleanables().empty());

    Counted d = Make("D"), e = Make("E");
    // Replaces the earlier entries, and Initialize must rebuild the list from them. C sits between
    // D and E but is left out, so E comes second, at index 1.
    adapter->WashablesActivation = {{d.act, WashableStatus::NeedsToBeWashed},
                                    {c.act, WashableStatus::RemainsDirty},
                                    {e.act, WashableStatus::NeedsToBeWashed}};
    adapter->Initialize();
    const auto list = adapter->GetOnlyCleanables();
    // Stops here on a wrong size, before the entries are indexed.
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].Get(), d.obj);
    EXPECT_EQ(list[1].Get(), e.obj);
}

TEST_F(PaintActivationTest, StatusColours) {
    struct Case {
        WashableStatus status;
        glm::vec4 colour;
    } cases[] = {{WashableStatus::IsClean, {0, 1, 0, 1}},
                 {WashableStatus::RemainsDirty, {1, 0.5f, 0, 1}},
                 {WashableStatus::NeedsToBeWashed, {0, 1, 1, 1}}};
    for (const Case& c : cases) {
        // The colour follows from the status alone, so the entry needs no object.
        const ActivationType entry{nullptr, c.status};
        EXPECT_EQ(entry.StatusColor(), c.colour);
    }
    // An entry left at its defaults therefore stays dirty and is not listed for washing.
    EXPECT_EQ(ActivationType{}.Status, WashableStatus::RemainsDirty);
}
