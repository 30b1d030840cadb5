#pragma once
// Step routines on C++20 coroutines. A routine is resumed once per frame, in the routine phase, when
// what it awaits is satisfied. Frames come from a pool, so starting and finishing routines in a steady
// state does not touch the heap.
#include <coroutine>
#include <cstdint>
#include <exception>
#include <vector>

namespace engine {

class Component;
class RoutineScheduler;

class Routine {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  struct FinalAwaiter {
    bool await_ready() noexcept { return false; }
    std::coroutine_handle<> await_suspend(Handle h) noexcept;
    void await_resume() noexcept {}
  };

  struct promise_type {
    std::coroutine_handle<> continuation;  // the routine awaiting this one, if nested
    Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept { std::terminate(); }
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size) noexcept;
  };

  Routine() = default;
  Routine(Routine&& o) noexcept : h_(o.h_) { o.h_ = {}; }
  Routine& operator=(Routine&& o) noexcept;
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine();

  bool valid() const { return static_cast<bool>(h_); }
  bool done() const { return !h_ || h_.done(); }

  // Awaiting a routine runs it inside the awaiting one, at once, and resumes the awaiter when it ends.
  bool await_ready() const noexcept { return done(); }
  std::coroutine_handle<> await_suspend(std::coroutine_handle<> awaiting) noexcept;
  void await_resume() const noexcept {}

  Handle release() {
    Handle h = h_;
    h_ = {};
    return h;
  }

 private:
  explicit Routine(Handle h) : h_(h) {}
  Handle h_;
};

// Handle to a started routine; reads as not running once it ended or was stopped.
class RoutineHandle {
 public:
  RoutineHandle() = default;
  bool IsRunning() const;
  explicit operator bool() const { return IsRunning(); }
  void Stop();
  uint32_t index() const { return index_; }

 private:
  friend class RoutineScheduler;
  RoutineHandle(uint32_t i, uint32_t g) : index_(i), generation_(g) {}
  uint32_t index_ = 0;
  uint32_t generation_ = 0;
};

// --- Awaitables --------------------------------------------------------------------------------------

struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<>) const noexcept;
  void await_resume() const noexcept {}
};

// Scaled game seconds; resumes in the first frame whose time reaches the end, never in this frame.
struct WaitSeconds {
  float seconds;
  explicit WaitSeconds(float s) : seconds(s) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<>) const noexcept;
  void await_resume() const noexcept {}
};

// Unscaled seconds (time scale ignored).
struct WaitRealSeconds {
  float seconds;
  explicit WaitRealSeconds(float s) : seconds(s) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<>) const noexcept;
  void await_resume() const noexcept {}
};

namespace detail {
void AwaitPredicate(bool (*fn)(void*), void* ctx, bool resumeWhen);
}

// Checked once per frame from the next frame on; the predicate lives in the routine's frame.
template <class F>
struct WaitUntil {
  F pred;
  explicit WaitUntil(F f) : pred(std::move(f)) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<>) noexcept {
    detail::AwaitPredicate([](void* c) -> bool { return static_cast<F*>(c)->operator()(); }, &pred, true);
  }
  void await_resume() const noexcept {}
};
template <class F>
struct WaitWhile {
  F pred;
  explicit WaitWhile(F f) : pred(std::move(f)) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<>) noexcept {
    detail::AwaitPredicate([](void* c) -> bool { return static_cast<F*>(c)->operator()(); }, &pred, false);
  }
  void await_resume() const noexcept {}
};

// --- Scheduler ---------------------------------------------------------------------------------------

class RoutineScheduler {
 public:
  RoutineScheduler();
  ~RoutineScheduler();

  // Runs the first step now; owned by `owner` (may be null: then only Stop ends it).
  RoutineHandle StartNow(Routine routine, Component* owner);
  // The process-wide frame runner: first step in the next frame's routine phase; survives scene loads.
  RoutineHandle StartNextFrame(Routine routine);
  void Stop(RoutineHandle h);
  void StopAllOwnedBy(Component* owner);
  void StopAll();
  bool IsRunning(RoutineHandle h) const;

  // One routine phase: every routine whose wait is over is resumed once.
  void Step(int64_t frame, double time, double unscaledTime);
  // Keeps waits started outside the routine phase measured from the current frame.
  void SetClock(int64_t frame, double time, double unscaledTime);
  size_t LiveCount() const { return live_; }

  static RoutineScheduler* Current();

  // Called by the awaitables while a routine is being resumed.
  void WaitFrame();
  void WaitTime(double seconds, bool scaled);
  void WaitPredicate(bool (*fn)(void*), void* ctx, bool resumeWhen);
  void SetActive(std::coroutine_handle<> h);

 private:
  enum class Wait : uint8_t { Frame, Time, RealTime, Predicate };
  struct Slot {
    Routine::Handle top;            // owned frame
    std::coroutine_handle<> active;  // innermost routine to resume
    Component* owner = nullptr;
    uint32_t generation = 1;
    bool alive = false;
    bool stopRequested = false;
    bool resuming = false;  // its frame is executing somewhere up the call stack
    Wait wait = Wait::Frame;
    bool resumeWhen = true;
    int64_t notBeforeFrame = 0;
    double until = 0;
    bool (*pred)(void*) = nullptr;
    void* predCtx = nullptr;
  };
  uint32_t Allocate(Routine routine, Component* owner);
  void Resume(uint32_t index);
  bool TestPredicate(uint32_t index);
  void Free(uint32_t index);

  std::vector<Slot> slots_;  // slot 0 unused so a default handle is never live
  std::vector<uint32_t> free_;
  size_t live_ = 0;
  uint32_t running_ = 0;  // slot being resumed, 0 when none
  int64_t frame_ = 0;
  double time_ = 0, unscaledTime_ = 0;
};

// The process-wide frame runner: routines owned by no component. A routine started here first steps in
// the next frame's routine phase and survives scene loads; only Stop (or the Engine ending) ends it.
class FrameRunner {
 public:
  static RoutineHandle Start(Routine routine);
  static void Stop(RoutineHandle& handle);
};

}  // namespace engine
