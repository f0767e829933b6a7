// The autoplay bot: pick the nearest dirt it can see, walk within reach of it, turn
// the view onto it, and hold the spray button until that spot is clean; in between,
// deal with the panels (adverts, the required gun, level complete) as a player does.
#include "app/Autoplay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <unordered_set>
#include <vector>

#include <glm/glm.hpp>

#include "app/AutoplayView.h"
#include "engine/PlayerPrefs.h"
#include "engine/Camera.h"
#include "engine/SceneManager.h"
#include "engine/Collider.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Layers.h"
#include "engine/Mathf.h"
#include "engine/Physics.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/RectTransform.h"
#include "kits/fps/FixedJoystick.h"
#include "kits/fps/TouchButton.h"
#include "kits/fps/TouchPad.h"
#include "engine/ui/Button.h"
#include "game/core/GameData.h"
#include "game/gameplay/GamePlayHandler.h"
#include "game/gameplay/UIManager.h"
#include "game/washing/Paint3D_ObjectToBeWashed.h"
#include "kits/paint/ParticlePaintHit.h"

namespace app {

namespace {

// Finger ids of the bot's own, far from the ones a touch screen hands out.
constexpr int kMoveFinger = 9001;
constexpr int kLookFinger = 9002;
constexpr int kSprayFinger = 9003;
constexpr int kGunFinger = 9004;
constexpr int kPanelFinger = 9005;  // the panels' buttons

// A finger on the screen: it touches through the input system, so the event system's
// hit test decides what it presses (a covered or unreachable widget gets nothing),
// exactly as for a player's finger. What it does after a frame is seen in the next.
class Finger {
public:
    explicit Finger(int id) : m_id(id) {}

    // Puts the finger down at `position`, or drags it there while it is down.
    void Hold(glm::vec2 position) {
        if (!m_down) {
            rw::InputFeed::InjectTouch(m_id, rw::TouchPhase::Began, position);
            m_down = true;
        } else if (position != m_position) {
            rw::InputFeed::InjectTouch(m_id, rw::TouchPhase::Moved, position);
        }
        m_position = position;
    }

    void Lift() {
        if (!m_down) return;
        m_down = false;
        rw::InputFeed::InjectTouch(m_id, rw::TouchPhase::Ended, m_position);
    }

    // Down and up within one frame.
    void Tap(glm::vec2 position) {
        Lift();
        rw::InputFeed::InjectTouch(m_id, rw::TouchPhase::Began, position);
        rw::InputFeed::InjectTouch(m_id, rw::TouchPhase::Ended, position);
        m_position = position;
    }

    bool down() const { return m_down; }
    glm::vec2 position() const { return m_position; }

private:
    int m_id;
    bool m_down = false;
    glm::vec2 m_position{0.0f};
};

float WrapDegrees(float a) {
    while (a > 180.0f) a -= 360.0f;
    while (a < -180.0f) a += 360.0f;
    return a;
}

float Heading(glm::vec3 d) { return std::atan2(d.x, d.z) * rw::Mathf::Rad2Deg; }
float Elevation(glm::vec3 d) {
    const float len = glm::length(d);
    return len > 0.0f ? std::asin(std::clamp(d.y / len, -1.0f, 1.0f)) * rw::Mathf::Rad2Deg : 0.0f;
}

} // namespace

// ==== the bot's state ================================================================

namespace {

// A dirt point as a key (centimetres), to remember points the bot cannot reach.
uint64_t PointKey(glm::vec3 p) {
    auto q = [](float v) { return static_cast<uint64_t>(static_cast<int64_t>(std::lround(v * 100.0f)) & 0x1FFFFF); };
    return q(p.x) | (q(p.y) << 21) | (q(p.z) << 42);
}

glm::vec3 Flat(glm::vec3 v) { return {v.x, 0.0f, v.z}; }

glm::vec3 Turned(glm::vec3 d, float degrees) {
    const float a = glm::radians(degrees), c = std::cos(a), s = std::sin(a);
    return {d.x * c + d.z * s, 0.0f, -d.x * s + d.z * c};
}

// How far from a spot the bot stands, as a share of the gun's reach, per approach.
constexpr float kStandShares[] = {0.55f, 0.35f, 0.8f};
// Spots looked at, at most, when choosing one (each a few ray casts per side).
constexpr int kMaxPlans = 160;

} // namespace

struct Autoplay::State {
    AutoplayOptions options;
    Finger move{kMoveFinger}, look{kLookFinger}, spray{kSprayFinger}, gunFinger{kGunFinger};
    Finger panelFinger{kPanelFinger};
    LevelView level;   // refilled each frame
    PanelsView panels;  // refilled each frame
    LevelFinds finds;  // what the scene held last time
    std::vector<DirtSpot> dirt;  // scratch for choosing a spot

