#include "engine/tween/tween.h"

#include <tweeny/easing.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/engine.h"

namespace engine {

// --- Easing --------------------------------------------------------------------------------------------

float Evaluate(Ease ease, float t) {
  // The curves' own ends are not all exact (the exponential pair stops 2^-10 short): pin them, so a
  // tween's first and last frames land on its start and end values.
  if (!(t > 0)) return 0;
  if (t >= 1) return 1;
  using E = tweeny::easing;
  switch (ease) {
    case Ease::Linear: return E::linear.run(t, 0.f, 1.f);
    case Ease::InSine: return E::sinusoidalIn.run(t, 0.f, 1.f);
    case Ease::OutSine: return E::sinusoidalOut.run(t, 0.f, 1.f);
    case Ease::InOutSine: return E::sinusoidalInOut.run(t, 0.f, 1.f);
    case Ease::InQuad: return E::quadraticIn.run(t, 0.f, 1.f);
    case Ease::OutQuad: return E::quadraticOut.run(t, 0.f, 1.f);
    case Ease::InOutQuad: return E::quadraticInOut.run(t, 0.f, 1.f);
    case Ease::InCubic: return E::cubicIn.run(t, 0.f, 1.f);
    case Ease::OutCubic: return E::cubicOut.run(t, 0.f, 1.f);
    case Ease::InOutCubic: return E::cubicInOut.run(t, 0.f, 1.f);
    case Ease::InQuart: return E::quarticIn.run(t, 0.f, 1.f);
    case Ease::OutQuart: return E::quarticOut.run(t, 0.f, 1.f);
    case Ease::InOutQuart: return E::quarticInOut.run(t, 0.f, 1.f);
    case Ease::InQuint: return E::quinticIn.run(t, 0.f, 1.f);
    case Ease::OutQuint: return E::quinticOut.run(t, 0.f, 1.f);
    case Ease::InOutQuint: return E::quinticInOut.run(t, 0.f, 1.f);
    case Ease::InExpo: return E::exponentialIn.run(t, 0.f, 1.f);
    case Ease::OutExpo: return E::exponentialOut.run(t, 0.f, 1.f);
    case Ease::InOutExpo: return E::exponentialInOut.run(t, 0.f, 1.f);
    case Ease::InCirc: return E::circularIn.run(t, 0.f, 1.f);
    case Ease::OutCirc: return E::circularOut.run(t, 0.f, 1.f);
    case Ease::InOutCirc: return E::circularInOut.run(t, 0.f, 1.f);
    case Ease::InElastic: return E::elasticIn.run(t, 0.f, 1.f);
    case Ease::OutElastic: return E::elasticOut.run(t, 0.f, 1.f);
    case Ease::InOutElastic: return E::elasticInOut.run(t, 0.f, 1.f);
    case Ease::InBack: return E::backIn.run(t, 0.f, 1.f);
    case Ease::OutBack: return E::backOut.run(t, 0.f, 1.f);
    case Ease::InOutBack: return E::backInOut.run(t, 0.f, 1.f);
    case Ease::InBounce: return E::bounceIn.run(t, 0.f, 1.f);
    case Ease::OutBounce: return E::bounceOut.run(t, 0.f, 1.f);
    case Ease::InOutBounce: return E::bounceInOut.run(t, 0.f, 1.f);
  }
  return t;
}

const char* ToString(Ease ease) {
  static constexpr const char* kNames[kEaseCount] = {
      "Linear",    "InSine",    "OutSine",    "InOutSine",    "InQuad",    "OutQuad",   "InOutQuad",
      "InCubic",   "OutCubic",  "InOutCubic", "InQuart",      "OutQuart",  "InOutQuart", "InQuint",
      "OutQuint",  "InOutQuint", "InExpo",    "OutExpo",      "InOutExpo", "InCirc",    "OutCirc",
      "InOutCirc", "InElastic", "OutElastic", "InOutElastic", "InBack",    "OutBack",   "InOutBack",
      "InBounce",  "OutBounce", "InOutBounce"};
  const int i = static_cast<int>(ease);
  return i >= 0 && i < kEaseCount ? kNames[i] : "?";
}

// --- Records -------------------------------------------------------------------------------------------

namespace detail {

namespace {
// The routines' tolerance for "the time has come", so a tween and a WaitSeconds of the same length end
// in the same frame.
constexpr double kEps = 1e-6;
}  // namespace

// One tween or timeline. Records are pooled and reused; a handle matches its record by generation.
struct TweenRecord {
  uint32_t generation = 1;
  bool alive = false;
  bool isSequence = false;
  bool started = false;  // a tween took its start value; a timeline made its first advance
  uint32_t parent = 0;   // the timeline that plays this tween, 0 on its own
  int64_t notBeforeFrame = 0;
  double elapsed = 0;
  std::function<void()> onComplete;

