#include "engine/reactive/frame_streams.h"

#include <algorithm>

namespace engine {

// --- Frame lists ---------------------------------------------------------------------------------------

namespace detail {

// Entries in subscription order (ids only grow, so the list stays sorted by id). Heap entries, so one
// whose step is running stays put while another subscribes.
class FrameList {
 public:
  struct Entry {
    uint64_t id;
    bool alive;
    int64_t notBeforeFrame;
    ReactiveSystem::StepFn step;
    std::function<void()> onCompleted;
  };

  uint64_t Add(int64_t notBeforeFrame, ReactiveSystem::StepFn step, std::function<void()> onCompleted) {
    uint64_t id = nextId_++;
    entries_.push_back(
        std::make_unique<Entry>(Entry{id, true, notBeforeFrame, std::move(step), std::move(onCompleted)}));
    ++live_;
    return id;
  }

  void Remove(uint64_t id) {
    auto it = std::lower_bound(entries_.begin(), entries_.end(), id,
                               [](const std::unique_ptr<Entry>& e, uint64_t v) { return e->id < v; });
    if (it == entries_.end() || (*it)->id != id || !(*it)->alive) return;
    (*it)->alive = false;
    --live_;
    if (busy_) {
      dirty_ = true;
      return;
    }
    std::unique_ptr<Entry> dead = std::move(*it);  // freed after leaving the list: may re-enter it
    entries_.erase(it);
  }

  void Run(const TimeState& t) {
    const size_t count = entries_.size();
    ++busy_;
    for (size_t i = 0; i < count; ++i) {
      Entry* e = entries_[i].get();
      if (!e->alive || t.frameCount < e->notBeforeFrame) continue;
      if (e->step(t) == ReactiveSystem::Step::Complete && e->alive) {
        e->alive = false;
        --live_;
        dirty_ = true;
        if (e->onCompleted) e->onCompleted();
      }
    }
    EndBusy();
  }

  // The Engine is gone: every entry ends without completing.
  void Clear() {
    ++busy_;
    for (auto& e : entries_)
      if (e->alive) {
        e->alive = false;
        --live_;
        dirty_ = true;
      }
    EndBusy();
  }

  size_t Count() const { return live_; }

  static void DisposeEntry(void* list, uint64_t id) { static_cast<FrameList*>(list)->Remove(id); }

 private:
  void EndBusy() {
    if (--busy_ > 0 || !dirty_) return;
    // Freeing a callback runs user destructors, which may subscribe or dispose: do it while still busy
    // until nothing is left to free, then drop the emptied entries without running user code.
    ++busy_;
    while (dirty_) {
      dirty_ = false;
      for (size_t i = 0; i < entries_.size(); ++i) {
        Entry* e = entries_[i].get();
        if (e->alive || (!e->step && !e->onCompleted)) continue;
        ReactiveSystem::StepFn step = std::move(e->step);
        std::function<void()> done = std::move(e->onCompleted);
        e->step = nullptr;
        e->onCompleted = nullptr;
      }
    }
    --busy_;
    std::erase_if(entries_, [](const std::unique_ptr<Entry>& e) { return !e->alive; });
  }

  std::vector<std::unique_ptr<Entry>> entries_;
  uint64_t nextId_ = 1;
  size_t live_ = 0;
  int busy_ = 0;
  bool dirty_ = false;
};

}  // namespace detail

// --- Engine binding ------------------------------------------------------------------------------------

ReactiveSystem::ReactiveSystem() {
  for (auto& l : lists_) l = std::make_shared<detail::FrameList>();
  sweep_.reserve(64);
  scratch_.reserve(16);
}

ReactiveSystem& ReactiveSystem::Instance() {
  // Never destroyed: Disposables held by other statics may be disposed during exit.
  static ReactiveSystem* system = new ReactiveSystem();
  return *system;
}

void ReactiveSystem::Install(Engine& engine) {
  ReactiveSystem& s = Instance();
  if (s.engine_ == &engine) return;
  if (s.engine_) s.Detach();
  s.engine_ = &engine;
  engine.AddSystem(&s);
}

ReactiveSystem& ReactiveSystem::Get() {
  ReactiveSystem& s = Instance();
  if (!s.engine_)
    if (Engine* e = Engine::TryCurrent()) Install(*e);
  return s;
}

void ReactiveSystem::OnEngineDestroyed(Engine& engine) {
  if (engine_ == &engine) Detach();
}

void ReactiveSystem::Detach() {
  Engine* e = std::exchange(engine_, nullptr);
  e->RemoveSystem(this);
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

void ReactiveSystem::Watch(DisposeOnDestroy* holder) { sweep_.push_back(Ref<DisposeOnDestroy>(holder)); }

void ReactiveSystem::SweepComponents() {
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
