// The autoplay bot: pick the nearest dirt it can see, walk within reach of it, turn
// the view onto it, and hold the spray button until that spot is clean.
#include "app/Autoplay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <vector>

#include <glm/glm.hpp>

#include "app/AutoplayView.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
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
#include "kits/paint/ParticlePaintHit.h"

namespace app {

namespace {

// Finger ids of the bot's own, far from the ones a touch screen hands out.
constexpr int kMoveFinger = 9001;
constexpr int kLookFinger = 9002;
constexpr int kSprayFinger = 9003;

// A finger on one widget: down, dragged, up, exactly as a touch screen reports it.
class Finger {
public:
    explicit Finger(int id) : m_id(id) {}

    void Hold(rw::fps::TouchWidget* widget, glm::vec2 position) {
        if (!widget) return;
        if (m_widget.Get() != widget) Lift();
        rw::PointerEventData e;
        e.pointerId = m_id;
        e.position = position;
        e.delta = m_down ? position - m_position : glm::vec2(0.0f);
        e.pressPosition = m_down ? m_press : position;
        e.pointerPress = rw::Ref<rw::GameObject>(widget->gameObject());
        if (!m_down) {
            m_press = position;
            widget->OnPointerDown(e);
            m_down = true;
            m_widget = rw::Ref<rw::fps::TouchWidget>(widget);
        } else if (position != m_position) {
            e.dragging = true;
            if (auto* drag = dynamic_cast<rw::IDragHandler*>(widget)) drag->OnDrag(e);
        }
        m_position = position;
    }

    void Lift() {
        if (!m_down) return;
        m_down = false;
        rw::fps::TouchWidget* widget = m_widget.Get();
        m_widget = {};
        if (!widget) return;
        rw::PointerEventData e;
        e.pointerId = m_id;
        e.position = m_position;
        e.pressPosition = m_press;
        e.pointerPress = rw::Ref<rw::GameObject>(widget->gameObject());
        widget->OnPointerUp(e);
    }

    bool down() const { return m_down; }
    glm::vec2 position() const { return m_position; }

private:
    int m_id;
    bool m_down = false;
    glm::vec2 m_position{0.0f}, m_press{0.0f};
    rw::Ref<rw::fps::TouchWidget> m_widget;
};

glm::vec2 CenterOf(rw::Behaviour* widget) {
    auto* rt = widget ? widget->GetComponent<rw::RectTransform>() : nullptr;
    return rt ? rt->pixelRect().center() : glm::vec2(0.0f);
}

float RadiusOf(rw::Behaviour* widget) {
    auto* rt = widget ? widget->GetComponent<rw::RectTransform>() : nullptr;
    if (!rt) return 50.0f;
    const rw::UIRect r = rt->pixelRect();
    return 0.5f * std::min(r.width, r.height);
}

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

struct Autoplay::State {
    AutoplayOptions options;
    Finger move{kMoveFinger}, look{kLookFinger}, spray{kSprayFinger};
    LevelView level;   // refilled each frame
    LevelFinds finds;  // what the scene held last time

    bool done = false;
    int code = 1;
    std::string why;
    float overall = 0.0f;
    float nextReport = 0.0f;

    // The spot being washed and how the approach to it goes.
    bool hasSpot = false;
    DirtSpot spot;
    float spotSince = 0.0f;      // game time the spot was chosen or last lost dirt
    int spotDirt = 0;            // dirt points near it then
    float nextTrace = 0.0f;
    uint64_t lastWaterHits = 0;
    glm::vec2 aimOffset{0.0f};  // degrees the water lands right of and above the crosshair
    float lastTap = -10.0f;      // game time of the latest tap on the spray button
    glm::vec3 lastBodyPos{0.0f};
    float stuckFor = 0.0f;
    std::vector<DirtSpot> skipped;  // spots that could not be reached lately
    float skippedUntil = 0.0f;

    // How the look pad turns the view, measured from the engine's rotation convention
    // once: +1 when a positive yaw turns the heading up.
    float yawSign = 0.0f, pitchSign = 0.0f;

