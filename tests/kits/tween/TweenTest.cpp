// The tween kit: the player's time line (duration, direction, reverse, ends, wrap
// modes, scaled and unscaled time), setting the time, animation spans and easing,
// disabled animations, every property on transform and UI targets, and onFinished.
#include <vector>

#include <gtest/gtest.h>

#include "engine/GameObject.h"
#include "engine/Runtime.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "kits/tween/Easing.h"
#include "kits/tween/TweenPlayer.h"
#include "support/Headless.h"

using namespace rw;
using namespace rw::tween;

namespace {

// Frame times that are exact in binary, so ends are hit exactly.
constexpr float kEighth = 0.125f;

// Plays tweens with hand-picked frame times and compares the time line and the target's pose with
// values worked out by hand. Tests either step the runtime, which advances enabled players, or
// disable the player and set the time directly, which writes the pose at once. Most time-line
// tests share one mover whose x runs from 0 to 10, so x is ten times the normalized time as long
// as the blend is linear and the span is full. Frame times are binary fractions, which lets the
// ends be compared exactly.
class TweenTest : public rwtest::HeadlessTest {
protected:
    // A player on its own object moving `target` along x from 0 to 10 over 1 s.
    TweenPlayer* MakeMover(GameObject*& target, float duration = 1.0f) {
        // The target is handed back through the reference. The player sits on a separate object,
        // so tests can deactivate or destroy one without touching the other.
        target = GameObject::Create("Target");
        GameObject* holder = GameObject::Create("Tween");
        auto* player = holder->AddComponent<TweenPlayer>();
        player->duration = duration;
        player->AddAnimation(TweenAnimation::LocalPosition(target->transform(), {0, 0, 0}, {10, 0, 0}));
        return player;
    }
    static float X(GameObject* go) { return go->transform()->localPosition().x; }
};

// =============================================================================
// Time line
// =============================================================================

TEST_F(TweenTest, TimeAdvancesByDeltaOverDurationAndStopsExactlyAtTheEnd) {
    GameObject* target = nullptr;
    TweenPlayer* player = MakeMover(target, 2.0f);
    // Four frames of 0.125 s make 0.5 s, a quarter of the 2 s duration, so x is 2.5.
    Step(4, kEighth);  // 0.5 s of 2 s
    EXPECT_FLOAT_EQ(player->normalizedTime(), 0.25f);
    EXPECT_FLOAT_EQ(X(target), 2.5f);

    // Another 2.5 s would take the time to 1.5 without a clamp. The checks use exact equality
    // because callers may wait for exactly 1.
    Step(20, kEighth);  // well past the end
    EXPECT_EQ(player->normalizedTime(), 1.0f);
    EXPECT_EQ(X(target), 10.0f);
    EXPECT_TRUE(player->enabled()) << "a finished player stays enabled so it can be reversed";
}

TEST_F(TweenTest, ReverseMidWayPlaysBackToExactlyZero) {
    GameObject* target = nullptr;
    TweenPlayer* player = MakeMover(target, 1.0f);
    Step(6, kEighth);
    ASSERT_FLOAT_EQ(player->normalizedTime(), 0.75f);

    // How the menus close a tab: from half the present time, backwards.
    player->SetNormalizedTime(player->normalizedTime() * 0.5f);
    // The time is now 0.375 and runs backwards. Two frames bring it to 0.125, and two more would
    // reach -0.125, which has to be clamped to exactly 0.
    player->Reverse();
    EXPECT_EQ(player->direction(), TweenDirection::Backward);
    EXPECT_FALSE(player->isPlayingForward());
    Step(2, kEighth);
    EXPECT_FLOAT_EQ(player->normalizedTime(), 0.125f);
    Step(2, kEighth);
    EXPECT_EQ(player->normalizedTime(), 0.0f) << "waiting for exactly 0 must end";
    EXPECT_EQ(X(target), 0.0f);

    player->PlayForward();
    EXPECT_EQ(player->direction(), TweenDirection::Forward);
    Step(1, kEighth);
    EXPECT_FLOAT_EQ(player->normalizedTime(), 0.125f);
    // One frame back from 0.125 lands on 0, and PlayBackward sets the direction whatever it was
    // before.
    player->PlayBackward();
    Step(1, kEighth);
    EXPECT_EQ(player->normalizedTime(), 0.0f);
}

TEST_F(TweenTest, OnlyAnEnabledPlayerOnAnActiveObjectAdvances) {
    GameObject* target = nullptr;
    TweenPlayer* player = MakeMover(target);
    player->SetEnabled(false);
    Step(4, kEighth);
    EXPECT_EQ(player->normalizedTime(), 0.0f);

    player->SetEnabled(true);
    // The player is enabled again here, so the inactive object alone must hold the time still.
    player->gameObject()->SetActive(false);
    Step(4, kEighth);
    EXPECT_EQ(player->normalizedTime(), 0.0f);

    player->gameObject()->SetActive(true);
    // Four frames give 0.5 counted from 0, so the time spent disabled or inactive is not made up.
    Step(4, kEighth);
    EXPECT_FLOAT_EQ(player->normalizedTime(), 0.5f);
}

TEST_F(TweenTest, UnscaledPlayersAnimateWhileTheGameIsPaused) {
    GameObject* target = nullptr;
    TweenPlayer* scaled = MakeMover(target);
    GameObject* other = nullptr;
    TweenPlayer* unscaled = MakeMover(other);
    unscaled->useUnscaledTime = true;

    // Scale 0 stops scaled time, while frames still carry their real length for the unscaled
    // player.
    Time::SetTimeScale(0.0f);
    Step(4, kEighth);
    EXPECT_EQ(scaled->normalizedTime(), 0.0f);
    EXPECT_FLOAT_EQ(unscaled->normalizedTime(), 0.5f);
    EXPECT_FLOAT_EQ(X(other), 5.0f);

    Time::SetTimeScale(2.0f);
    // The scaled player moves 0.125 x 2 = 0.25 from 0. The other adds a plain 0.125 to 0.5.
    Step(1, kEighth);
    EXPECT_FLOAT_EQ(scaled->normalizedTime(), 0.25f);
    EXPECT_FLOAT_EQ(unscaled->normalizedTime(), 0.625f);
    // The scale is set through a static call, so it is put back here and not left at 2 for
    // whatever runs next.
    Time::SetTimeScale(1.0f);
}

TEST_F(TweenTest, ZeroDurationJumpsToTheEndOfItsDirection) {
    GameObject* target = nullptr;
    TweenPlayer* player = MakeMover(target, 0.0f);
    int finished = 0;
    player->onFinished.AddListener([&](TweenDirection) { ++finished; });
    // With no duration to divide by, one frame must go straight to the end and not produce an
    // infinite or undefined time.
    Step(1, kEighth);
    EXPECT_EQ(player->normalizedTime(), 1.0f);
    EXPECT_EQ(X(target), 10.0f);
    player->Reverse();
    Step(1, kEighth);
    EXPECT_EQ(player->normalizedTime(), 0.0f);
    // One arrival for each direction: a jump counts as finishing just like a normal run.
    EXPECT_EQ(finished, 2);
}

// =============================================================================
// Setting the time
// =============================================================================

TEST_F(TweenTest, SettingTheTimeWritesThePoseAtOnceAndClamps) {
    GameObject* target = nullptr;
    TweenPlayer* player = MakeMover(target);
    player->SetEnabled(false);  // applies even on a player that is not playing

    player->SetNormalizedTime(0.3f);
    EXPECT_FLOAT_EQ(player->normalizedTime(), 0.3f);
    EXPECT_FLOAT_EQ(X(target), 3.0f);
    // Values outside 0..1 are clamped before the pose is written, so x stops at 10 and not 17.
    player->SetNormalizedTime(1.7f);
    EXPECT_EQ(player->normalizedTime(), 1.0f);
    EXPECT_EQ(X(target), 10.0f);
    player->SetNormalizedTime(-2.0f);
    EXPECT_EQ(player->normalizedTime(), 0.0f);
    EXPECT_EQ(X(target), 0.0f);
    EXPECT_EQ(player->direction(), TweenDirection::Forward) << "setting the time keeps the direction";
}

TEST_F(TweenTest, APlayerAtRestLeavesItsTargetsToOtherCode) {
    GameObject* target = nullptr;
    TweenPlayer* player = MakeMover(target);
    // 1.25 s is enough to finish the 1 s tween and leave the player resting at its end.
    Step(10, kEighth);
    ASSERT_EQ(X(target), 10.0f);
    // 42 lies outside the tween's range, so any write by the resting player would show.
    target->transform()->SetLocalPosition({42, 0, 0});
    Step(3, kEighth);
    EXPECT_EQ(X(target), 42.0f);

    // Enabling again writes the pose of the current time even though it does not move.
    player->SetEnabled(false);
    player->SetEnabled(true);
    // Time is already at 1 and cannot advance, so the 10 must come from the pose written after
    // enabling.
    Step(1, kEighth);
    EXPECT_EQ(X(target), 10.0f);
}

// =============================================================================
// Spans, easing, enabled flags
// =============================================================================

TEST_F(TweenTest, AnAnimationHoldsItsFromValueUntilItsSpanStarts) {
    GameObject* target = nullptr;
    TweenPlayer* player = MakeMover(target);
    player->animations[0].Span(0.5f, 1.0f);
    // Keeps frames from moving the time, so each pose comes from SetNormalizedTime alone.
    player->SetEnabled(false);

    struct Case {
        float time;
        float x;
    };
    // The curve holds its ends by itself; an empty (linear) one relies on the span alone.
    for (const AnimationCurve& curve : {Easing::Linear(), AnimationCurve{}}) {
        player->animations[0].curve = curve;
        // Inside the span the blend is (time - 0.5) / 0.5, so 0.75 gives 0.5 and x = 5. At 0.25 it
        // would be -0.5, and without a clamp the linear case would put x at -5.
        for (const Case& c : std::vector<Case>{{0.0f, 0.0f}, {0.25f, 0.0f}, {0.5f, 0.0f}, {0.75f, 5.0f}, {1.0f, 10.0f}}) {
            player->SetNormalizedTime(c.time);
            EXPECT_FLOAT_EQ(X(target), c.x) << "at time " << c.time << " with " << curve.length() << " keys";
        }
    }

    // A span ending early holds its to value afterwards; a zero span jumps at its start.
    player->animations[0].Span(0.0f, 0.25f);
    player->SetNormalizedTime(0.5f);
    EXPECT_FLOAT_EQ(X(target), 10.0f);
    // A span of no length leaves nothing to divide by. Just before 0.6 the from value holds, and
    // at 0.6 itself the to value already applies.
    player->animations[0].Span(0.6f, 0.6f);
    player->SetNormalizedTime(0.59f);
    EXPECT_FLOAT_EQ(X(target), 0.0f);
    player->SetNormalizedTime(0.6f);
    EXPECT_FLOAT_EQ(X(target), 10.0f);
}

TEST_F(TweenTest, TheEasingCurveShapesTheBlend) {
    GameObject* target = nullptr;
    TweenPlayer* player = MakeMover(target);
    player->SetEnabled(false);
    TweenAnimation& anim = player->animations[0];

    struct Case {
        const char* name;
        AnimationCurve curve;
        float at25;
        float at50;
    };
    // Expected x is ten times the curve value. At 0.25, ease in gives 0.0625, ease out 1 - 0.5625
    // = 0.4375, and ease in-out 0.1875 - 0.03125 = 0.15625. The overshoot has flat tangents, so
    // halfway to its 1.2 key it is at 0.6. At the key x is 12, which shows that a position may
    // pass its to value.
    const std::vector<Case> cases = {
        {"linear", Easing::Linear(), 2.5f, 5.0f},
        {"ease in", Easing::EaseIn(), 0.625f, 2.5f},         // t^2
        {"ease out", Easing::EaseOut(), 4.375f, 7.5f},       // 1 - (1-t)^2
        {"ease in-out", Easing::EaseInOut(), 1.5625f, 5.0f},  // 3t^2 - 2t^3
        {"overshoot", AnimationCurve{{0, 0, 0, 0}, {0.5f, 1.2f, 0, 0}, {1, 1, 0, 0}}, 6.0f, 12.0f},
        {"empty counts as linear", AnimationCurve{}, 2.5f, 5.0f},
    };
    for (const Case& c : cases) {
        anim.curve = c.curve;
        player->SetNormalizedTime(0.25f);
        EXPECT_NEAR(X(target), c.at25, 1e-4f) << c.name;
        player->SetNormalizedTime(0.5f);
        EXPECT_NEAR(X(target), c.at50, 1e-4f) << c.name;
    }
}

TEST_F(TweenTest, ADisabledAnimationLeavesItsTargetAlone) {
    GameObject* target = nullptr;
    TweenPlayer* player = MakeMover(target);
    GameObject* other = GameObject::Create("Other");
    TweenAnimation& skipped =
        player->AddAnimation(TweenAnimation::LocalScale(other->transform(), {0, 0, 0}, {2, 2, 2}));
    // Changed through the reference AddAnimation returned, so this acts on the player's own entry
    // and not on a copy.
    skipped.enabled = false;
    // 7 is outside the 0..2 range of the animation, so even one write would be noticed.
    other->transform()->SetLocalScale({7, 7, 7});

    // Covers both ways of writing a pose: frames that advance the player and, on the next line,
    // setting the time directly.
    Step(4, kEighth);
    player->SetNormalizedTime(0.25f);
    EXPECT_FLOAT_EQ(X(target), 2.5f) << "the enabled one still plays";
    EXPECT_EQ(other->transform()->localScale(), glm::vec3(7.0f));

    // The flag is read again at the next write. Halfway from 0 to 2 gives a scale of 1.
    skipped.enabled = true;
    player->SetNormalizedTime(0.5f);
    EXPECT_EQ(other->transform()->localScale(), glm::vec3(1.0f));
}

// =============================================================================
// Properties and targets
// =============================================================================

TEST_F(TweenTest, TransformPropertiesInLocalAndWorldSpace) {
    GameObject* parent = GameObject::Create("Parent");
    // An offset of 100 and a scale of 2 make local and world values differ, so mixing up the two
    // spaces fails the checks.
    parent->transform()->SetPosition({100, 0, 0});
    parent->transform()->SetLocalScale({2, 2, 2});
    GameObject* child = GameObject::Create("Child", parent->transform());
    auto* player = GameObject::Create("Tween")->AddComponent<TweenPlayer>();
    player->SetEnabled(false);
    Transform* t = child->transform();

    player->AddAnimation(TweenAnimation::Position(t, {100, 0, 0}, {120, 0, 0}));
    // Halfway the world x is 110. Seen from the parent that is (110 - 100) / 2 = 5.
    player->SetNormalizedTime(0.5f);
    EXPECT_NEAR(t->position().x, 110.0f, 1e-4f);
    EXPECT_NEAR(t->localPosition().x, 5.0f, 1e-4f) << "solved through the parent's scale";

    player->animations[0] = TweenAnimation::LocalPosition(t, {0, 0, 0}, {0, 4, 0});
    // The other way round: local y is 2, and the parent's scale makes it 4 in the world.
    player->SetNormalizedTime(0.5f);
    EXPECT_NEAR(t->localPosition().y, 2.0f, 1e-4f);
    EXPECT_NEAR(t->position().y, 4.0f, 1e-4f);

    // Rotations blend in Euler degrees: 0 -> 360 is a whole turn, half of it faces back.
    player->animations[0] = TweenAnimation::LocalRotation(t, {0, 0, 0}, {0, 360, 0});
    // A quaternion blend would see 0 and 360 degrees as the same rotation and not turn at all, so
    // the angles themselves have to be interpolated.
    player->SetNormalizedTime(0.5f);
    EXPECT_NEAR(t->localEulerAngles().y, 180.0f, 1e-3f);
    player->SetNormalizedTime(0.25f);
    // A quarter of the turn is a yaw of 90 degrees, which points forward along +X.
    EXPECT_NEAR(t->forward().x, 1.0f, 1e-4f);

    // Turning the parent makes a world rotation differ from a local one, so the animation has to
    // cancel this yaw.
    parent->transform()->SetEulerAngles({0, 90, 0});
    player->animations[0] = TweenAnimation::Rotation(t, {0, 0, 0}, {0, 0, 90});
    player->SetNormalizedTime(1.0f);
    // A world roll of 90 degrees, whatever the parent's yaw: facing +Z, right turned up.
    EXPECT_NEAR(glm::distance(t->forward(), glm::vec3(0, 0, 1)), 0.0f, 1e-4f);
    EXPECT_NEAR(glm::distance(t->right(), glm::vec3(0, 1, 0)), 0.0f, 1e-4f);

    player->animations[0] = TweenAnimation::LocalScale(t, {1, 1, 1}, {3, 1, 1});
    // Components blend separately: x goes halfway from 1 to 3 while y and z stay at 1.
    player->SetNormalizedTime(0.5f);
    EXPECT_EQ(t->localScale(), glm::vec3(2, 1, 1));
}

TEST_F(TweenTest, UserInterfaceColourAlphaFillAndAnchoredPosition) {
    GameObject* panel = GameObject::Create("Panel");
    auto* group = panel->AddComponent<CanvasGroup>();
    auto* bar = GameObject::Create("Bar", panel->transform())->AddComponent<Image>();
    auto* icon = GameObject::Create("Icon", panel->transform())->AddComponent<Image>();
    icon->color = {1, 1, 1, 1};
    auto* player = panel->AddComponent<TweenPlayer>();
    player->SetEnabled(false);

    player->AddAnimation(TweenAnimation::Color(bar, {1, 0, 0, 1}, {0, 0, 1, 0}));
    // This entry has index 1, which the overshoot check at the end relies on. Inserting an
    // animation before it would move that check to another one.
    player->AddAnimation(TweenAnimation::Alpha(group, 0.0f, 1.0f));
    player->AddAnimation(TweenAnimation::Alpha(icon, 1.0f, 0.0f));  // a graphic's own alpha
    // The span ends at half time, so at 0.25 the fill has already reached 0.5.
    player->AddAnimation(TweenAnimation::Fill(bar, 0.0f, 1.0f).Span(0.0f, 0.5f));
    player->AddAnimation(TweenAnimation::AnchoredPosition(bar->gameObject()->transform(), {-600, 0}, {0, 0}));

    // At a quarter, red falls from 1 to 0.75, blue rises to 0.25, and the anchored x covers 150 of
    // its 600 units, ending at -450.
    player->SetNormalizedTime(0.25f);
    EXPECT_NEAR(bar->color.r, 0.75f, 1e-5f);
    EXPECT_NEAR(bar->color.b, 0.25f, 1e-5f);
    EXPECT_NEAR(bar->color.a, 0.75f, 1e-5f);
    EXPECT_NEAR(group->alpha, 0.25f, 1e-5f);
    EXPECT_NEAR(icon->color.a, 0.75f, 1e-5f);
    EXPECT_EQ(icon->color.r, 1.0f) << "alpha leaves the colour alone";
    EXPECT_NEAR(bar->fillAmount, 0.5f, 1e-5f);
    EXPECT_NEAR(bar->rectTransform()->anchoredPosition.x, -450.0f, 1e-3f)
        << "a transform target finds the RectTransform of its object";

    // An overshooting curve may not push alpha or fill out of 0..1.
    player->animations[1].Ease(AnimationCurve{{0, 0, 0, 0}, {0.5f, 1.5f, 0, 0}, {1, 1, 0, 0}});
    // The curve returns 1.5 here. The alpha must stop at 1, unlike a position, which may
    // overshoot.
    player->SetNormalizedTime(0.5f);
    EXPECT_EQ(group->alpha, 1.0f);
}

TEST_F(TweenTest, AGameObjectTargetFindsTheComponentThePropertyNeeds) {
    GameObject* panel = GameObject::Create("Panel");
    auto* image = panel->AddComponent<Image>();
    auto* player = panel->AddComponent<TweenPlayer>();
    player->SetEnabled(false);
    // Targeting the transform: a fill finds the Image, an alpha finds the Graphic when
    // the object has no CanvasGroup, and the group once it has one.
    player->AddAnimation(TweenAnimation::Fill(panel->transform(), 1.0f, 0.0f));
    // The panel has no CanvasGroup at this point, so the alpha falls back to the Image's own
    // colour.
    player->AddAnimation(TweenAnimation::Alpha(panel->transform(), 1.0f, 0.0f));
    player->SetNormalizedTime(0.5f);
    EXPECT_FLOAT_EQ(image->fillAmount, 0.5f);
    EXPECT_FLOAT_EQ(image->color.a, 0.5f);

    GameObject* faded = GameObject::Create("Faded");
    faded->AddComponent<Image>();
    auto* group = faded->AddComponent<CanvasGroup>();
    // Swaps the target on an animation that has already played, so a component found for the old
    // target must not be used for the new one.
    player->animations[1].target = faded->transform();
    player->SetNormalizedTime(0.25f);
    EXPECT_FLOAT_EQ(group->alpha, 0.75f);
    // This object has both components. The group takes the fade and the image keeps its full
    // alpha, otherwise the fade would be applied twice.
    EXPECT_FLOAT_EQ(faded->GetComponent<Image>()->color.a, 1.0f);
}

TEST_F(TweenTest, MissingOrWrongTargetsAreSkipped) {
    GameObject* target = nullptr;
    TweenPlayer* player = MakeMover(target);
    GameObject* plain = GameObject::Create("Plain");
    // The target exists but lacks the Image a fill needs, which is reported by name. The entry
    // after it has no target, and that passes without a warning.
    player->AddAnimation(TweenAnimation::Fill(plain->transform(), 0.0f, 1.0f));
    player->AddAnimation(TweenAnimation{});  // never given a target

    // Four frames in all, so a warning repeated per frame would show up as more than one.
    Step(2, kEighth);
    Step(2, kEighth);
    EXPECT_EQ(log.Count(LogLevel::Warning), 1u) << "one warning per wrong target, not one per frame";
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Fill target 'Plain' has no Image"));
    EXPECT_FLOAT_EQ(X(target), 5.0f) << "the others still play";

    // A destroyed target counts as none: quietly skipped.
    Object::Destroy(target);
    // The player lives on another object, so it keeps running after its target is destroyed.
    Step(1, kEighth);
    Step(2, kEighth);
    EXPECT_EQ(log.Count(LogLevel::Warning), 1u);
    // Seven frames of 0.125 s: the time goes on even when no animation has a target left to write
    // to.
    EXPECT_FLOAT_EQ(player->normalizedTime(), 0.875f);

    // Valid indexes are 0 to 2. One past the end gives null and a warning, so callers must check
    // the result.
    EXPECT_EQ(player->GetAnimation(3), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "out of range"));
    EXPECT_NE(player->GetAnimation(1), nullptr);
    // Skipped animations stay in the list, so the indexes of the others do not shift.
    EXPECT_EQ(player->animationCount(), 3);
}

