#pragma once
// Keyframed curves: cubic Hermite between keys, the end values held outside the keyed range. Tuning
// curves (ease of a popup, speed over distance) are authored as keys with tangents in data.
#include <initializer_list>
#include <vector>

namespace engine {

struct Keyframe {
  float time = 0;
  float value = 0;
  // Slopes (value per second) on either side of the key. An infinite tangent makes the segment a step
  // that holds the left key's value until the right key.
  float inTangent = 0;
  float outTangent = 0;
};

class AnimationCurve {
 public:
  AnimationCurve() = default;
  // Keys are sorted by time; of keys sharing a time the first one given is kept.
  AnimationCurve(std::initializer_list<Keyframe> keys);
  explicit AnimationCurve(std::vector<Keyframe> keys);

  // Straight line: both tangents are the slope. Equal times give one key at (t0, v0).
  static AnimationCurve Linear(float t0, float v0, float t1, float v1);
  // Flat tangents at both ends: slow start, slow finish. Equal times give one key at (t0, v0).
  static AnimationCurve EaseInOut(float t0, float v0, float t1, float v1);
  static AnimationCurve Constant(float t0, float t1, float value);

  // 0 for an empty curve; the first/last value before/after the keyed range.
  float Evaluate(float t) const;

  // Inserted in time order; returns its index, or -1 (and changes nothing) if a key already sits at
  // that time. The (time, value) form adds a key with flat tangents.
  int AddKey(const Keyframe& key);
  int AddKey(float time, float value) { return AddKey(Keyframe{time, value, 0, 0}); }
  void RemoveKey(int index);
  void Clear() { keys_.clear(); }

  const std::vector<Keyframe>& keys() const { return keys_; }
  int length() const { return static_cast<int>(keys_.size()); }

 private:
  std::vector<Keyframe> keys_;  // strictly increasing times
};

}  // namespace engine