    void Print(const std::string& line) const {
        if (options.print) options.print(line);
        else std::cout << line << std::endl;
    }

    void Finish(int exitCode, std::string reason) {
        move.Lift();
        look.Lift();
        spray.Lift();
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

    bool Skipped(const DirtSpot& s) const {
        for (const auto& k : skipped)
            if (glm::distance(k.point, s.point) < 0.3f) return true;
        return false;
    }

    void Step(const LevelView& level);
};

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
    }
    if (now > skippedUntil) skipped.clear();

    // Choose a spot: the current one while it still holds dirt, else the nearest
    // visible dirt on an object that still needs washing. A spot is given up (and
    // left alone for a minute) when nothing near it has washed off for 3 seconds.
    int dirtNear = hasSpot ? DirtNear(spot, 0.2f) : 0;
    if (hasSpot && dirtNear < spotDirt) {
        spotDirt = dirtNear;
        spotSince = now;
    }
    const bool spotTimedOut = hasSpot && now - spotSince > 3.0f;
    if (hasSpot && (spotTimedOut || dirtNear == 0)) {
        if (spotTimedOut) {
            skipped.push_back(spot);
            skippedUntil = now + 60.0f;
        }
        hasSpot = false;
    }
    if (!hasSpot) {
        std::vector<DirtSpot> candidates = FindDirt(level, eye->position());
        for (const DirtSpot& s : candidates) {
            if (Skipped(s)) continue;
            spot = s;
            hasSpot = true;
            spotSince = now;
            spotDirt = DirtNear(spot, 0.2f);
            stuckFor = 0.0f;
            break;
        }
        if (!hasSpot && !candidates.empty()) {
            skipped.clear();  // everything left was skipped: try them all again
            spot = candidates.front();
            hasSpot = true;
            spotSince = now;
            spotDirt = DirtNear(spot, 0.2f);
        }
    }
    if (!hasSpot) {
        move.Lift();
        spray.Lift();
        return;
    }

    // Where to stand: back from the spot along its outward normal, on the ground,
    // comfortably inside the gun's reach.
    const float reach = std::max(1.0f, c.reach);
    const float standOff = std::clamp(reach * 0.55f, 1.2f, 4.0f);
    glm::vec3 out = spot.normal;
    out.y = 0.0f;
    if (glm::length(out) < 0.3f) {  // a roof or a floor: back off away from the object's middle
        out = spot.point - spot.objectCenter;
        out.y = 0.0f;
    }
    if (glm::length(out) < 1e-3f) {
        out = body->position() - spot.point;
        out.y = 0.0f;
    }
    out = glm::length(out) > 1e-3f ? glm::normalize(out) : glm::vec3(0, 0, 1);
    glm::vec3 stand = spot.point + out * standOff;
    stand.y = body->position().y;

    glm::vec3 toStand = stand - body->position();
    toStand.y = 0.0f;
    const float distStand = glm::length(toStand);

    const glm::vec3 toSpot = spot.point - eye->position();
    const float distSpot = glm::length(toSpot);
    const bool inReach = distSpot < reach * 0.9f;
    const bool visible = SpotVisible(spot, eye->position());

