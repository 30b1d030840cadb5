/*
 * Drives coroutines from a table of slots, one per started routine, and recycles their frames
 * through size-class free lists. Starting a routine moves its frame into a slot; Step walks the
 * slots and resumes those whose wait is over. During a resume, running_ names the slot, and the
 * awaitables reach it through g_scheduler to record what it waits for. Nested routines share the
 * slot of the outermost one, with active pointing at the innermost. A slot marked resuming is not
 * freed until control returns, so Stop only leaves a request there.
 */
#include "engine/core/routine.h"

#include <cstdlib>
#include <new>

#include "engine/core/object.h"

namespace engine {

// --- Frame pool ----------------------------------------------------------------------------------------
// Coroutine frames of one size class are recycled through a free list; the lists never shrink.
namespace {
constexpr std::size_t kGranule = 64;
constexpr std::size_t kClasses = 32;  // up to 2 KiB pooled; larger frames use the heap directly
struct FreeNode {
  FreeNode* next;
};
FreeNode* g_free[kClasses] = {};
// Rounds up to whole 64-byte granules: 100 bytes gives class 2, a 128-byte block. Sizes above 1984
// bytes give class 32 or more and bypass the lists.
std::size_t ClassOf(std::size_t size) { return (size + kGranule - 1) / kGranule; }
RoutineScheduler* g_scheduler = nullptr;
}  // namespace

void* Routine::promise_type::operator new(std::size_t size) {
  std::size_t c = ClassOf(size);
  if (c < kClasses) {
    if (FreeNode* n = g_free[c]) {
      g_free[c] = n->next;
      return n;
    }
    // The block gets the full class size, not the requested one, since it may later serve any
    // frame of the same class.
    return ::operator new(c * kGranule);
  }
  return ::operator new(size);
}

void Routine::promise_type::operator delete(void* p, std::size_t size) noexcept {
  std::size_t c = ClassOf(size);
  if (c < kClasses) {
    auto* n = static_cast<FreeNode*>(p);
    n->next = g_free[c];
    g_free[c] = n;
    return;
  }
  ::operator delete(p);
}

// --- Routine ---------------------------------------------------------------------------------------------

Routine& Routine::operator=(Routine&& o) noexcept {
  if (this != &o) {
    if (h_) h_.destroy();
    h_ = o.h_;
    o.h_ = {};
  }
  return *this;
}

Routine::~Routine() {
  if (h_) h_.destroy();
}

std::coroutine_handle<> Routine::FinalAwaiter::await_suspend(Handle h) noexcept {
  if (auto c = h.promise().continuation) {
    // The slot must point back at the awaiter before it runs, or a later Step would resume the
    // finished inner frame.
    if (g_scheduler) g_scheduler->SetActive(c);
    return c;
  }
  // An outermost routine has no awaiter; the no-op handle returns control to Resume, which finds
  // top done and frees the slot.
  return std::noop_coroutine();
}

std::coroutine_handle<> Routine::await_suspend(std::coroutine_handle<> awaiting) noexcept {
  h_.promise().continuation = awaiting;
  // With the inner routine as active, later Steps resume it directly and the outer one stays
  // suspended until it ends. Returning h_ runs its first step, as its frame was created suspended.
  if (g_scheduler) g_scheduler->SetActive(h_);
  return h_;
}

bool RoutineHandle::IsRunning() const { return g_scheduler && g_scheduler->IsRunning(*this); }

void RoutineHandle::Stop() {
  if (g_scheduler) g_scheduler->Stop(*this);
}

void NextFrame::await_suspend(std::coroutine_handle<>) const noexcept {
  if (g_scheduler) g_scheduler->WaitFrame();
}
void WaitSeconds::await_suspend(std::coroutine_handle<>) const noexcept {
  if (g_scheduler) g_scheduler->WaitTime(seconds, true);
}
void WaitRealSeconds::await_suspend(std::coroutine_handle<>) const noexcept {
  if (g_scheduler) g_scheduler->WaitTime(seconds, false);
}
void detail::AwaitPredicate(bool (*fn)(void*), void* ctx, bool resumeWhen) {
  if (g_scheduler) g_scheduler->WaitPredicate(fn, ctx, resumeWhen);
}

RoutineHandle FrameRunner::Start(Routine routine) {
  return g_scheduler ? g_scheduler->StartNextFrame(std::move(routine)) : RoutineHandle{};
}

void FrameRunner::Stop(RoutineHandle& handle) {
  handle.Stop();
  handle = {};
}

// --- Scheduler -------------------------------------------------------------------------------------------

RoutineScheduler::RoutineScheduler() {
  slots_.resize(1);
  slots_.reserve(256);
  g_scheduler = this;
}

RoutineScheduler::~RoutineScheduler() {
  StopAll();
  // A scheduler created later has replaced the global pointer and must keep it when this older one
  // goes away.
  if (g_scheduler == this) g_scheduler = nullptr;
}

RoutineScheduler* RoutineScheduler::Current() { return g_scheduler; }

uint32_t RoutineScheduler::Allocate(Routine routine, Component* owner) {
  uint32_t i;
  if (!free_.empty()) {
    i = free_.back();
    free_.pop_back();
  } else {
    i = static_cast<uint32_t>(slots_.size());
    slots_.emplace_back();
  }
  Slot& s = slots_[i];
  s.top = routine.release();
  s.active = s.top;
  s.owner = owner;
  s.alive = true;
  s.stopRequested = false;
  s.wait = Wait::Frame;
  s.notBeforeFrame = frame_ + 1;
  s.pred = nullptr;
  ++live_;
  if (owner) ++owner->routineCount_;
  return i;
}

RoutineHandle RoutineScheduler::StartNow(Routine routine, Component* owner) {
  if (!routine.valid() || routine.done()) return {};
  uint32_t i = Allocate(std::move(routine), owner);
  // The handle is built before the first step: a routine that ends within it bumps the slot's
  // generation, so the returned handle reads as not running.
  RoutineHandle h(i, slots_[i].generation);
  Resume(i);
  return h;
}

RoutineHandle RoutineScheduler::StartNextFrame(Routine routine) {
  if (!routine.valid() || routine.done()) return {};
  uint32_t i = Allocate(std::move(routine), nullptr);
  return RoutineHandle(i, slots_[i].generation);
}

void RoutineScheduler::Resume(uint32_t i) {
  // Resumes nest when a routine calls StartNow; restoring the previous index sends the outer
  // routine's next wait to its own slot.
  uint32_t prev = running_;
  running_ = i;
  slots_[i].resuming = true;
  std::coroutine_handle<> h = slots_[i].active;
  h.resume();  // may start other routines: slots_ can grow, so re-index below
  running_ = prev;
  Slot& s = slots_[i];
  s.resuming = false;
  if (s.top.done() || s.stopRequested) Free(i);
}

void RoutineScheduler::Free(uint32_t i) {
  Slot& s = slots_[i];
  if (!s.alive) return;
  // The frame and owner are copied out and the slot is retired before the destroy below, since
  // destructors may reuse this slot or grow slots_, leaving s dangling.
  Routine::Handle top = s.top;
  Component* owner = s.owner;
  s.alive = false;
  s.top = {};
  s.active = {};
  s.owner = nullptr;
  s.pred = nullptr;
  // Handles already given out keep the old generation and stop matching, even once the slot is
  // reused.
  ++s.generation;
  free_.push_back(i);
  --live_;
  if (owner) --owner->routineCount_;
  // Destroying the frame runs destructors of its locals, which may stop or start other routines.
  if (top) top.destroy();
}

void RoutineScheduler::Stop(RoutineHandle h) {
  if (!IsRunning(h)) return;
  if (slots_[h.index_].resuming) {
    // A routine being resumed (itself, or one that started the caller) ends at its next suspension,
    // never while its frame is executing.
    slots_[h.index_].stopRequested = true;
    return;
  }
  Free(h.index_);
}

void RoutineScheduler::StopAllOwnedBy(Component* owner) {
  if (!owner || owner->routineCount_ == 0) return;
  for (uint32_t i = 1; i < slots_.size() && owner->routineCount_ > 0; ++i) {
    if (slots_[i].alive && slots_[i].owner == owner) {
      if (slots_[i].resuming)
        slots_[i].stopRequested = true;
      else
        Free(i);
    }
  }
}

void RoutineScheduler::StopAll() {
  for (uint32_t i = 1; i < slots_.size(); ++i)
    if (slots_[i].alive) {
      if (slots_[i].resuming)
        slots_[i].stopRequested = true;
      else
        Free(i);
    }
}

bool RoutineScheduler::IsRunning(RoutineHandle h) const {
  // A requested stop reads as not running at once, though the frame lives on until control leaves
  // it.
  return h.index_ && h.index_ < slots_.size() && slots_[h.index_].alive &&
         slots_[h.index_].generation == h.generation_ && !slots_[h.index_].stopRequested;
}

void RoutineScheduler::SetActive(std::coroutine_handle<> h) {
  if (running_) slots_[running_].active = h;
}

void RoutineScheduler::WaitFrame() {
  if (!running_) return;
  Slot& s = slots_[running_];
  s.wait = Wait::Frame;
  s.notBeforeFrame = frame_ + 1;
}

void RoutineScheduler::WaitTime(double seconds, bool scaled) {
  if (!running_) return;
  Slot& s = slots_[running_];
  s.wait = scaled ? Wait::Time : Wait::RealTime;
  s.notBeforeFrame = frame_ + 1;
  // Measured from the frame's clock: at time 2.0 a wait of 0.5 ends at 2.5. The frame bound above
  // makes even a zero wait last until the next frame.
  s.until = (scaled ? time_ : unscaledTime_) + seconds;
}

void RoutineScheduler::WaitPredicate(bool (*fn)(void*), void* ctx, bool resumeWhen) {
  if (!running_) return;
  Slot& s = slots_[running_];
  s.wait = Wait::Predicate;
  s.notBeforeFrame = frame_ + 1;
  s.pred = fn;
  s.predCtx = ctx;
  s.resumeWhen = resumeWhen;
}

void RoutineScheduler::SetClock(int64_t frame, double time, double unscaledTime) {
  frame_ = frame;
  time_ = time;
  unscaledTime_ = unscaledTime;
}

bool RoutineScheduler::TestPredicate(uint32_t i) {
  // The predicate lives in the routine's frame and may start or stop routines, this one included:
  // treat it like a resume so a stop waits until it has returned, and re-index afterwards.
  const bool want = slots_[i].resumeWhen;
  slots_[i].resuming = true;
  const bool value = slots_[i].pred(slots_[i].predCtx);
  Slot& s = slots_[i];
  s.resuming = false;
  if (s.stopRequested) {
    Free(i);
    return false;
  }
  // WaitUntil passes true and WaitWhile false, so one comparison serves both: a WaitWhile
  // predicate returning false matches and resumes.
  return value == want;
}

void RoutineScheduler::Step(int64_t frame, double time, double unscaledTime) {
  SetClock(frame, time, unscaledTime);
  // Absorbs rounding in the clock: a wait until 2.5 is met at 2.4999995 instead of costing one
  // more frame.
  constexpr double kEps = 1e-6;
  // Routines started during this phase wait for the next frame (notBeforeFrame), so a snapshot of the
  // count is enough to keep the walk safe.
  const size_t count = slots_.size();
  for (uint32_t i = 1; i < count; ++i) {
    Slot& s = slots_[i];
    if (!s.alive || s.stopRequested || frame < s.notBeforeFrame) continue;
    bool ready = false;
    switch (s.wait) {
      case Wait::Frame: ready = true; break;
      case Wait::Time: ready = time + kEps >= s.until; break;
      case Wait::RealTime: ready = unscaledTime + kEps >= s.until; break;
      case Wait::Predicate: ready = TestPredicate(i); break;
    }
    if (ready) Resume(i);
  }
}

}  // namespace engine
