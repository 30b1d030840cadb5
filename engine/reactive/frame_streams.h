#pragma once
// Streams driven by the Engine's frame: one-shot timers, per-frame and per-late-frame ticks, and value
// watchers. They run in a System that this layer puts on the Engine:
//   after the routine step (OnAfterUpdate): timers, EveryUpdate, ObserveEveryValueChanged — one list, in
//     subscription order;
//   after LateUpdate (OnAfterLateUpdate): EveryLateUpdate.
// A stream subscribed in frame N is first serviced in frame N+1, so nothing fires in the frame of its
// subscription and a subscriber added during a delivery waits for the next frame.
//
// Installation: the system is a module of its Engine (ReactiveSystem::Install(engine) makes it; the app
// does), otherwise the first subscription that needs frames makes it on Engine::Current(). Subscriptions
// made while no Engine exists wait for the first Engine the layer joins and count their time from that
// Engine's start. When that Engine is destroyed its frame subscriptions end silently (their Disposables
// become no-ops); scene loads end nothing that is not bound to an object. The system learns of the end
// from OnEngineDestroyed, after the objects' OnDestroy and before the Engine stops its routines.
#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/engine.h"
#include "engine/reactive/observable.h"

namespace engine {

namespace detail {
class FrameList;
}

class ReactiveSystem final : public System {
 public:
  enum class Phase : uint8_t { AfterUpdate, AfterLateUpdate };
  enum class Step : uint8_t { Continue, Complete };
  using StepFn = std::function<Step(const TimeState&)>;

  static void Install(Engine& engine);
  // The system of Engine::TryCurrent() (made if it has none), or the one streams wait in while there is
  // no Engine.
  static ReactiveSystem& Get();
  Engine* engine() const { return engine_; }

  // `step` runs once a frame in `phase` from the next frame on; returning Complete ends it and runs
  // onCompleted (a disposed subscription gets neither).
  Disposable Add(Phase phase, StepFn step, std::function<void()> onCompleted);
  size_t Count(Phase phase) const;

  // Clock of the installed Engine (zero before there is one).
  double Now(bool scaled) const;
  int64_t Frame() const;

  // Component-bound subscriptions of this helper are checked for their component's end in every frame
  // in which a component was destroyed on its own or a binding was made.
  void Watch(DisposeOnDestroy* holder);
  // A binding was made to a holder already watched.
  void Recheck() { recheck_ = true; }

  void OnAfterUpdate() override;
  void OnAfterLateUpdate() override;
  void OnEndOfFrame() override;
  void OnEngineDestroyed(Engine& engine) override;

 private:
  friend class Engine;  // makes it as one of its modules
  ReactiveSystem();
  explicit ReactiveSystem(Engine& engine);
  static ReactiveSystem& Waiting();
  void SweepComponents();

  Engine* engine_ = nullptr;
  std::shared_ptr<detail::FrameList> lists_[2];
  std::vector<Ref<DisposeOnDestroy>> sweep_;
  std::vector<Component*> scratch_;
  bool recheck_ = false;
  uint64_t sweptAtDestroyed_ = UINT64_MAX;  // the Engine's count of lone destructions at the last sweep
};

// Fires 0 once, in the first frame whose scaled game time reaches now + seconds, then completes.
Observable<int64_t> Timer(float seconds);
// The same with unscaled time: time scale and pauses of game time do not delay it.
Observable<int64_t> TimerRealtime(float seconds);
// The frame count, once a frame after the routine step.
Observable<int64_t> EveryUpdate();
// The frame count, once a frame after LateUpdate.
Observable<int64_t> EveryLateUpdate();

namespace detail {
template <class V, class Poll>
Disposable WatchValue(V first, Poll poll, Observer<V> o) {
  // The current value goes out at subscription; the watcher then only reports differences.
  o.onNext(first);
  return ReactiveSystem::Get().Add(
      ReactiveSystem::Phase::AfterUpdate,
      [poll = std::move(poll), last = std::move(first),
       next = std::move(o.onNext)](const TimeState&) mutable { return poll(last, next); },
      std::move(o.onCompleted));
}

template <class C, class F>
decltype(auto) Select(F& f, C& source) {
  if constexpr (std::is_invocable_v<F&, C&>)
    return f(source);
  else
    return f();
}
template <class C, class F>
using SelectedValue = std::decay_t<decltype(Select<C, F>(std::declval<F&>(), std::declval<C&>()))>;
}  // namespace detail

// Reports getter() at subscription, then polls it once a frame after Update and reports changes only.
template <class F, class V = std::decay_t<std::invoke_result_t<F&>>>
Observable<V> ObserveEveryValueChanged(F getter) {
  return Observable<V>([getter](Observer<V> o) -> Disposable {
    F g = getter;
    V first = g();
    auto poll = [g](V& last, const std::function<void(const V&)>& next) mutable {
      V v = g();
      if (!(v == last)) {
        last = v;
        next(v);
      }
      return ReactiveSystem::Step::Continue;
    };
    return detail::WatchValue<V>(std::move(first), std::move(poll), std::move(o));
  });
}

// Bound to a scene object: the selector gets the object (or nothing) and is never called once it is
// gone; the stream completes at the first poll after the object was destroyed.
template <class C, class F, class V = detail::SelectedValue<C, F>>
requires std::is_base_of_v<Object, C> Observable<V> ObserveEveryValueChanged(C* source, F selector) {
  Ref<C> ref(source);
  return Observable<V>([ref, selector](Observer<V> o) -> Disposable {
    C* s = ref.get();
    if (!s) {
      if (o.onCompleted) o.onCompleted();
      return {};
    }
    F f = selector;
    V first = detail::Select<C, F>(f, *s);
    auto poll = [ref, f](V& last, const std::function<void(const V&)>& next) mutable {
      C* s = ref.get();
      if (!s) return ReactiveSystem::Step::Complete;
      V v = detail::Select<C, F>(f, *s);
      if (!(v == last)) {
        last = v;
        next(v);
      }
      return ReactiveSystem::Step::Continue;
    };
    return detail::WatchValue<V>(std::move(first), std::move(poll), std::move(o));
  });
}

// FrameRunner::Start(routine), the process-wide runner of step routines, lives with the routines in
// engine/core/routine.h and comes with this header.

}  // namespace engine
