/*
 * Builds keyframe curves and evaluates them. The constructor and AddKey both keep key times
 * strictly increasing, which lets Evaluate find its segment by binary search and divide by the
 * interval without meeting zero.
 */
#include "engine/core/curve.h"

#include <algorithm>
#include <cmath>

namespace engine {

AnimationCurve::AnimationCurve(std::initializer_list<Keyframe> keys) : AnimationCurve(std::vector<Keyframe>(keys)) {}

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) : keys_(std::move(keys)) {
  // The sort must be stable: unique keeps the first of equal times, which is then the first one
  // given.
  std::stable_sort(keys_.begin(), keys_.end(), [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
  keys_.erase(std::unique(keys_.begin(), keys_.end(),
                          [](const Keyframe& a, const Keyframe& b) { return a.time == b.time; }),
              keys_.end());
}

AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
  if (t0 == t1) return AnimationCurve({Keyframe{t0, v0, 0, 0}});
  // With t1 before t0 the slope comes out the same, and the constructor puts the keys in order.
  float slope = (v1 - v0) / (t1 - t0);
  return AnimationCurve({Keyframe{t0, v0, slope, slope}, Keyframe{t1, v1, slope, slope}});
}

AnimationCurve AnimationCurve::EaseInOut(float t0, float v0, float t1, float v1) {
  if (t0 == t1) return AnimationCurve({Keyframe{t0, v0, 0, 0}});
  return AnimationCurve({Keyframe{t0, v0, 0, 0}, Keyframe{t1, v1, 0, 0}});
}

AnimationCurve AnimationCurve::Constant(float t0, float t1, float value) {
  return AnimationCurve({Keyframe{t0, value, 0, 0}, Keyframe{t1, value, 0, 0}});
}

float AnimationCurve::Evaluate(float t) const {
  if (keys_.empty()) return 0;
  if (!(t > keys_.front().time)) return keys_.front().value;  // also catches NaN
  if (t >= keys_.back().time) return keys_.back().value;
  // First key strictly after t; the segment is [it - 1, it].
  auto it = std::upper_bound(keys_.begin(), keys_.end(), t, [](float x, const Keyframe& k) { return x < k.time; });
  // The checks above leave t strictly between the first and last key, so both neighbours exist.
  const Keyframe& a = *(it - 1);
  const Keyframe& b = *it;
  // Must come before the blend: at s = 0 an infinite tangent would be multiplied by zero and give
  // NaN.
  if (!std::isfinite(a.outTangent) || !std::isfinite(b.inTangent)) return a.value;
  const float dt = b.time - a.time;
  const float s = (t - a.time) / dt;
  const float s2 = s * s, s3 = s2 * s;
  // At s = 0.5 the weights are 0.5, 0.125, 0.5 and -0.125. For a line from (0, 0) to (2, 4), with
  // slope 2, that gives 0 + 0.5 + 2 - 0.5 = 2, the midpoint.
  const float h00 = 2 * s3 - 3 * s2 + 1;
  const float h10 = s3 - 2 * s2 + s;
  const float h01 = -2 * s3 + 3 * s2;
  const float h11 = s3 - s2;
  // Tangents are per second; the Hermite basis is per unit of s, hence the scaling by the interval.
  return h00 * a.value + h10 * dt * a.outTangent + h01 * b.value + h11 * dt * b.inTangent;
}

int AnimationCurve::AddKey(const Keyframe& key) {
  auto it = std::lower_bound(keys_.begin(), keys_.end(), key.time,
                             [](const Keyframe& k, float x) { return k.time < x; });
  if (it != keys_.end() && it->time == key.time) return -1;
  it = keys_.insert(it, key);
  return static_cast<int>(it - keys_.begin());
}

// An index out of range is ignored; later keys move down by one, so indices from AddKey may no
// longer match.
void AnimationCurve::RemoveKey(int index) {
  if (index >= 0 && index < length()) keys_.erase(keys_.begin() + index);
}

}  // namespace engine
