// A value-over-time curve, the kind scenes use for tuning (nozzle turn, spray falloff,
// tween shapes): keys with tangents, smooth cubic segments in between.
//
// Usage:
//   AnimationCurve curve = AnimationCurve::EaseInOut(0.0f, 0.0f, 1.0f, 1.0f);
//   float eased = curve.Evaluate(t);
//   AnimationCurve custom{{0.0f, 0.0f, 0.0f, 2.0f}, {1.0f, 1.0f, 0.0f, 0.0f}};
//   custom.AddKey(0.5f, 0.8f);
//
// Contract:
//   - Keys are kept sorted by time. AddKey refuses (logs, returns -1) a key at a time
//     that already has one; the constructor and SetKeys keep equal-time keys, which
//     makes a jump: the later key's value holds from that time on.
//   - Between two keys the value is the cubic Hermite of their values, with the left
//     key's outTangent and the right key's inTangent (slopes in value per unit time,
//     scaled by the segment length), as an editor draws its curves.
//   - An infinite tangent on either side makes the segment a step: it holds the left
//     key's value until the right key's time.
//   - Before the first key the curve holds the first value, after the last key the last
//     one. A curve with one key is that value everywhere; an empty curve is 0.
//   - A value type: copy it freely. Evaluate is const and allocates nothing.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <vector>

namespace rw {

struct Keyframe {
    float time = 0.0f;
    float value = 0.0f;
    float inTangent = 0.0f;
    float outTangent = 0.0f;
};

class AnimationCurve {
public:
    AnimationCurve() = default;
    AnimationCurve(std::initializer_list<Keyframe> keys);
    explicit AnimationCurve(std::vector<Keyframe> keys);

    // Straight line from (t0, v0) to (t1, v1): both tangents are the slope.
    static AnimationCurve Linear(float timeStart, float valueStart, float timeEnd, float valueEnd);
    // S-shaped from (t0, v0) to (t1, v1): flat at both ends.
    static AnimationCurve EaseInOut(float timeStart, float valueStart, float timeEnd, float valueEnd);
    // value from t0 to t1 (and, being clamped, everywhere).
    static AnimationCurve Constant(float timeStart, float timeEnd, float value);

    float Evaluate(float time) const;

    // Inserts in time order and returns the new key's index; -1 if a key already has
    // that time (use MoveKey to change it).
    int AddKey(const Keyframe& key);
    // A key with flat (zero) tangents.
    int AddKey(float time, float value);
    // Replaces key index (which may move it in time order); returns its new index, or
    // -1 for an index out of range or a time that another key already has.
    int MoveKey(int index, const Keyframe& key);
    void RemoveKey(int index);
    void SetKeys(std::vector<Keyframe> keys);
    void Clear() { m_keys.clear(); }

    const std::vector<Keyframe>& keys() const { return m_keys; }
    int length() const { return static_cast<int>(m_keys.size()); }
    const Keyframe& operator[](int index) const { return m_keys[static_cast<std::size_t>(index)]; }

private:
    void Sort();
    std::vector<Keyframe> m_keys;
};

} // namespace rw