    // Walk: the joystick pushed towards the standing point, in the body's frame.
    glm::vec3 fwd = body->forward();
    fwd.y = 0.0f;
    fwd = glm::length(fwd) > 1e-4f ? glm::normalize(fwd) : glm::vec3(0, 0, 1);
    const glm::vec3 right = glm::normalize(glm::cross(glm::vec3(0, 1, 0), fwd)) * (yawSign > 0.0f ? 1.0f : -1.0f);
    // Stay put while the spot is in reach and in sight; walk only to get there.
    const bool arrived = distStand < 0.4f || (inReach && visible && distSpot > 1.0f);
    if (!arrived) {
        glm::vec2 stick{glm::dot(toStand, right), glm::dot(toStand, fwd)};
        const float len = glm::length(stick);
        stick = len > 1e-4f ? stick / len * std::min(1.0f, 0.3f + distStand) : glm::vec2(0.0f);
        auto* joystick = c.joystick;
        move.Hold(joystick, CenterOf(joystick) + stick * RadiusOf(joystick) * 0.98f);
        // Stuck against something: give up on this spot for a while.
        const float moved = glm::length(glm::vec2(body->position().x - lastBodyPos.x, body->position().z - lastBodyPos.z));
        stuckFor = moved < 0.2f * dt * std::max(1.0f, c.walkSpeed) ? stuckFor + dt : 0.0f;
        if (stuckFor > 2.5f) {
            skipped.push_back(spot);
            skippedUntil = now + 60.0f;
            hasSpot = false;
        }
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
    auto* pad = c.lookPad;
    const glm::vec2 padCenter = CenterOf(pad);
    glm::vec2 at = look.down() ? look.position() + swipe : padCenter;
    // Keep the finger on the pad: lift and put it down again in the middle when it
    // would run off (a player does the same).
    if (glm::length(at - padCenter) > RadiusOf(pad) * 0.8f) {
        look.Lift();
        at = padCenter;
    }
    look.Hold(pad, at);

    // Spray while the spot is under the crosshair and within reach.
    const float aimErr = std::sqrt(yawErr * yawErr + pitchErr * pitchErr);
    if (options.verbose && now >= nextTrace) {
        nextTrace = std::floor(now) + 1.0f;
        char buf[320];
        const glm::vec3 b = body->position();
        std::snprintf(buf, sizeof buf,
                      "  bot: spot (%.2f %.2f %.2f) n(%.2f %.2f %.2f) body (%.2f %.2f) stand (%.2f %.2f) dStand %.2f "
                      "dSpot %.2f vis %d reach %d aim %.1f (yaw %.1f pitch %.1f) off (%.1f %.1f) water %d stuck %.1f",
                      spot.point.x, spot.point.y, spot.point.z, spot.normal.x, spot.normal.y, spot.normal.z, b.x, b.z,
                      stand.x, stand.z, distStand, distSpot, visible, inReach, aimErr, yawErr, pitchErr, aimOffset.x, aimOffset.y,
                      c.sprayShowsOn, stuckFor);
        Print(buf);
    }
    // The button toggles the water: keep it running (a tap whenever it shows off), a
    // tap being a press in one frame and the lift in the next.
    if (spray.down()) {
        spray.Lift();
    } else if (!c.sprayShowsOn && now - lastTap > 0.5f) {
        spray.Hold(c.sprayButton, CenterOf(c.sprayButton));
        lastTap = now;
    }
}

// ==== the public face =================================================================

Autoplay::Autoplay(AutoplayOptions options) : m(std::make_unique<State>()) { m->options = std::move(options); }
Autoplay::~Autoplay() = default;

bool Autoplay::Tick() {
    if (m->done) return true;
    LevelView& level = m->level;
    std::string missing;
    if (!ReadLevel(level, missing, m->finds)) {
        m->Finish(1, "autoplay: cannot play this scene: " + missing);
        m->Print(m->why);
        return true;
    }
    m->overall = level.overall;
    const float now = rw::Time::time();
    if (now >= m->nextReport) {
        m->Report(level);
        m->nextReport = std::floor(now) + 1.0f;
    }
    if (level.complete) {
        m->Report(level);
        m->Finish(0, "autoplay: objective complete");
        m->Print(m->why);
        return true;
    }
    if (now > m->options.timeLimit) {
        m->Report(level);
        char buf[160];
        std::snprintf(buf, sizeof buf, "autoplay: gave up after %.0f s of game time at %.1f%% overall", now, level.overall);
        m->Finish(1, buf);
        m->Print(m->why);
        return true;
    }
    m->Step(level);
    return false;
}

bool Autoplay::finished() const { return m->done; }
int Autoplay::exitCode() const { return m->code; }
const std::string& Autoplay::reason() const { return m->why; }
float Autoplay::overallPercent() const { return m->overall; }

} // namespace app
