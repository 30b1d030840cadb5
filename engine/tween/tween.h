#pragma once
// Tweens: a transform's scale driven from its value at the tween's start to a target over a duration,
// shaped by an easing; timelines of such steps played one after the other, optionally eased as a whole.
//
// Timing: every tween advances once a frame, after the routine step, by the scaled frame time. One
// created in frame N first advances in frame N+1 and takes its start value then, so a step of a timeline
// starts from wherever the step before it left the target. The last advance writes the end value
// exactly and then runs the completion callback, once.
//
// Lifetime: handles are weak; they read as inactive once the tween completed, was killed, or its target
// object was destroyed (which ends the tween silently: no callback). Tweens belong to their target's
// Engine (a module of it, made with its first tween; a timeline belongs to the current Engine) and
// handles act on the current Engine's tweens; when that Engine ends every tween ends silently.
#include <cstdint>
#include <functional>

#include "engine/core/math.h"
#include "engine/core/object.h"

namespace engine {

// The usual easing family. Each maps normalised time 0..1 onto progress, 0 at 0 and 1 at 1; Back and
// Elastic leave 0..1 on the way.
enum class Ease : uint8_t {
  Linear,
  InSine, OutSine, InOutSine,
  InQuad, OutQuad, InOutQuad,
  InCubic, OutCubic, InOutCubic,
  InQuart, OutQuart, InOutQuart,
  InQuint, OutQuint, InOutQuint,
  InExpo, OutExpo, InOutExpo,
  InCirc, OutCirc, InOutCirc,
  InElastic, OutElastic, InOutElastic,
  InBack, OutBack, InOutBack,
  InBounce, OutBounce, InOutBounce,
};
inline constexpr int kEaseCount = static_cast<int>(Ease::InOutBounce) + 1;

// What a tween uses when no easing is named: a gentle slow-down, as tween libraries default to.
inline constexpr Ease kDefaultEase = Ease::OutQuad;

// Progress at normalised time t; t is clamped to 0..1, and the ends are exact.
float Evaluate(Ease ease, float t);
const char* ToString(Ease ease);

class Sequence;

namespace detail {
class TweenSystem;
}

// Handle to one tween. Copies refer to the same tween; a default handle refers to none.
class Tween {
 public:
  Tween() = default;

  // Local scale of the target to `to` over `duration` scaled seconds.
  static Tween Scale(Transform& target, Vector3 to, float duration, Ease ease = kDefaultEase);
  static Tween Scale(TransformRef target, Vector3 to, float duration, Ease ease = kDefaultEase);

  // Runs once, after the end value is written; replaces an earlier callback. Not run for a tween that is
  // killed without completing or whose target is gone.
  Tween& OnComplete(std::function<void()> fn);
  // Ends the tween now. complete = true writes its end value and runs its callback first. A tween
  // inside a timeline is controlled by the timeline: Kill on it does nothing.
  void Kill(bool complete = false);
  // Waiting for its first frame or running, on its own or inside a running timeline.
  bool IsActive() const;
  float Duration() const;

  // Tweens and timelines alive on the current Engine (a timeline and each of its steps count once).
  static size_t ActiveCount();

 private:
  friend class Sequence;
  friend class detail::TweenSystem;
  Tween(uint32_t index, uint32_t generation) : index_(index), generation_(generation) {}
  uint32_t index_ = 0;
  uint32_t generation_ = 0;
};

// Handle to a timeline: appended steps play one after the other. The timeline's own easing (Linear
// unless set) reshapes its normalised time, so the steps run faster or slower across the whole; a
// timeline's position never moves backwards, so an easing that dips or overshoots holds at its extremes.
class Sequence {
 public:
  Sequence() = default;
  static Sequence Create();

  // Takes a tween that has not started yet; it then plays after the steps before it. Ignored once the
  // timeline has started, and for a tween that is running, finished or already in a timeline.
  Sequence& Append(Tween tween);
  Sequence& SetEase(Ease ease);
  Sequence& OnComplete(std::function<void()> fn);
  // complete = true plays every remaining step to its end, in order, with their callbacks, then the
  // timeline's own.
  void Kill(bool complete = false);
  bool IsActive() const;
  // Sum of the steps' durations.
  float Duration() const;

 private:
  friend class detail::TweenSystem;
  Sequence(uint32_t index, uint32_t generation) : index_(index), generation_(generation) {}
  uint32_t index_ = 0;
  uint32_t generation_ = 0;
};

}  // namespace engine