  // Tween.
  TransformRef target;
  Vector3 from{1, 1, 1}, to{1, 1, 1};
  float duration = 0;
  Ease ease = kDefaultEase;

  // Timeline: its steps' records, the first unfinished one, and where that one begins.
  std::vector<uint32_t> steps;
  size_t nextStep = 0;
  double nextStepStart = 0;
  double position = 0;  // eased, never decreasing
  double total = 0;
};

class TweenSystem final : public System {
 public:
  struct Entry {
    uint32_t index;
    uint32_t generation;
  };

  // A module of its Engine: made with the Engine's first tween, freed with the Engine.
  explicit TweenSystem(Engine& engine) : engine_(&engine) {
    records_.reserve(256);
    records_.push_back(std::make_unique<TweenRecord>());  // slot 0: never live
    free_.reserve(256);
    running_.reserve(256);
  }

  // Handles carry no Engine: they act on the tweens of the current one, and on nothing when there is
  // none (a handle held by a static at exit). Generations are unique in the process, so a handle from an
  // Engine that is gone never matches a tween of a later one.
  static TweenSystem* Current() {
    Engine* e = Engine::TryCurrent();
    return e ? e->FindModule<TweenSystem>() : nullptr;
  }
  static TweenSystem& Of(Engine& engine) { return engine.Module<TweenSystem>(); }

  // The Engine's tweens end silently with it; their callbacks' captures go here, before its routines.
  void OnEngineDestroyed(Engine& engine) override {
    engine.RemoveSystem(this);
    for (uint32_t i = 1; i < records_.size(); ++i)
      if (records_[i]->alive) Free(i, false);
    running_.clear();
  }

  TweenRecord* Live(uint32_t index, uint32_t generation) const {
    if (index == 0 || index >= records_.size()) return nullptr;
    TweenRecord* r = records_[index].get();
    return r->alive && r->generation == generation ? r : nullptr;
  }

  Entry NewTween(TransformRef target, Vector3 to, float duration, Ease ease) {
    Entry e = Allocate(false);
    TweenRecord& r = *records_[e.index];
    r.target = target;
    r.to = to;
    r.duration = std::max(duration, 0.f);
    r.ease = ease;
    return e;
  }

  Entry NewSequence() { return Allocate(true); }

  void Append(uint32_t seqIndex, TweenRecord& seq, uint32_t stepIndex, TweenRecord& step) {
    if (seq.started || step.started || step.parent || step.isSequence || &seq == &step) return;
    step.parent = seqIndex;
    seq.steps.push_back(stepIndex);
    seq.total += step.duration;
  }

  // Ends a tween or timeline now, with or without playing it to its end.
  void Kill(Entry e, bool complete) {
    TweenRecord* r = Live(e.index, e.generation);
    if (!r || r->parent) return;
    if (!complete) {
      Free(e.index, true);
      return;
    }
    if (r->isSequence)
      AdvanceSequence(e, 0, true);
    else
      AdvanceTween(e, 0, true);
  }

  size_t live() const { return live_; }