    bool done = false;
    int code = 1;
    std::string why;
    float overall = 0.0f;
    float nextReport = 0.0f;

    // The spot being washed and how the approach to it goes.
    bool hasSpot = false;
    DirtSpot spot;
    glm::vec3 stand{0.0f};       // where to stand for it (the body's position)
    glm::vec3 walkTo{0.0f};      // where the bot walks now (the stand, or a way round)
    float spotSince = 0.0f;      // game time the spot was chosen or last lost dirt
    int spotDirt = 0;            // dirt points near it then
    float nextTrace = 0.0f;
    uint64_t lastWaterHits = 0;
    glm::vec2 aimOffset{0.0f};  // degrees the water lands right of and above the crosshair
    float lastTap = -10.0f;      // game time of the latest tap on the spray button
    glm::vec2 padAnchor{0.0f};   // where the look finger goes down
    glm::vec3 lastBodyPos{0.0f};
    float stuckFor = 0.0f;
    std::vector<DirtSpot> skipped;  // spots that could not be washed lately
    float skippedUntil = 0.0f;
    std::unordered_set<uint64_t> unreachable;  // no place to stand and see them, this approach
    float nothingSince = -1.0f;  // game time since which no spot could be chosen

    // Stalls: the approach (stand distance, gun, which part of the level) changes when
    // no object has gained stallStep points for stallSeconds.
    std::vector<float> marks;  // each object's percentage at the last progress
    float progressAt = 0.0f;
    int stalls = 0;
    int standShare = 0;
    bool farFirst = false;     // the next spot: the farthest reachable one
    int wantGun = -1;          // a gun button was tapped for this gun
    float gunTapAt = 0.0f;

    // How the look pad turns the view, measured from the engine's rotation convention
    // once: +1 when a positive yaw turns the heading up.
    float yawSign = 0.0f, pitchSign = 0.0f;

    // ---- levels one after another. Waits on panels count real (unscaled) time, so
    // a paused clock cannot hold the bot for ever.
    enum class Stage { Starting, Playing, Between };
    Stage stage = Stage::Starting;
    int completed = 0;
    rw::Ref<GamePlayHandler> handler;  // the controller of the level played (none: the dev yard)
    std::string levelName;             // "Career level 1 task 2", as played
    float levelStart = 0.0f;           // game time the level began
    float stageSince = 0.0f;           // real time the stage began
    float advertSeenAt = -100.0f;      // real time an advert was last on screen
    float advertTapAt = -100.0f;
    float advertSince = 0.0f;          // real time the advert on screen came up
    float clockSeen = -1.0f;           // game time last seen, and the real time it changed
    float clockSeenAt = 0.0f;
    float gunPanelSince = -1.0f;
    float gunPanelTapAt = -100.0f;
    float completeWaitSince = -1.0f;   // the objective completed; the panel is awaited
    float panelSeenAt = -1.0f;         // the level-complete panel showed
    float doubleTapAt = -1.0f;         // DoubleRewardBtn pressed
    bool doubleSettled = false;
    int coinsBeforeDouble = 0;
    bool wasLastLevel = false;
    float nextTapAt = -100.0f;

    void LiftAll() {
        move.Lift();
        look.Lift();
        spray.Lift();
        gunFinger.Lift();
        panelFinger.Lift();
    }
    void Fail(std::string reason) {
        Finish(1, std::move(reason));
        Print(why);
    }
    void BeginLevel(GamePlayHandler* gp, float real);
    void GunPanel(float real);
    bool LevelComplete(float real);
    bool Frame();

    void Print(const std::string& line) const {
        if (options.print) options.print(line);
        else std::cout << line << std::endl;
    }

    void Finish(int exitCode, std::string reason) {
        LiftAll();
        done = true;
        code = exitCode;
        why = std::move(reason);
    }

    void Report(const LevelView& level) {
        std::string line = "autoplay t=" + std::to_string(static_cast<int>(std::lround(rw::Time::time()))) + "s";
        for (const auto& o : level.objects) {
            char buf[128];
            std::snprintf(buf, sizeof buf, " | %s %.1f%%%s", o.name.c_str(), o.percent, o.done ? " done" : "");
            line += buf;
        }
        char buf[64];
        std::snprintf(buf, sizeof buf, " | overall %.1f%%", level.overall);
        Print(line + buf);
    }

