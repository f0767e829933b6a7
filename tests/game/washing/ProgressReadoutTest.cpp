// The progress readout and the remaining-dirt preview over counted washables: the
// overall text truncated with its bar, the per-object text (inverse too), the panel's
// reset, thresholds only at refreshes without glide and never while paused, and a
// preview that runs once however often it is asked for.
#include <memory>
#include <string>
#include <vector>

#include "engine/Time.h"
#include "game/gameplay/GameplayFixture.h"

using namespace gameplaytest;

namespace {

// Drives the progress readout and the dirt preview in a headless runtime by writing dirt counts
// straight into washables, so no real painting is needed. In the readout tests a count passes from
// the pixel counter through the objective's overall percentage to texts, bars and threshold
// events. In the preview tests the glow is followed through material keywords and the emission
// colour. Both fixtures wire their objects inside a wake batch and then advance time by whole
// frames of about 1/60 s, so the step counts stand for durations.
class ProgressReadoutTest : public rwtest::HeadlessTest {
protected:
    Counted w;
    std::shared_ptr<Paint3D_OurMainObjective> objective = std::make_shared<Paint3D_OurMainObjective>();
    Paint3D_AlphaChannelOutput* out = nullptr;
    // Counts calls of the objective's event for passing 50 percent. The event is one-shot, so the
    // count should stay at 1 however often the percentage is read.
    int fired50 = 0;

    void SetUp() override {
        HeadlessTest::SetUp();
        runtime->BeginWakeBatch();
        w = MakeCounted("Van");
        w.pixels->SetEnabled(true);
        w.counter->SetEnabled(true);
        w.obj->SetEnabled(true);
        rw::GameObject* root = rw::GameObject::Create("Readout");
        out = root->AddComponent<Paint3D_AlphaChannelOutput>();
        out->total_PercentTxt = rw::GameObject::Create("Total", root->transform())->AddComponent<rw::Text>();
        out->total_PercentImg = rw::GameObject::Create("Bar", root->transform())->AddComponent<rw::Image>();
        out->total_CircleImg = rw::GameObject::Create("Circle", root->transform())->AddComponent<rw::Image>();
        rw::GameObject* panel = rw::GameObject::Create("Stats", root->transform());
        out->ObjectsStatsPanel = panel;
        out->objectName = rw::GameObject::Create("Name", panel->transform())->AddComponent<rw::Text>();
        out->percentageText = rw::GameObject::Create("Pct", panel->transform())->AddComponent<rw::Text>();
        out->fillingImg = rw::GameObject::Create("Fill", panel->transform())->AddComponent<rw::Image>();
        out->m_UseText = out->m_UseImage = true;
        runtime->EndWakeBatch();
        // Order matters from here: the counter is activated only after it is ready and a frame has
        // run, and the listener is added before the readout receives the objective, so a one-shot
        // threshold cannot fire unheard.
        MakeReady(w);
        Step();
        w.counter->Activate();
        objective->m_WashingObjects = {w.obj};
        objective->OnWatchVideoToSkip.AddListener([this] { ++fired50; });
        out->Activate(objective);
    }
};

} // namespace

