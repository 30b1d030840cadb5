// Routines: when their steps run, what they can await, who owns them and how they end.
#include <gtest/gtest.h>

#include "core_fixture.h"
#include "engine/core/time.h"
#include "support/allocation_counter.h"

namespace core_test {
namespace {

using engine::FrameRunner;
using engine::GameObject;
using engine::NextFrame;
using engine::Routine;
using engine::RoutineHandle;
using engine::Time;
using engine::WaitRealSeconds;
using engine::WaitSeconds;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Reads the frame count when the step runs, so a line such as "r2@2" shows both which step ran and
// in which frame.
std::string At(const std::string& what) { return what + "@" + std::to_string(Time::frameCount()); }

// Logs when the routine frame holding it is destroyed: shows a stopped routine's locals are released.
struct Guard {
  // Not owned: the log must outlive the routine frame, because the destructor writes to it.
  Log* log;
  std::string name;
  ~Guard() { log->push_back("~" + name); }
};

// Never ends by itself, so its Guard line appears only when something stops it. The name is taken
// by value because the coroutine frame needs its own copy across suspensions; a reference to a
// caller's temporary would dangle after the first co_await.
Routine Ticker(Log* log, std::string name) {
  Guard g{log, name};
  for (;;) {
    log->push_back(At(name));
    co_await NextFrame{};
  }
}

// Logs n numbered steps, one per frame, and the done line when the last wait resumes. With n = 2
// started in frame 1 that gives steps in frames 1 and 2 and "done" in frame 3; with n = 0 it
// finishes without suspending.
Routine Counted(Log* log, std::string name, int n) {
  for (int i = 1; i <= n; ++i) {
    log->push_back(At(name + std::to_string(i)));
    co_await NextFrame{};
  }
  log->push_back(At(name + " done"));
}

class RoutineTest : public EngineTest {
 protected:
  // The frame numbers expected in the tests rest on this: one frame has passed, so a routine
  // started at the top of a test logs its first step as "@1".
  void SetUp() override {
    owner = Make("owner");
    rec = owner->AddComponent<Recorder>(&log, "O");
    Frame();  // frame 1: Start has run
    Take();
  }
  // The log without the owner's own callbacks.
  Log Steps() {
    Log out;
    // The owner's callback lines end in " O", as in "Update O". The size test comes first because
    // size() - 2 would wrap around for a shorter line. Take() also empties the log, so a second
    // call returns only what was logged since.
    for (auto& l : Take())
      if (l.size() < 2 || l.compare(l.size() - 2, 2, " O") != 0) out.push_back(l);
    return out;
  }
  GameObject* owner = nullptr;
  Recorder* rec = nullptr;
};

TEST_F(RoutineTest, ComponentRoutineRunsItsFirstStepAtOnce) {
  RoutineHandle h = rec->StartRoutine(Counted(&log, "r", 3));
  EXPECT_THAT(log, ElementsAre("r1@1"));
  EXPECT_TRUE(h.IsRunning());
  Frame(3);
  // The third wait resumes in frame 4, where the loop ends, so three steps need four frames to
  // finish.
  EXPECT_THAT(Steps(), ElementsAre("r1@1", "r2@2", "r3@3", "r done@4"));
  EXPECT_FALSE(h.IsRunning());
  EXPECT_FALSE(h);
}

TEST_F(RoutineTest, RoutineStepsRunAfterUpdateAndBeforeLateUpdate) {
  rec->StartRoutine(Ticker(&log, "r"));
  // Drops "r@1", which was logged inside StartRoutine, so that only frame 2 is compared.
  Take();
  Frame();
  EXPECT_THAT(Take(), ElementsAre("FixedUpdate O", "Update O", "r@2", "LateUpdate O"));
}

TEST_F(RoutineTest, FrameRunnerRoutineFirstStepsInTheNextFrame) {
  RoutineHandle h = FrameRunner::Start(Counted(&log, "f", 2));
  // Unlike StartRoutine, FrameRunner::Start returns before any step has run, yet its handle
  // already reports a running routine.
  EXPECT_THAT(log, IsEmpty());
  EXPECT_TRUE(h.IsRunning());
  Frame();
  EXPECT_THAT(Take(), ElementsAre("FixedUpdate O", "Update O", "f1@2", "LateUpdate O"));
}

TEST_F(RoutineTest, FrameRunnerRoutineStartedDuringUpdateWaitsForTheNextFrame) {
  bool started = false;
  rec->onUpdate = [&] {
    // The callback runs in every frame, and a second start would add another ticker to the log.
    if (started) return;
    started = true;
    FrameRunner::Start(Ticker(&log, "f"));
  };
  Frame(2);
  // The start falls in Update of frame 2, ahead of that frame's routine phase, which must still
  // pass the new routine over; its first step is in frame 3.
  EXPECT_THAT(Steps(), ElementsAre("f@3"));
}

TEST_F(RoutineTest, NextFrameResumesOncePerFrame) {
  rec->StartRoutine(Ticker(&log, "r"));
  Frame(3);
  EXPECT_THAT(Steps(), ElementsAre("r@1", "r@2", "r@3", "r@4"));
}

struct WaitCase {
  const char* name;
  float seconds, scale;
  bool real;
  // Counted from the frame in which the wait begins to the one in which it ends.
  int expectedFrames;
};
class WaitTimeTest : public RoutineTest, public testing::WithParamInterface<WaitCase> {};

TEST_P(WaitTimeTest, ResumesInTheFirstFrameWhoseClockReachesTheEnd) {
  const WaitCase& c = GetParam();
  Time::SetTimeScale(c.scale);
  Frame(1, 0.1f);
  const int64_t startFrame = Time::frameCount();
  int64_t resumedFrame = -1;
  // The values are passed as parameters, not captured. Parameters are copied into the coroutine
  // frame, while captures stay in the lambda object, a temporary that is gone once this statement
  // ends, long before the wait resumes. The routine lambdas in the tests below follow the same
  // rule.
  rec->StartRoutine([](WaitCase c, int64_t* resumed) -> Routine {
    if (c.real)
      co_await WaitRealSeconds(c.seconds);
    else
      co_await WaitSeconds(c.seconds);
    *resumed = Time::frameCount();
  }(c, &resumedFrame));
  // The cap of 20 frames turns a wait that never ends into a failed comparison, with resumedFrame
  // still -1, instead of a hang.
  for (int i = 0; i < 20 && resumedFrame < 0; ++i) Frame(1, 0.1f);
  // At scale 1 a 0.25 s wait has 0.1, 0.2 and then 0.3 s behind it, so it ends in the third frame.
  // At half speed each frame adds 0.05 s and 0.3 s takes six; at double speed the second frame
  // reaches 0.4 s.
  EXPECT_EQ(resumedFrame - startFrame, c.expectedFrames);
}

// Frames are 0.1 s of real time.
INSTANTIATE_TEST_SUITE_P(
    Cases, WaitTimeTest,
    testing::Values(WaitCase{"Scaled", 0.3f, 1, false, 3}, WaitCase{"PartFrameRoundsUp", 0.25f, 1, false, 3},
                    WaitCase{"HalfSpeed", 0.3f, 0.5f, false, 6}, WaitCase{"DoubleSpeed", 0.3f, 2, false, 2},
                    WaitCase{"RealIgnoresScale", 0.3f, 0.5f, true, 3}, WaitCase{"RealWhilePaused", 0.3f, 0, true, 3},
                    WaitCase{"ZeroWaitsOneFrame", 0, 1, false, 1}, WaitCase{"ZeroRealWaitsOneFrame", 0, 1, true, 1}),
    [](const testing::TestParamInfo<WaitCase>& i) { return std::string(i.param.name); });

TEST_F(RoutineTest, ScaledWaitNeverEndsWhilePaused) {
  Time::SetTimeScale(0);
  bool resumed = false;
  rec->StartRoutine([](bool* r) -> Routine {
    co_await WaitSeconds(0.1f);
    *r = true;
  }(&resumed));
  // Five seconds of real time pass, but at scale 0 the scaled clock gains nothing.
  Frame(50, 0.1f);
  EXPECT_FALSE(resumed);
  Time::SetTimeScale(1);
  Frame(2, 0.1f);
  EXPECT_TRUE(resumed);
}

TEST_F(RoutineTest, WaitUntilResumesInTheFrameItsConditionBecomesTrue) {
  bool flag = false;
  rec->StartRoutine([](Log* log, bool* flag) -> Routine {
    co_await engine::WaitUntil([flag] { return *flag; });
    log->push_back(At("until"));
  }(&log, &flag));
  Frame(3);
  EXPECT_THAT(Steps(), IsEmpty());
  rec->onUpdate = [&] {
    // Frames 2 to 4 have run by now and the next batch covers 5 to 7, so the flag rises in the
    // middle of it.
    if (Time::frameCount() == 6) flag = true;
  };
  Frame(3);
  // Raised in Update of frame 6; routines run after Update, so the same frame sees it.
  EXPECT_THAT(Steps(), ElementsAre("until@6"));
}

TEST_F(RoutineTest, WaitWhileResumesOnceItsConditionTurnsFalse) {
  int remaining = 3;
  rec->StartRoutine([](Log* log, int* remaining) -> Routine {
    // The condition counts its own calls: 3 drops to 2 in frame 2, to 1 in frame 3 and to 0 in
    // frame 4, which ends the wait. A call at the co_await itself, or two in one frame, would end
    // it earlier.
    co_await engine::WaitWhile([remaining] { return --*remaining > 0; });
    log->push_back(At("while"));
  }(&log, &remaining));
  Frame(5);
  EXPECT_THAT(Steps(), ElementsAre("while@4"));
}

TEST_F(RoutineTest, ConditionAlreadyMetStillWaitsForTheNextFrame) {
  rec->StartRoutine([](Log* log) -> Routine {
    co_await engine::WaitUntil([] { return true; });
    log->push_back(At("until"));
    // Reached in frame 2, so it resumes in frame 3 although the condition is false from the start.
    co_await engine::WaitWhile([] { return false; });
    log->push_back(At("while"));
  }(&log));
  EXPECT_THAT(log, IsEmpty());
  Frame(2);
  EXPECT_THAT(Steps(), ElementsAre("until@2", "while@3"));
}

TEST_F(RoutineTest, ConditionThatStopsItsOwnRoutineEndsItCleanly) {
  // Declared before the start so that the routine can be given its address. It is assigned when
  // StartRoutine returns, which is before the condition is first called in a later frame.
  RoutineHandle h;
  h = rec->StartRoutine([](Log* log, RoutineHandle* self) -> Routine {
    Guard g{log, "r"};
    co_await engine::WaitUntil([self] {
      // The condition stops the routine and then returns true, which would normally resume it. The
      // stop has to win: the Guard's line appears and the line after the await does not.
      self->Stop();
      return true;
    });
    log->push_back("resumed after stop");
  }(&log, &h));
  Frame(2);
  EXPECT_THAT(Steps(), ElementsAre("~r"));
  EXPECT_FALSE(h.IsRunning());
}

// --- Nesting -----------------------------------------------------------------------------------------

Routine Parent(Log* log, int childSteps) {
  log->push_back(At("parent before"));
  // The child's steps run as part of this routine, which goes on in the same frame in which the
  // child ends.
  co_await Counted(log, "child", childSteps);
  log->push_back(At("parent after"));
}

TEST_F(RoutineTest, AwaitingARoutineRunsItNestedAndResumesWhenItEnds) {
  RoutineHandle h = rec->StartRoutine(Parent(&log, 2));
  Frame(3);
  // "child done" and "parent after" share frame 3, so returning from a nested routine costs no
  // extra frame.
  EXPECT_THAT(Steps(), ElementsAre("parent before@1", "child1@1", "child2@2", "child done@3", "parent after@3"));
  EXPECT_FALSE(h.IsRunning());
}

TEST_F(RoutineTest, NestedRoutineThatNeverSuspendsContinuesTheParentAtOnce) {
  rec->StartRoutine(Parent(&log, 0));
  EXPECT_THAT(Steps(), ElementsAre("parent before@1", "child done@1", "parent after@1"));
}

TEST_F(RoutineTest, NestingTwoDeepWaitsOnTheInnermost) {
  rec->StartRoutine([](Log* log) -> Routine {
    co_await Parent(log, 1);
    log->push_back(At("grandparent after"));
    co_await NextFrame{};
    log->push_back(At("grandparent end"));
  }(&log));
  Frame(3);
  // When the innermost routine ends in frame 2, both levels above it continue in that same frame;
  // only the grandparent's own NextFrame takes another.
  EXPECT_THAT(Steps(), ElementsAre("parent before@1", "child1@1", "child done@2", "parent after@2",
                                   "grandparent after@2", "grandparent end@3"));
}

// --- Stopping ----------------------------------------------------------------------------------------

TEST_F(RoutineTest, StopFromOutsideEndsItAndReleasesItsFrame) {
  RoutineHandle h = rec->StartRoutine(Ticker(&log, "r"));
  Frame();
  h.Stop();
  EXPECT_FALSE(h.IsRunning());
  // "~r" is there before another frame has run: stopping a suspended routine destroys its
  // coroutine frame at once, not in the next routine phase.
  EXPECT_THAT(Steps(), ElementsAre("r@1", "r@2", "~r"));
  Frame(3);
  EXPECT_THAT(Steps(), IsEmpty());
  h.Stop();  // again: harmless
}

TEST_F(RoutineTest, ComponentStopRoutineAndStopAllRoutines) {
  RoutineHandle a = rec->StartRoutine(Ticker(&log, "a"));
  RoutineHandle b = rec->StartRoutine(Ticker(&log, "b"));
  RoutineHandle c = rec->StartRoutine(Ticker(&log, "c"));
  rec->StopRoutine(a);
  EXPECT_FALSE(a.IsRunning());
  EXPECT_TRUE(b.IsRunning());
  rec->StopAllRoutines();
  EXPECT_FALSE(b.IsRunning());
  EXPECT_FALSE(c.IsRunning());
  Frame();
  EXPECT_THAT(Steps(), ElementsAre("a@1", "b@1", "c@1", "~a", "~b", "~c"));
}

// A coroutine cannot have its frame destroyed while it is executing. Stop therefore makes the
// handle report not running straight away, but the code goes on to its next co_await, and only
// there are its locals released.
TEST_F(RoutineTest, StopFromInsideEndsItAtItsNextSuspension) {
  RoutineHandle h;
  bool runningAfterStop = true;
  h = rec->StartRoutine([](Log* log, RoutineHandle* self, bool* runningAfterStop) -> Routine {
    Guard g{log, "r"};
    log->push_back(At("step"));
    co_await NextFrame{};
    self->Stop();
    *runningAfterStop = self->IsRunning();
    log->push_back(At("after stop"));
    co_await NextFrame{};
    log->push_back(At("never"));
  }(&log, &h, &runningAfterStop));
  Frame(3);
  EXPECT_FALSE(runningAfterStop);
  EXPECT_THAT(Steps(), ElementsAre("step@1", "after stop@2", "~r"));
}

TEST_F(RoutineTest, StoppingAParentReleasesTheNestedRoutineToo) {
  RoutineHandle h = rec->StartRoutine([](Log* log) -> Routine {
    Guard g{log, "outer"};
    co_await Ticker(log, "inner");
  }(&log));
  Frame();
  h.Stop();
  // The nested frame is released before the outer one, so the outer routine's locals are still
  // alive while the inner one is torn down.
  EXPECT_THAT(Steps(), ElementsAre("inner@1", "inner@2", "~inner", "~outer"));
}

TEST_F(RoutineTest, DeactivatingTheOwnerStopsItsRoutinesForGood) {
  RoutineHandle h = rec->StartRoutine(Ticker(&log, "r"));
  Frame();
  owner->SetActive(false);
  EXPECT_FALSE(h.IsRunning());
  owner->SetActive(true);
  Frame(2);
  // Deactivation ends the routine and does not pause it: frames 3 and 4 run with the owner active
  // again and add no step.
  EXPECT_THAT(Steps(), ElementsAre("r@1", "r@2", "~r"));
}

TEST_F(RoutineTest, DeactivatingAParentStopsRoutinesOfChildren) {
  GameObject* child = Make("child", &owner->transform());
  auto* c = child->AddComponent<Quiet>(&log, "C");
  RoutineHandle h = c->StartRoutine(Ticker(&log, "r"));
  // Only the parent's flag is changed; the child's routine has to stop because the child is no
  // longer active in the hierarchy.
  owner->SetActive(false);
  EXPECT_FALSE(h.IsRunning());
}

TEST_F(RoutineTest, DisablingTheComponentAloneKeepsItsRoutinesRunning) {
  RoutineHandle h = rec->StartRoutine(Ticker(&log, "r"));
  rec->SetEnabled(false);
  Frame(2);
  EXPECT_TRUE(h.IsRunning());
  EXPECT_THAT(Steps(), ElementsAre("r@1", "r@2", "r@3"));
}

TEST_F(RoutineTest, DestroyingTheOwnerStopsItsRoutinesAtTheEndOfTheFrame) {
  RoutineHandle h = rec->StartRoutine(Ticker(&log, "r"));
  rec->onUpdate = [&] { engine.Destroy(owner); };
  Frame();
  EXPECT_FALSE(h.IsRunning());
  // The destroyed object still lives through its last frame, routine step included.
  EXPECT_THAT(Steps(), ElementsAre("r@1", "r@2", "~r"));
  Frame();
  EXPECT_THAT(Steps(), IsEmpty());
}

TEST_F(RoutineTest, DestroyingTheOwningComponentStopsItsRoutines) {
  auto* other = owner->AddComponent<Quiet>(&log, "Q");
  RoutineHandle mine = other->StartRoutine(Ticker(&log, "q"));
  RoutineHandle kept = rec->StartRoutine(Ticker(&log, "o"));
  // The component is removed by the end of the frame, so one frame runs before the check. The
  // routine of the other component on the same object must stay untouched.
  engine.Destroy(other);
  Frame();
  EXPECT_FALSE(mine.IsRunning());
  EXPECT_TRUE(kept.IsRunning());
}

TEST_F(RoutineTest, InactiveOwnerRefusesToStartARoutine) {
  owner->SetActive(false);
  RoutineHandle h = rec->StartRoutine(Ticker(&log, "r"));
  EXPECT_FALSE(h.IsRunning());
  Frame();
  // Not even "~r" appears: the body never began, so its Guard was never constructed.
  EXPECT_THAT(Steps(), IsEmpty());
  // A refused routine must not keep an entry among the live ones either.
  EXPECT_EQ(engine.routines().LiveCount(), 0u);
}

// Starting a routine differs from awaiting it: the parent does not wait for the child, and the
// child keeps running after the parent ends in frame 3, because it belongs to the component.
TEST_F(RoutineTest, RoutineStartedByARoutineRunsItsFirstStepInsideAndLivesOnItsOwn) {
  RoutineHandle child;
  RoutineHandle parent = rec->StartRoutine([](Log* log, Recorder* rec, RoutineHandle* child) -> Routine {
    co_await NextFrame{};
    log->push_back(At("parent starts"));
    *child = rec->StartRoutine(Ticker(log, "child"));
    log->push_back(At("parent started"));
    co_await NextFrame{};
    log->push_back(At("parent end"));
  }(&log, rec, &child));
  Frame(3);
  EXPECT_FALSE(parent.IsRunning());
  EXPECT_TRUE(child.IsRunning());
  // The child stepped once in the frame it started, not again in that frame's routine phase.
  EXPECT_THAT(Steps(), ElementsAre("parent starts@2", "child@2", "parent started@2", "parent end@3", "child@3",
                                   "child@4"));
}

TEST_F(RoutineTest, ChildStoppingTheRoutineThatStartedItEndsThatOneAtItsNextSuspension) {
  RoutineHandle victim;
  victim = rec->StartRoutine([](Log* log, Recorder* rec, RoutineHandle* self) -> Routine {
    Guard g{log, "victim"};
    co_await NextFrame{};
    // This routine's first step runs inside StartRoutine, while the victim is still executing
    // further up the call stack. Its frame cannot be released there, so the victim carries on to
    // its next co_await.
    rec->StartRoutine([](RoutineHandle* v) -> Routine {
      v->Stop();
      co_return;
    }(self));
    log->push_back(At("victim continues"));
    co_await NextFrame{};
    log->push_back(At("never"));
  }(&log, rec, &victim));
  Frame(2);
  EXPECT_FALSE(victim.IsRunning());
  EXPECT_THAT(Steps(), ElementsAre("victim continues@2", "~victim"));
}

TEST_F(RoutineTest, RoutineStoppingOneLaterInThePhaseKeepsItFromStepping) {
  RoutineHandle later;
  rec->StartRoutine([](Log* log, RoutineHandle* later) -> Routine {
    co_await NextFrame{};
    later->Stop();
    log->push_back(At("stopper"));
  }(&log, &later));
  // Started second, so it comes after the stopper in the routine phase. The handle is filled in
  // before frame 2, when the stopper first reads it.
  later = rec->StartRoutine(Ticker(&log, "later"));
  Frame();
  // "~later" precedes "stopper@2" because Stop releases the suspended routine before it returns,
  // and no "later@2" follows although its turn in that phase was still to come.
  EXPECT_THAT(Steps(), ElementsAre("later@1", "~later", "stopper@2"));
}

TEST_F(RoutineTest, HandleOfAFinishedRoutineStaysNotRunningWhenItsSlotIsReused) {
  // With n = 0 the routine ends inside StartRoutine, so the returned handle is already stale and
  // its slot is free.
  RoutineHandle done = rec->StartRoutine(Counted(&log, "a", 0));
  EXPECT_FALSE(done.IsRunning());
  EXPECT_FALSE(RoutineHandle{}.IsRunning());
  // Start routines until one takes the finished routine's slot.
  RoutineHandle reuser;
  std::vector<RoutineHandle> others;
  // Which free slot is taken next is not assumed: up to 64 tickers are started until one lands on
  // the finished routine's index.
  for (int i = 0; i < 64 && !reuser.IsRunning(); ++i) {
    RoutineHandle h = rec->StartRoutine(Ticker(&log, "b"));
    if (h.index() == done.index())
      reuser = h;
    else
      others.push_back(h);
  }
  ASSERT_TRUE(reuser.IsRunning()) << "finished routine's slot never reused";
  // Both handles now have the same index, so the index alone cannot decide whether a handle's
  // routine is running.
  EXPECT_FALSE(done.IsRunning());
  done.Stop();  // a stale handle stops nothing
  EXPECT_TRUE(reuser.IsRunning());
}

TEST_F(RoutineTest, FrameRunnerRoutinesSurviveSceneLoadsButComponentRoutinesDoNot) {
  engine.RegisterScene(0, "empty", [](engine::Engine&) {});
  RoutineHandle runner = FrameRunner::Start(Ticker(&log, "runner"));
  RoutineHandle owned = rec->StartRoutine(Ticker(&log, "owned"));
  engine.LoadSceneAsync(0);
  // The load completes in a later frame, so the owner and its routine are still there until frames
  // have run.
  Frame(2);
  EXPECT_TRUE(runner.IsRunning());
  EXPECT_FALSE(owned.IsRunning());
  FrameRunner::Stop(runner);
  EXPECT_FALSE(runner.IsRunning());
}

TEST_F(RoutineTest, StartingAndFinishingRoutinesInASteadyStateAllocatesNothing) {
  if (!test_support::AllocationCountingAvailable()) GTEST_SKIP() << "no allocation counting in this build";
  owner->SetActive(false);  // its Recorder would allocate log lines
  auto* quiet = Make("quiet")->AddComponent<engine::Component>();
  auto burst = [&] {
    // i % 3 mixes routines that end at once with ones that wait one or two frames, and the three
    // frames after the loop let all of them finish.
    for (int i = 0; i < 200; ++i) quiet->StartRoutine([](int n) -> Routine {
        for (int k = 0; k < n; ++k) co_await NextFrame{};
      }(i % 3));
    Frame(3);
  };
  burst();  // fills the frame pool and the slot table
  long allocations;
  {
    // Counting is limited to this block, which keeps the checks below out of it. The second burst
    // repeats the first exactly, so the memory left by the first has to be enough.
    test_support::CountAllocations counter;
    burst();
    allocations = counter.count();
  }
  EXPECT_EQ(allocations, 0);
  EXPECT_EQ(engine.routines().LiveCount(), 0u);
}

}  // namespace
}  // namespace core_test
