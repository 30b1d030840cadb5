#include "engine/reactive/frame_streams.h"

#include <algorithm>

namespace engine {

// --- Frame lists ---------------------------------------------------------------------------------------

namespace detail {

// The engine's callback list, each entry with the frame it may first run in.
class FrameList {
 public:
  struct Entry {
    int64_t notBeforeFrame = 0;
    ReactiveSystem::StepFn step;
    std::function<void()> onCompleted;
  };

  uint64_t Add(int64_t notBeforeFrame, ReactiveSystem::StepFn step, std::function<void()> onCompleted) {
    return list_.Add(Entry{notBeforeFrame, std::move(step), std::move(onCompleted)});
  }

  void Remove(uint64_t id) { list_.Remove(id); }

  void Run(const TimeState& t) {
    list_.Run([&](auto& node) {
      Entry& e = node.payload;
      if (t.frameCount < e.notBeforeFrame) return true;
      if (e.step(t) == ReactiveSystem::Step::Complete && node.alive) {
        list_.End(node);
        if (e.onCompleted) e.onCompleted();
      }
      return true;
    });
  }

  // The Engine is gone: every entry ends without completing.
  void Clear() { list_.Clear(); }

  size_t Count() const { return list_.Count(); }

  static void DisposeEntry(void* list, uint64_t id) { static_cast<FrameList*>(list)->Remove(id); }

 private:
  CallbackList<Entry> list_;
};

}  // namespace detail

// --- Engine binding ------------------------------------------------------------------------------------

ReactiveSystem::ReactiveSystem() {
  for (auto& l : lists_) l = std::make_shared<detail::FrameList>();
  sweep_.reserve(64);
  scratch_.reserve(16);
}

ReactiveSystem::ReactiveSystem(Engine& engine) : ReactiveSystem() {
  engine_ = &engine;
  // Streams subscribed while there was no Engine run on the first Engine this layer joins; their
  // Disposables point at the lists, which move here whole.
  ReactiveSystem& waiting = Waiting();
  for (int i = 0; i < 2; ++i) std::swap(lists_[i], waiting.lists_[i]);
  std::swap(sweep_, waiting.sweep_);
}

ReactiveSystem& ReactiveSystem::Waiting() {
  // Never destroyed: Disposables held by other statics may be disposed during exit.
  static ReactiveSystem* system = new ReactiveSystem();
  return *system;
}

void ReactiveSystem::Install(Engine& engine) { engine.Module<ReactiveSystem>(); }

ReactiveSystem& ReactiveSystem::Get() {
  if (Engine* e = Engine::TryCurrent()) return e->Module<ReactiveSystem>();
  return Waiting();
}

// The Engine's frame subscriptions end silently; the lists themselves go with the Engine.
void ReactiveSystem::OnEngineDestroyed(Engine& engine) {
  engine.RemoveSystem(this);
  engine_ = nullptr;
  sweep_.clear();
  for (auto& l : lists_) l->Clear();
}

// --- Streams -------------------------------------------------------------------------------------------

Disposable ReactiveSystem::Add(Phase phase, StepFn step, std::function<void()> onCompleted) {
  auto& list = lists_[static_cast<int>(phase)];
  uint64_t id = list->Add(Frame() + 1, std::move(step), std::move(onCompleted));
  return Disposable(&detail::FrameList::DisposeEntry, std::weak_ptr<void>(list), id);
}

size_t ReactiveSystem::Count(Phase phase) const { return lists_[static_cast<int>(phase)]->Count(); }

double ReactiveSystem::Now(bool scaled) const {
  if (!engine_) return 0;
  const TimeState& t = engine_->time();
  return scaled ? t.time : t.unscaledTime;
}

int64_t ReactiveSystem::Frame() const { return engine_ ? engine_->time().frameCount : 0; }

void ReactiveSystem::OnAfterUpdate() {
  if (engine_) lists_[0]->Run(engine_->time());
}

void ReactiveSystem::OnAfterLateUpdate() {
  if (engine_) lists_[1]->Run(engine_->time());
  // Components destroyed on their own this frame are still in memory here: end their subscriptions
  // before the destruction pass frees them.
  SweepComponents();
}

void ReactiveSystem::OnEndOfFrame() {
  // Catches components destroyed from inside the destruction pass itself.
  SweepComponents();
}

void ReactiveSystem::Watch(DisposeOnDestroy* holder) {
  sweep_.push_back(Ref<DisposeOnDestroy>(holder));
  recheck_ = true;
}

void ReactiveSystem::SweepComponents() {
  // A bound component ends only by being destroyed on its own (with its object, the holder ends every
  // subscription itself), so a frame with no such destruction and no new binding has nothing to end.
  if (engine_) {
    const uint64_t destroyed = engine_->componentsDestroyedAlone();
    if (!recheck_ && destroyed == sweptAtDestroyed_) return;
    sweptAtDestroyed_ = destroyed;
  }
  recheck_ = false;
  // Index walk: disposing runs user code, which may bind more subscriptions (appending here).
  size_t w = 0;
  for (size_t i = 0; i < sweep_.size(); ++i) {
    Ref<DisposeOnDestroy> ref = sweep_[i];
    DisposeOnDestroy* h = ref.get();
    if (h && h->SweepComponents(scratch_)) sweep_[w++] = ref;
  }
  sweep_.resize(w);
}

namespace {
Observable<int64_t> MakeTimer(float seconds, bool scaled) {
  return Observable<int64_t>([seconds, scaled](Observer<int64_t> o) {
    ReactiveSystem& s = ReactiveSystem::Get();
    const double due = s.Now(scaled) + seconds;
    return s.Add(
        ReactiveSystem::Phase::AfterUpdate,
        [due, scaled, next = std::move(o.onNext)](const TimeState& t) {
          // The same tolerance as the routines' WaitSeconds, so both end in the same frame.
          constexpr double kEps = 1e-6;
          if ((scaled ? t.time : t.unscaledTime) + kEps < due) return ReactiveSystem::Step::Continue;
          next(0);
          return ReactiveSystem::Step::Complete;
        },
        std::move(o.onCompleted));
  });
}

Observable<int64_t> MakeEvery(ReactiveSystem::Phase phase) {
  return Observable<int64_t>([phase](Observer<int64_t> o) {
    return ReactiveSystem::Get().Add(
        phase,
        [next = std::move(o.onNext)](const TimeState& t) {
          next(t.frameCount);
          return ReactiveSystem::Step::Continue;
        },
        std::move(o.onCompleted));
  });
}
}  // namespace

Observable<int64_t> Timer(float seconds) { return MakeTimer(seconds, true); }
Observable<int64_t> TimerRealtime(float seconds) { return MakeTimer(seconds, false); }
Observable<int64_t> EveryUpdate() { return MakeEvery(ReactiveSystem::Phase::AfterUpdate); }
Observable<int64_t> EveryLateUpdate() { return MakeEvery(ReactiveSystem::Phase::AfterLateUpdate); }

}  // namespace engine