// =============================================================================
// Ends and wrap modes
// =============================================================================

TEST_F(TweenTest, OnFinishedFiresOncePerArrivalAtAnEnd) {
    GameObject* target = nullptr;
    TweenPlayer* player = MakeMover(target, 0.5f);
    std::vector<TweenDirection> ends;
    std::vector<float> posesSeen;
    // The pose is captured inside the callback, which shows that it is written before the
    // listeners are called.
    player->onFinished.AddListener([&](TweenDirection d) {
        ends.push_back(d);
        posesSeen.push_back(X(target));
    });

    // At 0.25 per frame the end is reached in four frames. The remaining six must not report it
    // again.
    Step(10, kEighth);
    ASSERT_EQ(ends, std::vector<TweenDirection>{TweenDirection::Forward}) << "resting at the end is silent";
    EXPECT_EQ(posesSeen[0], 10.0f) << "listeners see the final pose";

    player->Reverse();
    Step(10, kEighth);
    EXPECT_EQ(ends, (std::vector<TweenDirection>{TweenDirection::Forward, TweenDirection::Backward}));

    // Reversing twice at an end is no new arrival.
    player->Reverse();
    // After the second call the player is at 0 and heading backwards, just as it was before the
    // two turns.
    player->Reverse();
    Step(2, kEighth);
    EXPECT_EQ(ends.size(), 2u);

    // Set to the end and played on towards it: that is an arrival.
    player->PlayForward();
    // Moves the time from 0 to 1 without playing. Together with the frame below this must add
    // exactly one report, although no frame crossed the distance.
    player->SetNormalizedTime(1.0f);
    Step(1, kEighth);
    EXPECT_EQ(ends.size(), 3u);
}