  void OnAfterUpdate() override {
    const TimeState& t = engine_->time();
    // Index walk over the entries present now: callbacks may start tweens, which wait for the next frame.
    const size_t n = running_.size();
    for (size_t i = 0; i < n; ++i) {
      const Entry e = running_[i];
      TweenRecord* r = Live(e.index, e.generation);
      if (!r || r->parent || t.frameCount < r->notBeforeFrame) continue;
      if (r->isSequence)
        AdvanceSequence(e, t.deltaTime, false);
      else
        AdvanceTween(e, t.deltaTime, false);
    }
    // Entries of finished, killed or appended tweens go; the order of the rest is kept.
    std::erase_if(running_, [this](const Entry& e) {
      const TweenRecord* r = Live(e.index, e.generation);
      return !r || r->parent;
    });
  }

 private:
  int64_t Frame() const { return engine_->time().frameCount; }

  static uint32_t NextGeneration() {
    static std::atomic<uint32_t> next{1};
    uint32_t g = next.fetch_add(1, std::memory_order_relaxed);
    return g ? g : next.fetch_add(1, std::memory_order_relaxed);
  }

  Entry Allocate(bool isSequence) {
    uint32_t index;
    if (!free_.empty()) {
      index = free_.back();
      free_.pop_back();
    } else {
      index = static_cast<uint32_t>(records_.size());
      records_.push_back(std::make_unique<TweenRecord>());
      // Room for every slot, so freeing never allocates.
      if (free_.capacity() < records_.capacity()) free_.reserve(records_.capacity());
    }
    TweenRecord& r = *records_[index];
    r.alive = true;
    r.generation = NextGeneration();
    r.isSequence = isSequence;
    r.started = false;
    r.parent = 0;
    r.notBeforeFrame = Frame() + 1;
    r.elapsed = 0;
    r.nextStep = 0;
    r.nextStepStart = 0;
    r.position = 0;
    r.total = 0;
    r.duration = 0;
    // An unadorned timeline keeps its steps' own timing.
    r.ease = isSequence ? Ease::Linear : kDefaultEase;
    ++live_;
    running_.push_back({index, r.generation});
    return {index, r.generation};
  }

  // A timeline takes its unfinished steps with it.
  void Free(uint32_t index, bool withSteps) {
    TweenRecord& r = *records_[index];
    if (!r.alive) return;
    r.alive = false;
    ++r.generation;
    --live_;
    r.target = nullptr;
    // The callback's captures are destroyed last, once the bookkeeping is consistent: their destructors
    // are user code.
    std::function<void()> dropped = std::move(r.onComplete);
    r.onComplete = nullptr;
    if (withSteps)
      for (size_t k = r.nextStep; k < r.steps.size(); ++k) Free(r.steps[k], false);
    r.steps.clear();
    free_.push_back(index);
  }

  // Finishes a record: frees it, then runs its callback (moved out first, since the callback may start
  // a tween that reuses the slot).
  void Complete(uint32_t index) {
    std::function<void()> fn = std::move(records_[index]->onComplete);
    records_[index]->onComplete = nullptr;
    Free(index, false);
    if (fn) fn();
  }

  void AdvanceTween(Entry e, float dt, bool toEnd) {
    TweenRecord& r = *records_[e.index];
    Transform* tr = r.target.get();
    if (!tr) {
      Free(e.index, false);
      return;
    }
    if (!r.started) {
      r.started = true;
      r.from = tr->localScale();
    }
    r.elapsed += dt;
    if (toEnd || r.elapsed + kEps >= r.duration) {
      tr->SetLocalScale(r.to);
      Complete(e.index);
      return;
    }
    const float w = Evaluate(r.ease, static_cast<float>(r.elapsed / r.duration));
    tr->SetLocalScale(r.from + (r.to - r.from) * w);
  }

