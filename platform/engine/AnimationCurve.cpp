// Curve storage and evaluation (cubic Hermite per segment).
#include "engine/AnimationCurve.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/Log.h"

namespace rw {

namespace {

// Compares times only; sorting and insertion share this order, and Evaluate's search depends on
// it.
bool EarlierThan(const Keyframe& a, const Keyframe& b) { return a.time < b.time; }

// Compares times exactly. MoveKey passes the key's own index as except, so a key can change its
// value without clashing with itself; -1 exempts none.
bool HasTime(const std::vector<Keyframe>& keys, float time, int except = -1) {
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (static_cast<int>(i) != except && keys[i].time == time) return true;
    }
    return false;
}

} // namespace

AnimationCurve::AnimationCurve(std::initializer_list<Keyframe> keys) : m_keys(keys) { Sort(); }

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) : m_keys(std::move(keys)) { Sort(); }

AnimationCurve AnimationCurve::Linear(float timeStart, float valueStart, float timeEnd, float valueEnd) {
    // Equal times would divide by zero in the slope, so the curve becomes a single key that yields
    // valueEnd everywhere.
    if (timeStart == timeEnd) return AnimationCurve{{timeStart, valueEnd, 0.0f, 0.0f}};
    const float slope = (valueEnd - valueStart) / (timeEnd - timeStart);
    // Using the line's own slope as every tangent makes the cubic segment a straight line.
    return AnimationCurve{{timeStart, valueStart, slope, slope}, {timeEnd, valueEnd, slope, slope}};
}

AnimationCurve AnimationCurve::EaseInOut(float timeStart, float valueStart, float timeEnd, float valueEnd) {
    if (timeStart == timeEnd) return AnimationCurve{{timeStart, valueEnd, 0.0f, 0.0f}};
    // Flat tangents at both ends give a slow start and finish: from (0, 0) to (1, 1), time 0.25
    // yields about 0.156.
    return AnimationCurve{{timeStart, valueStart, 0.0f, 0.0f}, {timeEnd, valueEnd, 0.0f, 0.0f}};
}

AnimationCurve AnimationCurve::Constant(float timeStart, float timeEnd, float value) {
    if (timeStart == timeEnd) return AnimationCurve{{timeStart, value, 0.0f, 0.0f}};
    return AnimationCurve{{timeStart, value, 0.0f, 0.0f}, {timeEnd, value, 0.0f, 0.0f}};
}

float AnimationCurve::Evaluate(float time) const {
    if (m_keys.empty()) return 0.0f;
    // Written so that a NaN time takes the first branch.
    if (!(time >= m_keys.front().time)) return m_keys.front().value;
    // Past this check, time lies at or after the first key and before the last, so the search
    // below finds a key that has a left neighbour.
    if (time >= m_keys.back().time) return m_keys.back().value;

    // First key strictly after time; the segment is [right - 1, right].
    const auto right = std::upper_bound(m_keys.begin(), m_keys.end(), time,
                                        [](float t, const Keyframe& k) { return t < k.time; });
    // If two keys share a time, the search passes both and the later one becomes the left key, so
    // the curve steps to its value there.
    const Keyframe& k1 = *right;
    const Keyframe& k0 = *(right - 1);

    const float dt = k1.time - k0.time;
    if (!(dt > 0.0f)) return k1.value;
    // An infinite tangent marks a stepped segment: it holds the left value until the next key.
    // Leaving early also keeps infinity out of the sum below, where a zero weight would turn it
    // into NaN.
    if (std::isinf(k0.outTangent) || std::isinf(k1.inTangent)) return k0.value;

    const float s = (time - k0.time) / dt;
    const float s2 = s * s;
    const float s3 = s2 * s;
    const float h00 = 2.0f * s3 - 3.0f * s2 + 1.0f;
    const float h10 = s3 - 2.0f * s2 + s;
    const float h01 = -2.0f * s3 + 3.0f * s2;
    const float h11 = s3 - s2;
    // Tangents are slopes per unit of time, so dt scales them to the segment. For keys (0, 0) and
    // (2, 1) with slopes 0.5, time 1 gives s = 0.5 and 0.125 + 0.5 - 0.125 = 0.5.
    return h00 * k0.value + h10 * dt * k0.outTangent + h01 * k1.value + h11 * dt * k1.inTangent;
}

int AnimationCurve::AddKey(const Keyframe& key) {
    if (HasTime(m_keys, key.time)) {
        Log::Warning("AnimationCurve::AddKey: a key already exists at time " + std::to_string(key.time) +
                     "; use MoveKey to change it");
        return -1;
    }
    // Inserting in order avoids a full sort, but the indices of later keys go up by one.
    const auto at = std::upper_bound(m_keys.begin(), m_keys.end(), key, EarlierThan);
    const auto inserted = m_keys.insert(at, key);
    return static_cast<int>(inserted - m_keys.begin());
}

// The flat tangents make the curve level off at the new key.
int AnimationCurve::AddKey(float time, float value) { return AddKey(Keyframe{time, value, 0.0f, 0.0f}); }

int AnimationCurve::MoveKey(int index, const Keyframe& key) {
    if (index < 0 || index >= length()) {
        Log::Warning("AnimationCurve::MoveKey: index " + std::to_string(index) + " is out of range (" +
                     std::to_string(length()) + " keys)");
        return -1;
    }
    if (HasTime(m_keys, key.time, index)) {
        Log::Warning("AnimationCurve::MoveKey: another key already exists at time " +
                     std::to_string(key.time) + "; remove it first");
        return -1;
    }
    // Both checks come before the erase, so a refused move leaves the curve unchanged. The key may
    // land at a new index: with times 0, 1, 2, moving key 0 to 1.5 returns 1.
    m_keys.erase(m_keys.begin() + index);
    const auto at = std::upper_bound(m_keys.begin(), m_keys.end(), key, EarlierThan);
    const auto inserted = m_keys.insert(at, key);
    return static_cast<int>(inserted - m_keys.begin());
}

void AnimationCurve::RemoveKey(int index) {
    if (index < 0 || index >= length()) {
        Log::Warning("AnimationCurve::RemoveKey: index " + std::to_string(index) + " is out of range (" +
                     std::to_string(length()) + " keys)");
        return;
    }
    // Removal keeps the order, but later keys move down one index, so indices held by callers go
    // stale.
    m_keys.erase(m_keys.begin() + index);
}

// Accepts any order and, unlike AddKey, does not reject duplicate times.
void AnimationCurve::SetKeys(std::vector<Keyframe> keys) {
    m_keys = std::move(keys);
    Sort();
}

// A stable sort keeps keys with equal times in the order given, which decides the value Evaluate
// returns at that time.
void AnimationCurve::Sort() { std::stable_sort(m_keys.begin(), m_keys.end(), EarlierThan); }

} // namespace rw