TEST_F(TweenTest, DisableWhenFinishedTurnsThePlayerOffUnlessAListenerPlaysItAgain) {
    GameObject* target = nullptr;
    TweenPlayer* player = MakeMover(target, 0.25f);
    player->disableWhenFinished = true;
    // Two frames of 0.125 s finish the 0.25 s tween and trigger the switch-off.
    Step(2, kEighth);
    EXPECT_FALSE(player->enabled());
    EXPECT_EQ(player->normalizedTime(), 1.0f);

    int finished = 0;
    player->onFinished.AddListener([&](TweenDirection) {
        // Enables the player just on the first arrival. This must win over disableWhenFinished, so
        // the switch-off may not be applied after the listeners have run.
        if (++finished == 1) player->SetEnabled(true);
    });
    player->Reverse();
    // The first run turned the player off, so it has to be enabled again before it can play back.
    player->SetEnabled(true);
    Step(2, kEighth);
    EXPECT_TRUE(player->enabled()) << "the listener re-enabled it";
    EXPECT_EQ(player->normalizedTime(), 0.0f);
}

TEST_F(TweenTest, LoopWrapsAndPingPongTurnsRound) {
    struct Case {
        const char* name;
        TweenWrapMode mode;
        std::vector<float> times;  // after each frame of 3/8 of the duration
        std::vector<TweenDirection> directions;
        int finished;
    };
    using D = TweenDirection;
    // Loop subtracts a whole turn: 0.75 + 0.375 = 1.125 becomes 0.125, and 1.25 becomes 0.25.
    // Ping-pong reflects: 1.125 becomes 0.875 going backwards, and 0.125 - 0.375 = -0.25 becomes
    // 0.25 going forwards. In both rows two frames pass an end, hence two reports.
    const std::vector<Case> cases = {
        {"loop", TweenWrapMode::Loop, {0.375f, 0.75f, 0.125f, 0.5f, 0.875f, 0.25f},
         {D::Forward, D::Forward, D::Forward, D::Forward, D::Forward, D::Forward}, 2},
        {"ping-pong", TweenWrapMode::PingPong, {0.375f, 0.75f, 0.875f, 0.5f, 0.125f, 0.25f},
         {D::Forward, D::Forward, D::Backward, D::Backward, D::Backward, D::Forward}, 2},
    };
    for (const Case& c : cases) {
        GameObject* target = nullptr;
        TweenPlayer* player = MakeMover(target, 0.5f);
        player->wrapMode = c.mode;
        int finished = 0;
        player->onFinished.AddListener([&](TweenDirection) { ++finished; });
        for (std::size_t i = 0; i < c.times.size(); ++i) {
            // 0.1875 s of a 0.5 s duration is 0.375, exact in binary, so the errors do not add up
            // over the frames.
            Step(1, 0.1875f);
            EXPECT_FLOAT_EQ(player->normalizedTime(), c.times[i]) << c.name << " frame " << i;
            EXPECT_EQ(player->direction(), c.directions[i]) << c.name << " frame " << i;
            EXPECT_FLOAT_EQ(X(target), 10.0f * c.times[i]) << c.name << " frame " << i;
        }
        EXPECT_EQ(finished, c.finished) << c.name;
        Object::Destroy(player->gameObject());
        Object::Destroy(target);
        // A frame of zero length gives the destroyed objects a step in which to go without moving
        // any time line, before the next case builds its own pair.
        Step(1, 0.0f);
    }

    // Backward loops wrap from 0 to the top.
    GameObject* target = nullptr;
    TweenPlayer* player = MakeMover(target, 0.5f);
    player->wrapMode = TweenWrapMode::Loop;
    player->PlayBackward();
    player->SetNormalizedTime(0.25f);
    // 0.25 - 0.375 = -0.125, and adding a whole turn gives 0.875, so the overshoot is kept and not
    // cut off at 1.
    Step(1, 0.1875f);
    EXPECT_FLOAT_EQ(player->normalizedTime(), 0.875f);
}

} // namespace