  void AdvanceSequence(Entry e, float dt, bool toEnd) {
    TweenRecord* r = records_[e.index].get();
    r->started = true;
    r->elapsed += dt;
    const bool end = toEnd || r->elapsed + kEps >= r->total;
    double pos = r->total;
    if (!end) pos = std::clamp(static_cast<double>(Evaluate(r->ease, static_cast<float>(r->elapsed / r->total))) *
                                   r->total,
                               0.0, r->total);
    r->position = std::max(r->position, pos);

    while (r->nextStep < r->steps.size()) {
      const uint32_t si = r->steps[r->nextStep];
      TweenRecord& s = *records_[si];
      Transform* tr = s.target.get();
      if (!tr) {
        // A step whose object is gone ends its whole timeline, silently, like a lone tween.
        Free(e.index, true);
        return;
      }
      if (!s.started) {
        s.started = true;
        s.from = tr->localScale();
      }
      const double local = r->position - r->nextStepStart;
      if (end || local + kEps >= s.duration) {
        tr->SetLocalScale(s.to);
        ++r->nextStep;
        r->nextStepStart += s.duration;
        Complete(si);
        // The step's callback may have killed or completed the timeline.
        r = Live(e.index, e.generation);
        if (!r) return;
        continue;
      }
      const float w = Evaluate(s.ease, static_cast<float>(local / s.duration));
      tr->SetLocalScale(s.from + (s.to - s.from) * w);
      break;
    }
    if (end) Complete(e.index);
  }

  Engine* engine_;
  std::vector<std::unique_ptr<TweenRecord>> records_;  // heap records: stable while callbacks run
  std::vector<uint32_t> free_;
  std::vector<Entry> running_;  // top-level tweens and timelines in creation order
  size_t live_ = 0;
};

}  // namespace detail

// --- Handles -------------------------------------------------------------------------------------------

using detail::TweenSystem;

namespace {
detail::TweenRecord* Live(uint32_t index, uint32_t generation) {
  TweenSystem* s = TweenSystem::Current();
  return s ? s->Live(index, generation) : nullptr;
}
void KillTween(TweenSystem::Entry e, bool complete) {
  if (TweenSystem* s = TweenSystem::Current()) s->Kill(e, complete);
}
}  // namespace

Tween Tween::Scale(Transform& target, Vector3 to, float duration, Ease ease) {
  return Scale(TransformRef(&target), to, duration, ease);
}

Tween Tween::Scale(TransformRef target, Vector3 to, float duration, Ease ease) {
  Transform* tr = target.get();
  if (!tr) return {};
  TweenSystem& s = TweenSystem::Of(*tr->gameObject()->engine());
  auto e = s.NewTween(target, to, duration, ease);
  return Tween(e.index, e.generation);
}

Tween& Tween::OnComplete(std::function<void()> fn) {
  if (auto* r = Live(index_, generation_)) r->onComplete = std::move(fn);
  return *this;
}

void Tween::Kill(bool complete) { KillTween({index_, generation_}, complete); }

bool Tween::IsActive() const { return Live(index_, generation_) != nullptr; }

float Tween::Duration() const {
  auto* r = Live(index_, generation_);
  return r ? r->duration : 0.f;
}

size_t Tween::ActiveCount() {
  TweenSystem* s = TweenSystem::Current();
  return s ? s->live() : 0;
}

Sequence Sequence::Create() {
  Engine* engine = Engine::TryCurrent();
  if (!engine) return {};
  auto e = TweenSystem::Of(*engine).NewSequence();
  return Sequence(e.index, e.generation);
}

Sequence& Sequence::Append(Tween tween) {
  TweenSystem* s = TweenSystem::Current();
  if (!s) return *this;
  auto* seq = s->Live(index_, generation_);
  auto* step = s->Live(tween.index_, tween.generation_);
  if (seq && step) s->Append(index_, *seq, tween.index_, *step);
  return *this;
}

Sequence& Sequence::SetEase(Ease ease) {
  if (auto* r = Live(index_, generation_)) r->ease = ease;
  return *this;
}

Sequence& Sequence::OnComplete(std::function<void()> fn) {
  if (auto* r = Live(index_, generation_)) r->onComplete = std::move(fn);
  return *this;
}

void Sequence::Kill(bool complete) { KillTween({index_, generation_}, complete); }

bool Sequence::IsActive() const { return Live(index_, generation_) != nullptr; }

float Sequence::Duration() const {
  auto* r = Live(index_, generation_);
  return r ? static_cast<float>(r->total) : 0.f;
}

}  // namespace engine