    bool Skipped(const glm::vec3& p) const {
        for (const auto& k : skipped)
            if (glm::distance(k.point, p) < 0.3f) return true;
        return false;
    }

    void Skip(const DirtSpot& s, float now) {
        skipped.push_back(s);
        skippedUntil = now + 60.0f;
        hasSpot = false;
    }

    float StandOff(const Controls& c) const {
        return std::clamp(std::max(1.0f, c.reach) * kStandShares[standShare], 1.0f, 4.5f);
    }

    bool PlanStand(const DirtSpot& s, const Controls& c, glm::vec3 eyePos, glm::vec3 bodyPos, glm::vec3& standOut,
                   glm::vec3& normalOut) const;
    bool ChooseSpot(const LevelView& level, glm::vec3 eyePos, glm::vec3 bodyPos, float now);
    glm::vec3 WalkTarget(glm::vec3 bodyPos, glm::vec3 goal) const;
    void WatchProgress(const LevelView& level, float now);
    void ChangeApproach(const LevelView& level, float now, const char* why);
    void Step(const LevelView& level);
};

// ==== choosing where to wash ==========================================================

// A place to stand for a spot: beside it, standOff away, where the eye sees the spot
// on a face turned towards it and the ground is under the feet. The sides nearest the
// bot are tried first.
bool Autoplay::State::PlanStand(const DirtSpot& s, const Controls& c, glm::vec3 eyePos, glm::vec3 bodyPos,
                                glm::vec3& standOut, glm::vec3& normalOut) const {
    const Paint3D_ObjectToBeWashed* object = s.object.Get();
    if (!object) return false;
    const float eyeHeight = eyePos.y - bodyPos.y;
    const float standOff = StandOff(c);
    glm::vec3 base = Flat(eyePos - s.point);
    if (glm::length(base) < 0.1f) base = Flat(s.point - s.objectCenter);
    base = glm::length(base) > 1e-3f ? glm::normalize(base) : glm::vec3(0, 0, 1);
    for (float turn : {0.0f, 45.0f, -45.0f, 90.0f, -90.0f, 135.0f, -135.0f, 180.0f}) {
        const glm::vec3 d = Turned(base, turn);
        glm::vec3 feet = s.point + d * standOff;
        feet.y = bodyPos.y;
        const glm::vec3 eye = feet + glm::vec3(0.0f, eyeHeight, 0.0f);
        if (!SeesPoint(eye, s.point, object, 0.12f, 0.45f, &normalOut)) continue;
        rw::RaycastHit ground;
        if (!rw::Physics::Raycast(eye, {0, -1, 0}, ground, eyeHeight + 0.5f, ~rw::LayerMask::GetMask({"Player"})) ||
            ground.point.y > bodyPos.y + 0.3f)
            continue;  // on top of something, or over nothing
        standOut = feet;
        return true;
    }
    return false;
}

bool Autoplay::State::ChooseSpot(const LevelView& level, glm::vec3 eyePos, glm::vec3 bodyPos, float now) {
    CollectDirt(level, dirt);
    if (dirt.empty()) return false;
    const glm::vec3 from = farFirst && hasSpot ? stand : eyePos;
    const float sign = farFirst ? -1.0f : 1.0f;
    std::sort(dirt.begin(), dirt.end(), [&](const DirtSpot& a, const DirtSpot& b) {
        return sign * glm::distance(a.point, from) < sign * glm::distance(b.point, from);
    });
    farFirst = false;
    for (int pass = 0; pass < 2; ++pass) {
        int planned = 0;
        bool anySkipped = false;
        for (const DirtSpot& s : dirt) {
            if (unreachable.count(PointKey(s.point))) continue;
            if (Skipped(s.point)) {
                anySkipped = true;
                continue;
            }
            if (++planned > kMaxPlans) break;
            glm::vec3 feet, normal;
            if (!PlanStand(s, level.controls, eyePos, bodyPos, feet, normal)) {
                unreachable.insert(PointKey(s.point));
                continue;
            }
            spot = s;
            spot.normal = normal;
            stand = feet;
            hasSpot = true;
            spotSince = now;
            spotDirt = DirtNear(spot, 0.2f);
            stuckFor = 0.0f;
            return true;
        }
        if (!anySkipped) break;
        skipped.clear();  // everything reachable was skipped: try them all again
    }
    return false;
}

// Walks round what stands between the body and the goal: towards the corner of its
// bounds (with room to pass) that is in the open and from which the goal is, the
// shortest way; else the nearest open corner; else straight on.
glm::vec3 Autoplay::State::WalkTarget(glm::vec3 bodyPos, glm::vec3 goal) const {
    const float knee = 0.5f;
    auto blocked = [&](glm::vec3 from, glm::vec3 to, rw::RaycastHit* hit) {
        glm::vec3 d = Flat(to - from);
        const float len = glm::length(d);
        if (len < 0.05f) return false;
        rw::RaycastHit h;
        const bool any = rw::Physics::Raycast({from.x, bodyPos.y + knee, from.z}, d / len, h, len,
                                              ~rw::LayerMask::GetMask({"Player"}));
        if (hit) *hit = h;
        return any;
    };
    rw::RaycastHit hit;
    if (!blocked(bodyPos, goal, &hit) || !hit.collider) return goal;
    const rw::Bounds b = hit.collider->bounds();
    const glm::vec3 lo = b.min() - glm::vec3(0.8f), hi = b.max() + glm::vec3(0.8f);
    glm::vec3 best = goal;
    float bestLen = 1e30f;
    for (glm::vec3 corner : {glm::vec3(lo.x, 0, lo.z), glm::vec3(lo.x, 0, hi.z), glm::vec3(hi.x, 0, lo.z), glm::vec3(hi.x, 0, hi.z)}) {
        corner.y = bodyPos.y;
        if (glm::length(Flat(corner - bodyPos)) < 0.3f || blocked(bodyPos, corner, nullptr)) continue;
        float len = glm::distance(Flat(corner), Flat(bodyPos)) + glm::distance(Flat(corner), Flat(goal));
        if (blocked(corner, goal, nullptr)) len += 100.0f;  // one more corner after it
        if (len < bestLen) {
            bestLen = len;
            best = corner;
        }
    }
    return best;
}

// ==== stalls ==========================================================================

void Autoplay::State::WatchProgress(const LevelView& level, float now) {
    bool gained = marks.size() != level.objects.size();
    for (size_t i = 0; !gained && i < marks.size(); ++i) gained = level.objects[i].percent >= marks[i] + options.stallStep;
    if (gained) {
        marks.clear();
        for (const ObjectView& o : level.objects) marks.push_back(o.percent);
        progressAt = now;
        return;
    }
    // No progress with dirt the bot can reach: the way it washes does not work here.
    if (hasSpot && now - progressAt > options.stallSeconds) ChangeApproach(level, now, "no object gained ground");
}

// Another part of the level first, then another distance, then another gun, in turn.
void Autoplay::State::ChangeApproach(const LevelView& level, float now, const char* reason) {
    const Controls& c = level.controls;
    progressAt = now;
    ++stalls;
    std::string what;
    switch (stalls % 3) {
    case 1:
        if (hasSpot) skipped.push_back(spot);
        skippedUntil = now + 60.0f;
        farFirst = true;
        what = "another part of the level";
        break;
    case 2:
        standShare = (standShare + 1) % static_cast<int>(std::size(kStandShares));
        unreachable.clear();
        skipped.clear();
        what = "standing at " + std::to_string(static_cast<int>(std::lround(kStandShares[standShare] * 100.0f))) +
               " % of the reach";
        break;
    default: {
        // The next gun the switch shows after the one held.
        const GunButtonView* next = nullptr;
        for (const GunButtonView& g : c.gunButtons)
            if (g.gun > c.selectedGun && (!next || g.gun < next->gun)) next = &g;
        for (const GunButtonView& g : c.gunButtons)
            if (!next && g.gun != c.selectedGun && (!next || g.gun < next->gun)) next = &g;
        if (!next) {
            what = "(no other gun to switch to)";
            break;
        }
        gunFinger.Tap(PressPoint(next->button));
        wantGun = next->gun;
        gunTapAt = now;
        unreachable.clear();
        skipped.clear();
        what = "gun " + std::to_string(next->gun);
        break;
    }
    }
    hasSpot = false;
    char buf[64];
    std::snprintf(buf, sizeof buf, "autoplay t=%.0fs: %s for %.0f s; trying ", now, reason, options.stallSeconds);
    Print(buf + what);
}

// ==== one frame =======================================================================

void Autoplay::State::Step(const LevelView& level) {
    const Controls& c = level.controls;
    rw::Transform* eye = c.camera->transform();
    rw::Transform* body = c.body->transform();
    const float now = rw::Time::time();
    const float dt = rw::Time::deltaTime();

    if (yawSign == 0.0f) {
        const glm::vec3 turned = rw::Quat::Euler(0.0f, 90.0f, 0.0f) * glm::vec3(0, 0, 1);
        yawSign = turned.x > 0.0f ? 1.0f : -1.0f;
        const glm::vec3 tilted = rw::Quat::Euler(30.0f, 0.0f, 0.0f) * glm::vec3(0, 0, 1);
        pitchSign = tilted.y > 0.0f ? 1.0f : -1.0f;  // +1: a positive pitch looks up
        progressAt = now;
    }
    if (now > skippedUntil) skipped.clear();
    if (wantGun >= 0 && (c.selectedGun == wantGun || now - gunTapAt > 1.0f)) {
        if (c.selectedGun == wantGun) {
            aimOffset = glm::vec2(0.0f);  // another gun throws its water elsewhere
        } else if (options.verbose) {
            Print("  bot: the gun switch did not take the press");
        }
        wantGun = -1;
    }
    WatchProgress(level, now);

    // The current spot while it still holds dirt. It is given up (and left alone for
    // a minute) when nothing near it has washed off for 3 seconds.
    int dirtNear = hasSpot ? DirtNear(spot, 0.2f) : 0;
    if (hasSpot && dirtNear < spotDirt) {
        spotDirt = dirtNear;
        spotSince = now;
    }
    if (hasSpot && now - spotSince > 3.0f) Skip(spot, now);
    else if (hasSpot && dirtNear == 0) hasSpot = false;
    if (!hasSpot && ChooseSpot(level, eye->position(), body->position(), now)) nothingSince = -1.0f;
    if (!hasSpot) {
        move.Lift();
        // Nothing this approach can reach: after a moment, another one.
        if (nothingSince < 0.0f) nothingSince = now;
        else if (now - nothingSince > 2.0f) {
            nothingSince = -1.0f;
            stalls = std::max(stalls, 1);  // straight to another distance or gun
            ChangeApproach(level, now, "no dirt within reach");
        }
        return;
    }

    glm::vec3 toStand = Flat(stand - body->position());
    const float distStand = glm::length(toStand);
    const glm::vec3 toSpot = spot.point - eye->position();
    const float distSpot = glm::length(toSpot);
    const float reach = std::max(1.0f, c.reach);
    const bool inReach = distSpot < reach * 0.9f;
    const bool visible = SeesPoint(eye->position(), spot.point, spot.object.Get(), 0.12f, 0.3f);

    // Walk: the joystick pushed towards the standing point (round what is in the way),
    // in the body's frame. Stay put while the spot is in reach and in sight.
    glm::vec3 fwd = Flat(body->forward());
    fwd = glm::length(fwd) > 1e-4f ? glm::normalize(fwd) : glm::vec3(0, 0, 1);
    const glm::vec3 right = glm::normalize(glm::cross(glm::vec3(0, 1, 0), fwd)) * (yawSign > 0.0f ? 1.0f : -1.0f);
    const bool arrived = distStand < 0.4f || (inReach && visible && distSpot > 1.0f);
    if (!arrived) {
        walkTo = WalkTarget(body->position(), stand);
        const glm::vec3 toward = Flat(walkTo - body->position());
        glm::vec2 stick{glm::dot(toward, right), glm::dot(toward, fwd)};
        const float len = glm::length(stick);
        stick = len > 1e-4f ? stick / len * std::min(1.0f, 0.3f + distStand) : glm::vec2(0.0f);
        move.Hold(WidgetCenter(c.joystick) + stick * WidgetRadius(c.joystick) * 0.98f);
        // Stuck against something: give up on this spot for a while.
        const float moved = glm::length(Flat(body->position() - lastBodyPos));
        stuckFor = moved < 0.2f * dt * std::max(1.0f, c.walkSpeed) ? stuckFor + dt : 0.0f;
        if (stuckFor > 2.5f) Skip(spot, now);
    } else {
        move.Lift();
        stuckFor = 0.0f;
    }
    lastBodyPos = body->position();

    // Learn where the water lands against the crosshair (the gun is held low and to
    // the right, and the water falls), from the splashes.
    const glm::vec3 view = eye->forward();
    if (c.water && c.water->hitsReceived() != lastWaterHits) {
        lastWaterHits = c.water->hitsReceived();
        const glm::vec3 toHit = c.water->latestHit().point - eye->position();
        const glm::vec2 off{WrapDegrees(Heading(toHit) - Heading(view)), Elevation(toHit) - Elevation(view)};
        if (glm::length(toHit) > 0.5f && std::abs(off.x) < 25.0f && std::abs(off.y) < 25.0f)
            aimOffset = glm::mix(aimOffset, off, 0.1f);
    }

    // Look: swipe the pad so the water (not the crosshair) lands on the spot.
    const float yawErr = WrapDegrees(Heading(toSpot) - aimOffset.x - Heading(view));
    const float pitchErr = Elevation(toSpot) - aimOffset.y - Elevation(view);
    const float gain = 0.35f;
    const float sx = yawSign * yawErr * gain / std::max(1e-3f, c.horizontalSensitivity);
    // The pad's pitch is `pitch -= swipe.y * sensitivity`; a raised view needs a pitch
    // change of pitchErr * pitchSign.
    const float sy = -(pitchSign * pitchErr) * gain / std::max(1e-3f, c.verticalSensitivity);
    glm::vec2 swipe{std::clamp(sx, -60.0f, 60.0f), std::clamp(sy, -60.0f, 60.0f)};
    if (!look.down()) padAnchor = PressPoint(c.lookPad);
    glm::vec2 at = look.down() ? look.position() + swipe : padAnchor;
    // Keep the finger on the pad: lift and put it down again where it started when it
    // would run off (a player does the same).
    if (glm::length(at - padAnchor) > WidgetRadius(c.lookPad) * 0.8f) {
        look.Lift();
        at = padAnchor = PressPoint(c.lookPad);
    }
    look.Hold(at);

    const float aimErr = std::sqrt(yawErr * yawErr + pitchErr * pitchErr);
    if (options.verbose && now >= nextTrace) {
        nextTrace = std::floor(now) + 1.0f;
        char buf[320];
        const glm::vec3 b = body->position();
        std::snprintf(buf, sizeof buf,
                      "  bot: spot (%.2f %.2f %.2f) n(%.2f %.2f %.2f) body (%.2f %.2f) stand (%.2f %.2f) dStand %.2f "
                      "dSpot %.2f vis %d reach %d aim %.1f (yaw %.1f pitch %.1f) off (%.1f %.1f) water %d gun %d walk (%.2f %.2f) %s",
                      spot.point.x, spot.point.y, spot.point.z, spot.normal.x, spot.normal.y, spot.normal.z, b.x, b.z,
                      stand.x, stand.z, distStand, distSpot, visible, inReach, aimErr, yawErr, pitchErr, aimOffset.x, aimOffset.y,
                      c.sprayShowsOn, c.selectedGun, walkTo.x, walkTo.z, arrived ? "arrived" : "walking");
        Print(buf);
    }
    // The button toggles the water: keep it running, a tap whenever it shows off.
    if (!c.sprayShowsOn && now - lastTap > 0.5f) {
        spray.Tap(PressPoint(c.sprayButton));
        lastTap = now;
    }
}

// ==== levels and panels ================================================================

namespace {

// The number a gameplay scene's name ends in ("GamePlay_Career_2": 2), or 0.
int SceneLevelNumber(const std::string& scene) {
    size_t i = scene.size();
    while (i > 0 && scene[i - 1] >= '0' && scene[i - 1] <= '9') --i;
    return i < scene.size() && scene.size() - i < 4 ? std::stoi(scene.substr(i)) : 0;
}

} // namespace

// A fresh level: what the bot knew of the last one is gone with its scene.
void Autoplay::State::BeginLevel(GamePlayHandler* gp, float real) {
    handler = rw::Ref<GamePlayHandler>(gp);
    finds = LevelFinds{};
    hasSpot = false;
    skipped.clear();
    unreachable.clear();
    marks.clear();
    nothingSince = -1.0f;
    stalls = 0;
    standShare = 0;
    farFirst = false;
    wantGun = -1;
    lastWaterHits = 0;
    aimOffset = glm::vec2(0.0f);
    lastTap = -10.0f;
    stuckFor = 0.0f;
    levelStart = progressAt = rw::Time::time();
    stage = Stage::Playing;
    stageSince = real;
    gunPanelSince = completeWaitSince = panelSeenAt = doubleTapAt = -1.0f;
    doubleSettled = false;
    LiftAll();
    // The level as played (what the scene is and which task its controller picked),
    // which the counters say too unless the record was odd and got clamped.
    if (!gp) {
        levelName = rw::SceneManager::GetActiveScene().name();
        return;
    }
    const GameData& data = DataBase<GameData>::Instance();
    levelName = std::string(ToString(data.SelectedMode)) + " level " +
                std::to_string(SceneLevelNumber(gp->gameObject()->scene().name()));
    const ModesData* mode = data.ActiveMode();
    if (mode && mode->ContainsTask())
        for (size_t i = 0; i < gp->AllLevels.size(); ++i)
            if (gp->AllLevels[i].Get() && gp->AllLevels[i].Get() == gp->CurrentLevel())
                levelName += " task " + std::to_string(i + 1);
}

// The required-gun panel: buy the gun when the coins cover it, else try it.
void Autoplay::State::GunPanel(float real) {
    LiftAll();
    if (gunPanelSince < 0.0f) gunPanelSince = real;
    if (real - gunPanelSince > 30.0f) {
        Fail(std::string("autoplay: the required-gun panel stayed open for 30 s") +
             (panels.buyGun || panels.tryGun ? "" : " (it shows no BuyGunBtn or TryGunBtn)"));
        return;
    }
    if (real - gunPanelTapAt < 1.5f) return;  // the last press is still being answered
    const int coins = DataBase<GameData>::Instance().TotalGameCoins;
    const bool buy = !panels.notEnoughCoins && coins >= panels.gunPrice && panels.buyGun;
    rw::Button* button = buy ? panels.buyGun : panels.tryGun;
    if (!button) return;
    char line[160];
    std::snprintf(line, sizeof line, "autoplay: the level wants a gun not owned (%d coins, %d held): %s", panels.gunPrice,
                  coins, buy ? "buying it" : panels.notEnoughCoins ? "not enough coins, trying it" : "trying it");
    Print(line);
    panelFinger.Tap(PressPoint(button));
    gunPanelTapAt = real;
}

// The level-complete panel: the doubled reward when asked for, the line, then Next.
bool Autoplay::State::LevelComplete(float real) {
    LiftAll();
    if (panelSeenAt < 0.0f) panelSeenAt = real;
    // A moment first, as a player takes one: the interstitial comes up then.
    if (real - std::max(panelSeenAt, advertSeenAt) < 1.0f) return false;
    GameData& data = DataBase<GameData>::Instance();
    if (options.doubleReward && !doubleSettled) {
        if (doubleTapAt < 0.0f) {
            if (!panels.doubleReward) {
                doubleSettled = true;  // not offered: the reward stays single
                return false;
            }
            coinsBeforeDouble = data.TotalGameCoins;
            panelFinger.Tap(PressPoint(panels.doubleReward));
            doubleTapAt = real;
            return false;
        }
        // The rewarded advert came and went (its reward is paid by its close), or none
        // came at all in 10 s (none to show).
        if (advertSeenAt >= doubleTapAt ? real - advertSeenAt > 0.5f : real - doubleTapAt > 10.0f) doubleSettled = true;
        return false;
    }
    UIManager* ui = UIManager::Instance();
    const int coinsReward = ui ? ui->CoinsReward : 0, ticketsReward = ui ? ui->TicketsReward : 0;
    const bool doubled = doubleTapAt >= 0.0f && coinsReward > 0 && data.TotalGameCoins - coinsBeforeDouble >= coinsReward;
    // Asked for and not had: say so, the reward line stays the single one.
    const char* doubling = doubled                        ? " x2"
                           : !options.doubleReward        ? ""
                           : doubleTapAt < 0.0f           ? " (x2 not offered)"
                           : advertSeenAt >= doubleTapAt  ? " (x2 not granted by the advert)"
                                                          : " (x2 not granted: no advert came)";
    // The line acknowledges the completion: it is on disk first (the save may still
    // be on the store's I/O thread).
    if (auto* store = rw::PreferenceStore::Current()) store->WaitForWrites();
    char line[320];
    std::snprintf(line, sizeof line, "level complete: %s, reward %d coins %d tickets%s, balances %d coins %d tickets",
                  levelName.c_str(), coinsReward, ticketsReward, doubling, data.TotalGameCoins, data.TravelTickets);
    Print(line);
    if (++completed >= options.levels) {
        Finish(0, "autoplay: " + std::to_string(completed) + (completed == 1 ? " level" : " levels") + " complete");
        Print(why);
        return true;
    }
    if (!panels.next) {
        Fail("autoplay: the level-complete panel shows no NextBtn");
        return true;
    }
    wasLastLevel = ui && ui->WasLastLevel;
    panelFinger.Tap(PressPoint(panels.next));
    nextTapAt = real;
    stage = Stage::Between;
    stageSince = real;
    return false;
}

bool Autoplay::State::Frame() {
    const float real = rw::Time::unscaledTime();
    // A clock that stands still (the game paused, or a break that never ends) would
    // hold the bot for ever: the per-level limit counts game time.
    if (rw::Time::time() != clockSeen) {
        clockSeen = rw::Time::time();
        clockSeenAt = real;
    } else if (real - clockSeenAt > 120.0f) {
        Fail("autoplay: the game's clock has stood still for 120 s (paused?) and nothing on screen moves it on");
        return true;
    }
    ReadPanels(panels);
    // An advert covers everything: wait for its countdown, then close it.
    if (panels.advertOpen) {
        LiftAll();
        if (advertSeenAt < real - 1.0f) advertSince = real;  // a new one
        advertSeenAt = real;
        if (real - advertSince > 120.0f) {
            Fail(std::string("autoplay: an advert has been on screen for 120 s") +
                 (panels.advertClose ? "" : " and shows no close button"));
            return true;
        }
        if (panels.advertCanClose && panels.advertClose && real - advertTapAt > 0.5f) {
            panelFinger.Tap(PressPoint(panels.advertClose));
            advertTapAt = real;
        }
        return false;
    }
    GamePlayHandler* gp = GamePlayHandler::Instance();
    if (stage == Stage::Between) {
        // Next loads a scene in single mode: the old controller goes, a new one comes.
        if (gp && gp != handler.Get()) {
            BeginLevel(gp, real);
        } else {
            if (real - stageSince > 30.0f) {
                Fail(std::string("autoplay: the next level did not load within 30 s of pressing Next") +
                     (wasLastLevel ? " (that was the mode's last level: Next goes to the main menu)" : ""));
                return true;
            }
            // A press the panel did not take: again, as a player would.
            if (panels.levelComplete && panels.next && real - nextTapAt > 2.0f) {
                panelFinger.Tap(PressPoint(panels.next));
                nextTapAt = real;
            }
            return false;
        }
    }
    if (stage == Stage::Starting) BeginLevel(gp, real);
    if (panels.levelComplete) return LevelComplete(real);
    if (panels.gunPanel) {
        GunPanel(real);
        return done;
    }
    gunPanelSince = -1.0f;

    std::string missing;
    const float now = rw::Time::time();
    if (!ReadLevel(level, missing, finds)) {
        // A gameplay scene brings its interface and builds its objective over its
        // first frames.
        LiftAll();
        if (now - levelStart < 10.0f) return false;
        Fail("autoplay: cannot play this scene: " + missing);
        return true;
    }
    overall = level.overall;
    if (now >= nextReport) {
        Report(level);
        nextReport = std::floor(now) + 1.0f;
    }
    if (level.complete) {
        LiftAll();
        if (!panels.hasCompletePanel) {
            // The dev yard: the objective alone completes the level, and there is no next.
            Report(level);
            if (++completed >= options.levels) {
                Finish(0, "autoplay: objective complete");
                Print(why);
            } else {
                Fail("autoplay: objective complete, but this scene has no level-complete panel to go on from");
            }
            return true;
        }
        if (completeWaitSince < 0.0f) completeWaitSince = real;
        if (real - completeWaitSince > 15.0f) {
            Fail("autoplay: the objective completed but the level-complete panel did not show within 15 s");
            return true;
        }
        return false;
    }
    if (now - levelStart > options.timeLimit) {
        Report(level);
        char buf[200];
        std::snprintf(buf, sizeof buf, "autoplay: gave up on %s after %.0f s of game time at %.1f%% overall",
                      levelName.c_str(), now - levelStart, level.overall);
        Fail(buf);
        return true;
    }
    Step(level);
    return false;
}

// ==== the public face =================================================================

Autoplay::Autoplay(AutoplayOptions options) : m(std::make_unique<State>()) { m->options = std::move(options); }
Autoplay::~Autoplay() = default;

bool Autoplay::Tick() {
    if (m->done) return true;
    return m->Frame() || m->done;
}

bool Autoplay::finished() const { return m->done; }
int Autoplay::exitCode() const { return m->code; }
const std::string& Autoplay::reason() const { return m->why; }
float Autoplay::overallPercent() const { return m->overall; }
int Autoplay::levelsCompleted() const { return m->completed; }

} // namespace app