TEST_F(ProgressReadoutTest, OverallTextIsTheTruncatedPercentAndTheBarJumpsWithoutGlide) {
    out->m_LerpAnimation = false;
    out->lastUpdated = out->UI_RefreshRate;  // refresh on the next frame
    // Of 10000 dirt pixels, 10 left is 99.9 percent washed: the text drops the fraction to 99%
    // while the bar keeps 0.999. Likewise 9990 left is 0.1 percent, shown as 0%. Only zero dirt
    // may read 100%.
    struct Case {
        int dirt;
        const char* text;
        float bar;
    } cases[] = {{10, "99%", 0.999f}, {9990, "0%", 0.001f}, {0, "100%", 1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        w.pixels->CountA = c.dirt;
        // 31 frames are about 0.52 s, just over the 0.5 s refresh interval, so each case gets a
        // refresh after its new count.
        Step(31);
        EXPECT_EQ(out->total_PercentTxt->text, c.text);
        EXPECT_NEAR(out->total_PercentImg->fillAmount, c.bar, 1e-4f);
        EXPECT_EQ(out->total_CircleImg->fillAmount, out->total_PercentImg->fillAmount);
    }
}

TEST_F(ProgressReadoutTest, PanelShowsTheAimedObjectAndResetsWhenAimingAway) {
    out->SetObjectToBeWashed(true, w.obj);
    w.pixels->CountA = 7000;  // 30 % of its target done
    Step(2);
    EXPECT_EQ(out->objectName->text, "Van");
    EXPECT_EQ(out->percentageText->text, "30.00%");
    out->m_Inverse = true;
    Step(1);
    EXPECT_EQ(out->percentageText->text, "70.00%");

    out->SetObjectToBeWashed(false, nullptr);
    // Checked before any frame runs, because the call itself must reset the panel.
    EXPECT_EQ(out->objectName->text, "Object Required!");
    EXPECT_EQ(out->percentageText->text, "");
    EXPECT_EQ(out->fillingImg->fillAmount, 0.0f);
    Step(2);
    EXPECT_EQ(out->objectName->text, "Object Required!");  // no object, no panel update

    // Without a panel the request is dropped and the object is not even remembered.
    out->ObjectsStatsPanel = nullptr;
    out->SetObjectToBeWashed(true, w.obj);
    EXPECT_EQ(out->objectToBeWashed.Get(), nullptr);
}

TEST_F(ProgressReadoutTest, WithoutGlideThresholdsFireOnlyAtRefreshes) {
    out->m_LerpAnimation = false;
    Step(40);  // a refresh has just run (every 0.5 s plus a frame)
    const float since = out->lastUpdated;
    w.pixels->CountA = 4000;
    int frames = 0;
    // The wait is capped at 60 frames, twice the refresh interval, so a missing event fails the
    // checks below instead of looping forever.
    while (fired50 == 0 && frames < 60) {
        Step();
        ++frames;
    }
    EXPECT_EQ(fired50, 1);
    // More than one frame shows that the 60 percent count waited for a refresh. The upper bound is
    // the time left until that refresh plus two frames of slack.
    EXPECT_GT(frames, 1);
    EXPECT_LE(frames * kFrame, out->UI_RefreshRate - since + 2 * kFrame);
}

TEST_F(ProgressReadoutTest, PausedGameFiresNoThreshold) {
    rw::Time::SetTimeScale(0.0f);
    // 6000 of 10000 pixels are washed, so 50 percent is already passed while paused; a single
    // frame after resuming is enough to fire.
    w.pixels->CountA = 4000;
    Step(60);
    EXPECT_EQ(fired50, 0);
    rw::Time::SetTimeScale(1.0f);
    Step(1);
    EXPECT_EQ(fired50, 1);
}

// ---- the preview ---------------------------------------------------------------------

namespace {

class PreviewTest : public rwtest::HeadlessTest {
protected:
    std::vector<Counted> objects;
    Paint3D_PreviewRemainingAlpha* preview = nullptr;
    void SetUp() override {
        HeadlessTest::SetUp();
        runtime->BeginWakeBatch();
        for (const char* name : {"Van", "Wall"}) objects.push_back(MakeCounted(name));
        preview = rw::GameObject::Create("Preview")->AddComponent<Paint3D_PreviewRemainingAlpha>();
        runtime->EndWakeBatch();
        for (Counted& c : objects) preview->m_WashingObjects.push_back(c.obj);
    }
    // Index 0 is the van and 1 the wall, in the order SetUp creates them.
    rw::Material* Mat(int i) { return objects[static_cast<size_t>(i)].obj->SurfaceMaterial(); }
};

} // namespace

TEST_F(PreviewTest, AskedTwiceItGlowsOnceUpAndDownThenSwitchesTheKeywordsOff) {
    preview->Preview(0.5f, 0.0f);
    EXPECT_TRUE(preview->isWorking);
    EXPECT_TRUE(Mat(0)->IsKeywordEnabled("EMISSION"));
    EXPECT_TRUE(Mat(1)->IsKeywordEnabled("DECAL_EMISSION"));
    Step(15);
    // Each half of the glow lasts 0.5 s, so it peaks at frame 30 and ends at 1 s. Had this call at
    // 0.25 s restarted it, the glow would last until 1.25 s and still be working at the 1.05 s
    // check.
    preview->Preview(0.5f, 0.0f);  // while running: ignored
    Step(15);
    const glm::vec4 peak = objects[0].obj->previewEmission;
    EXPECT_NEAR(glm::distance(Mat(0)->GetColor("_EmissionColor"), peak), 0.0f, 0.05f);
    Step(33);  // 1.05 s in: the one preview is over
    EXPECT_FALSE(preview->isWorking);
    EXPECT_FALSE(Mat(0)->IsKeywordEnabled("EMISSION"));
    EXPECT_FALSE(Mat(1)->IsKeywordEnabled("DECAL_EMISSION"));
    EXPECT_NEAR(glm::distance(Mat(0)->GetColor("_EmissionColor"), objects[0].obj->startEmission), 0.0f, 1e-4f);
}

TEST_F(PreviewTest, LevelStartPreviewWaitsItsDelayAndNothingStartsWithoutObjects) {
    preview->Preview(1.0f, 1.0f);
    Step(30);
    EXPECT_FALSE(Mat(0)->IsKeywordEnabled("EMISSION"));
    // 65 frames in total are about 1.08 s, just past the 1 s delay; the check before it was at 0.5
    // s.
    Step(35);
    EXPECT_TRUE(Mat(0)->IsKeywordEnabled("EMISSION"));

    auto* empty = rw::GameObject::Create("Empty")->AddComponent<Paint3D_PreviewRemainingAlpha>();
    empty->Preview(0.5f, 0.0f);
    EXPECT_FALSE(empty->isWorking);
}

TEST_F(PreviewTest, SwitchedOffMidGlowItEndsSoTheNextOneCanStart) {
    preview->Preview(0.5f, 0.0f);
    Step(10);
    // Deactivated about 0.17 s into the rise. The working flag must be cleared here, since a call
    // made while it is set is ignored and no later preview could start.
    preview->gameObject()->SetActive(false);
    EXPECT_FALSE(preview->isWorking);
    EXPECT_FALSE(Mat(0)->IsKeywordEnabled("EMISSION"));
    preview->gameObject()->SetActive(true);
    preview->Preview(0.5f, 0.0f);
    EXPECT_TRUE(preview->isWorking);
}

TEST_F(PreviewTest, AutomaticPreviewRepeatsEveryDelay) {
    preview->previewAuto = true;
    preview->previewDelay = 2.0f;
    // 110 frames are about 1.83 s, short of the 2 s delay; the 15 that follow reach about 2.08 s,
    // by when a preview has started unasked.
    Step(110);
    EXPECT_FALSE(preview->isWorking);
    Step(15);
    EXPECT_TRUE(preview->isWorking);
}
