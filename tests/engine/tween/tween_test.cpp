/*
 * Drives tweens and timelines through a real Engine in fixed steps of 1/60 s and checks the
 * target's scale, the state of the handles and the frame in which callbacks run. A typical test
 * makes an object, starts a Tween or Sequence on it, ticks a known number of frames and compares.
 * Durations are chosen so that the expected frame can be worked out by hand. Handles are kept
 * beyond the end of their tweens, because asking a finished, killed or orphaned one is part of
 * what is checked.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/tween/tween.h"
#include "support/allocation_counter.h"

namespace tween_test {
namespace {

using namespace engine;

// Runs a test-supplied body in its Update, to start tweens from inside a frame.
class UpdateHook : public Component {
 public:
  std::function<void()> onUpdate;
  void Update() override {
    if (onUpdate) onUpdate();
  }
};

// Every test gets its own Engine, and tweens still running at the end of a test go with it, so no
// test has to clean up after itself.
class TweenTest : public ::testing::Test {
 protected:
  // At time scale 1 a tween ends in frame duration * 60: 0.25 s takes 15 frames and 0.1 s takes 6.
  // The frame counts in the tests are written for this step and must change with it.
  static constexpr float kDt = 1.f / 60.f;

  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Tick(kDt);
  }
  // The reference points into an object held by the engine, so it must not be used once that
  // object has been destroyed.
  Transform& Make(const std::string& name, Transform* parent = nullptr) {
    return engine.CreateGameObject(name, parent)->transform();
  }
  static Vector3 Uniform(float s) { return {s, s, s}; }

  Engine engine;
};

// --- Single tweens -------------------------------------------------------------------------------------

struct EndCase {
  Ease ease;
  float duration;
  // Duration times 60, so 1.1 s gives 66.
  int frames;  // 1/60 s frames until the end
};

class ScaleTweenEnd : public TweenTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(ScaleTweenEnd, ReachesItsEndExactlyOnTheLastFrameAndCompletesOnce) {
  const EndCase& c = GetParam();
  Transform& t = Make("Body");
  // Three different start values, with three different ends below, make a mix-up between the axes
  // show.
  t.SetLocalScale({0.5f, 1, 2});
  int completions = 0;
  int completedAtFrame = -1;
  Tween tw = Tween::Scale(t, {2, 3, 4}, c.duration, c.ease).OnComplete([&] {
    ++completions;
    completedAtFrame = static_cast<int>(engine.time().frameCount);
  });
  EXPECT_EQ(t.localScale(), Vector3(0.5f, 1, 2)) << "nothing moves before the first frame";

  // Stopping one frame short proves that the end is not reached early. Even OutExpo, which is
  // nearly flat there, is still about 0.001 of the way short at 59/60.
  Frames(c.frames - 1);
  EXPECT_EQ(completions, 0);
  EXPECT_TRUE(tw.IsActive());
  EXPECT_NE(t.localScale(), Vector3(2, 3, 4));

  Frames(1);
  EXPECT_EQ(t.localScale(), Vector3(2, 3, 4));
  EXPECT_EQ(completions, 1);
  // frameCount, read inside the callback, equals the number of ticks so far, so the callback runs
  // during the last frame and not in a later one.
  EXPECT_EQ(completedAtFrame, c.frames);
  EXPECT_FALSE(tw.IsActive());

  // A finished tween writes nothing more.
  t.SetLocalScale(Uniform(7));
  // The scale set above would be overwritten within these frames if the finished tween were still
  // being advanced.
  Frames(10);
  EXPECT_EQ(t.localScale(), Uniform(7));
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(Tween::ActiveCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Curves, ScaleTweenEnd,
                         ::testing::Values(EndCase{Ease::Linear, 0.25f, 15}, EndCase{Ease::OutQuad, 0.1f, 6},
                                           EndCase{Ease::OutBounce, 0.25f, 15}, EndCase{Ease::OutElastic, 1.1f, 66},
                                           EndCase{Ease::InOutBack, 0.3f, 18}, EndCase{Ease::InSine, 0.5f, 30},
                                           EndCase{Ease::OutExpo, 1.f, 60}),
                         [](const auto& info) {
                           return std::string(ToString(info.param.ease)) + "_" + std::to_string(info.param.frames);
                         });

TEST_F(TweenTest, FollowsItsCurveFromTheValueAtItsStart) {
  Transform& t = Make("Body");
  Tween::Scale(t, Uniform(3), 0.5f);  // default easing, 30 frames
  // The start value is read when the tween starts, not when it is made.
  t.SetLocalScale(Uniform(1));
  // Half of the 30 frames: OutQuad gives 0.75 of the span from 1 to 3, so x is 2.5.
  Frames(15);
  EXPECT_NEAR(t.localScale().x, 1 + 2 * 0.75f, 1e-4f) << "the default easing is OutQuad: 3/4 of the way at half time";
  EXPECT_NEAR(t.localScale().z, t.localScale().x, 1e-6f);
}

TEST_F(TweenTest, OvershootingCurvesLeaveTheRangeOnTheWay) {
  Transform& t = Make("Body");
  t.SetLocalScale(Uniform(0));
  Tween::Scale(t, Uniform(1), 1.f, Ease::OutBack);
  float peak = 0;
  // The peak is gathered over the frames before the last, which has to land on the end value.
  // Frame 30 alone is enough to pass 1.05, as OutBack is about 1.088 at half time.
  for (int i = 0; i < 59; ++i) {
    Frames(1);
    peak = std::max(peak, t.localScale().x);
  }
  EXPECT_GT(peak, 1.05f);
  Frames(1);
  EXPECT_EQ(t.localScale(), Uniform(1));
}

struct TimeScaleCase {
  float timeScale;
  // Each frame adds timeScale / 60 seconds, and a partly used frame counts as a whole one: at
  // scale 2 the 0.25 s last 7.5 frames, so the tween ends in frame 8.
  int framesToEnd;  // for a 0.25 s tween
};

class TweenTimeScale : public TweenTest, public ::testing::WithParamInterface<TimeScaleCase> {};

TEST_P(TweenTimeScale, RunsOnScaledTime) {
  engine.time().timeScale = GetParam().timeScale;
  Transform& t = Make("Body");
  bool done = false;
  Tween::Scale(t, Uniform(2), 0.25f, Ease::Linear).OnComplete([&] { done = true; });
  Frames(GetParam().framesToEnd - 1);
  EXPECT_FALSE(done);
  Frames(1);
  EXPECT_TRUE(done);
}

INSTANTIATE_TEST_SUITE_P(Scales, TweenTimeScale,
                         ::testing::Values(TimeScaleCase{1, 15}, TimeScaleCase{0.5f, 30}, TimeScaleCase{2, 8}));

TEST_F(TweenTest, FrozenTimeHoldsATween) {
  engine.time().timeScale = 0;
  Transform& t = Make("Body");
  Tween tw = Tween::Scale(t, Uniform(2), 0.25f, Ease::Linear);
  // At time scale 0 no tick adds any time, so the tween neither moves nor ends, and its handle
  // stays active however many frames pass.
  Frames(100);
  EXPECT_EQ(t.localScale(), Uniform(1));
  EXPECT_TRUE(tw.IsActive());
}

TEST_F(TweenTest, ATweenStartedInsideAFrameFirstMovesInTheNext) {
  Transform& t = Make("Body");
  auto* hook = t.gameObject()->AddComponent<UpdateHook>();
  hook->onUpdate = [&] {
    Tween::Scale(t, Uniform(2), 0.1f, Ease::Linear);
    hook->onUpdate = nullptr;
  };
  Frames(1);
  EXPECT_EQ(t.localScale(), Uniform(1));
  // The tween was made during frame 1 and takes its first step in frame 2. Three of its six steps
  // bring it from 1 to 1.5; a step in the frame of its making would give about 1.67.
  Frames(3);
  EXPECT_NEAR(t.localScale().x, 1.5f, 1e-4f);
}

TEST_F(TweenTest, ZeroDurationEndsOnTheFirstFrame) {
  Transform& t = Make("Body");
  int done = 0;
  Tween::Scale(t, Uniform(0), 0, Ease::InCubic).OnComplete([&] { ++done; });
  // A zero duration does not end the tween inside Scale: it waits for the next frame, so a
  // callback attached to the returned handle is in place by then.
  Frames(1);
  EXPECT_EQ(t.localScale(), Uniform(0));
  EXPECT_EQ(done, 1);
}

// --- Kill ----------------------------------------------------------------------------------------------

TEST_F(TweenTest, KillStopsWhereTheTweenIsWithoutItsCallback) {
  Transform& t = Make("Body");
  int done = 0;
  Tween tw = Tween::Scale(t, Uniform(2), 0.5f, Ease::Linear).OnComplete([&] { ++done; });
  Frames(15);
  const Vector3 mid = t.localScale();
  tw.Kill();
  EXPECT_FALSE(tw.IsActive());
  // These frames run past the tween's planned end in frame 30, so a kill that only paused it, or
  // kept its callback, would show up below.
  Frames(30);
  EXPECT_EQ(t.localScale(), mid);
  EXPECT_EQ(done, 0);
  tw.Kill();  // a second kill, and one on a default handle, are harmless
  Tween().Kill(true);
  EXPECT_EQ(done, 0);
}

TEST_F(TweenTest, KillWithCompleteJumpsToTheEndAndCallsBackOnce) {
  Transform& t = Make("Body");
  int done = 0;
  Tween tw = Tween::Scale(t, Uniform(2), 0.5f).OnComplete([&] { ++done; });
  Frames(3);
  // Both effects happen inside this call, with no tick in between: the target gets the end value
  // and the callback runs.
  tw.Kill(true);
  EXPECT_EQ(t.localScale(), Uniform(2));
  EXPECT_EQ(done, 1);
  tw.Kill(true);
  // Together with the three frames above this passes the planned end in frame 30, so a completion
  // still pending would raise the count to 2.
  Frames(40);
  EXPECT_EQ(done, 1);
}

TEST_F(TweenTest, CallbacksMayKillAndStartTweens) {
  // The finishing tween's slot and the killed one's are freed inside the callback and may be reused at
  // once: the new tween must still advance exactly once per frame.
  Transform& a = Make("A");
  Transform& b = Make("B");
  Transform& c = Make("C");
  Tween tb = Tween::Scale(b, Uniform(5), 1.f, Ease::Linear);
  // Declared outside the callback, which fills it by reference in frame 6, so that the new tween
  // can be followed afterwards.
  Tween tc;
  Tween::Scale(a, Uniform(2), 0.1f, Ease::Linear).OnComplete([&] {
    tb.Kill();
    tc = Tween::Scale(c, Uniform(2), 0.1f, Ease::Linear);
  });
  Frames(6);
  ASSERT_TRUE(tc.IsActive());
  EXPECT_FALSE(tb.IsActive());
  // Read after the frame instead of being worked out, so the test does not depend on whether B
  // took its step in frame 6 before A's callback killed it.
  const Vector3 bAtKill = b.localScale();
  Frames(3);
  // Made in frame 6 and moved in frames 7, 8 and 9, so it is at 3/6 of the way. Two steps per
  // frame, for instance from a reused slot visited twice, would already have taken it to 2.
  EXPECT_NEAR(c.localScale().x, 1.5f, 1e-4f);
  EXPECT_EQ(b.localScale(), bAtKill);
  Frames(3);
  EXPECT_EQ(c.localScale(), Uniform(2));
  EXPECT_EQ(Tween::ActiveCount(), 0u);
}

TEST_F(TweenTest, ACallbackCanChainTheNextTweenOnTheSameTarget) {
  Transform& t = Make("Body");
  std::vector<int> order;
  Tween::Scale(t, Uniform(2), 0.1f, Ease::Linear).OnComplete([&] {
    order.push_back(1);
    Tween::Scale(t, Uniform(0), 0.1f, Ease::Linear).OnComplete([&] { order.push_back(2); });
  });
  // The first tween takes frames 1 to 6. The second, made in the callback of the first, takes
  // frames 7 to 12 and runs from 2 to 0.
  Frames(12);
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
  EXPECT_EQ(t.localScale(), Uniform(0));
}

// --- Destroyed targets and the Engine's end ------------------------------------------------------------

TEST_F(TweenTest, ADestroyedTargetEndsItsTweenSilently) {
  Transform& parent = Make("Parent");
  Transform& child = Make("Child", &parent);
  Transform& other = Make("Other");
  int done = 0;
  Tween onChild = Tween::Scale(child, Uniform(2), 0.5f).OnComplete([&] { ++done; });
  Tween onOther = Tween::Scale(other, Uniform(2), 0.5f).OnComplete([&] { ++done; });
  Frames(5);
  engine.Destroy(parent.gameObject());  // the child goes with it at the end of this frame
  Frames(1);
  // The first frame carries out the destruction at its end; by the end of this second one the
  // tween must have noticed that its target is gone.
  Frames(1);
  EXPECT_FALSE(onChild.IsActive());
  EXPECT_TRUE(onOther.IsActive());
  // Long enough for the tween on the other object to pass its end in frame 30, so exactly one of
  // the two callbacks may have run.
  Frames(30);
  EXPECT_EQ(done, 1) << "only the tween whose target lives completes";
  EXPECT_EQ(Tween::ActiveCount(), 0u);
}

TEST_F(TweenTest, AnEmptyTargetMakesNoTween) {
  // A default TransformRef refers to nothing. Scale then returns an inactive handle and leaves the
  // active count alone, so callers need no check of their own.
  Tween tw = Tween::Scale(TransformRef(), Uniform(2), 0.5f);
  EXPECT_FALSE(tw.IsActive());
  EXPECT_EQ(Tween::ActiveCount(), 0u);
}

TEST(TweenEngine, TweensEndSilentlyWithTheirEngineAndANewEngineStartsClean) {
  int done = 0;
  Tween left;
  {
    Engine first;
    Transform& t = first.CreateGameObject("Body")->transform();
    left = Tween::Scale(t, Vector3(2), 1.f).OnComplete([&] { ++done; });
    Sequence::Create().Append(Tween::Scale(t, Vector3(3), 1.f)).OnComplete([&] { ++done; });
    first.Tick(1 / 60.f);
    // The lone tween, the timeline and the step inside it each count as one.
    EXPECT_EQ(Tween::ActiveCount(), 3u);
  }
  // The handle outlives its engine and must still answer; it reports an ended tween.
  EXPECT_FALSE(left.IsActive());
  EXPECT_EQ(Tween::ActiveCount(), 0u);
  EXPECT_EQ(done, 0);

  Engine second;
  Transform& t = second.CreateGameObject("Body")->transform();
  Tween::Scale(t, Vector3(2), 0.1f, Ease::Linear).OnComplete([&] { ++done; });
  for (int i = 0; i < 6; ++i) second.Tick(1 / 60.f);
  // The count was still 0 after the first engine went, so this one completion can only come from
  // the new tween.
  EXPECT_EQ(done, 1);
  EXPECT_EQ(t.localScale(), Vector3(2));
}

// Each Engine keeps its own tweens in slots that a later Engine reuses: a handle kept from a dead
// Engine must not reach the tween now in its old slot.
TEST(TweenEngine, AHandleFromAnEngineThatIsGoneNeverReachesATweenOfTheNextOne) {
  Tween stale;
  {
    Engine first;
    Transform& t = first.CreateGameObject("Body")->transform();
    stale = Tween::Scale(t, Vector3(2), 1.f);
    EXPECT_TRUE(stale.IsActive());
  }
  Engine second;
  Transform& t = second.CreateGameObject("Body")->transform();
  Tween fresh = Tween::Scale(t, Vector3(2), 0.1f, Ease::Linear);
  EXPECT_FALSE(stale.IsActive());
  // Completing is the most visible thing a wrong match could do: it would end the new tween and
  // jump its target to the end value. The checks that follow cover both the handle and the active
  // count.
  stale.Kill(true);
  EXPECT_TRUE(fresh.IsActive()) << "killing the stale handle left the new tween alone";
  EXPECT_EQ(Tween::ActiveCount(), 1u);
  for (int i = 0; i < 6; ++i) second.Tick(1 / 60.f);
  EXPECT_FALSE(fresh.IsActive());
  EXPECT_EQ(t.localScale(), Vector3(2));
}

// --- Timelines -----------------------------------------------------------------------------------------

// A pulse: four quarter-second steps to 1.1, 1, 1.1, 1, each with the default easing.
class PulseTest : public TweenTest {
 protected:
  // Builds the timeline and records, through callbacks into the fixture, when and in which order
  // its parts end. The easing passed in bends the time of the whole timeline; each step still
  // applies its own default OutQuad to its quarter second. The results go into members shared by
  // the test, so it is meant to be called once per test.
  Sequence Pulse(Transform& t, Ease whole) {
    Sequence s = Sequence::Create();
    const float targets[] = {1.1f, 1.f, 1.1f, 1.f};
    for (int i = 0; i < 4; ++i) {
      // The index is captured by value, because the loop variable is gone by the time the
      // callbacks run.
      Tween step = Tween::Scale(t, Uniform(targets[i]), 0.25f).OnComplete([this, i] {
        stepDoneAt[i] = static_cast<int>(engine.time().frameCount);
        order.push_back("step" + std::to_string(i));
      });
      // A copy of the handle is kept, so a test can still ask about the step after the timeline
      // has taken it over.
      steps.push_back(step);
      s.Append(step);
    }
    s.SetEase(whole).OnComplete([this] {
      doneAt = static_cast<int>(engine.time().frameCount);
      order.push_back("timeline");
    });
    return s;
  }

  // -1 stands for a step that has not ended; frame counts seen in callbacks start at 1.
  int stepDoneAt[4] = {-1, -1, -1, -1};
  int doneAt = -1;
  std::vector<std::string> order;
  std::vector<Tween> steps;
};

struct PulseCase {
  const char* name;
  Ease whole;
  int stepFrames[4];  // frame in which each step ends
};

class PulseTiming : public PulseTest, public ::testing::WithParamInterface<PulseCase> {};

TEST_P(PulseTiming, StepsEndWhereTheEasedTimelineCrossesThem) {
  const PulseCase& c = GetParam();
  Transform& t = Make("Body");
  Sequence s = Pulse(t, c.whole);
  EXPECT_FLOAT_EQ(s.Duration(), 1.f);
  Frames(60);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(stepDoneAt[i], c.stepFrames[i]) << "step " << i;
  EXPECT_EQ(doneAt, 60);
  EXPECT_EQ(t.localScale(), Uniform(1));
  // The last step and the timeline both end in frame 60, so the frame numbers cannot tell which
  // came first. This list can: a timeline completes after its last step.
  EXPECT_EQ(order, (std::vector<std::string>{"step0", "step1", "step2", "step3", "timeline"}));
  EXPECT_FALSE(s.IsActive());
  EXPECT_EQ(Tween::ActiveCount(), 0u);
}

// In-cubic: the timeline is at (k/60)^3 seconds in frame k, so the quarter marks fall in frames
// ceil(60 * cbrt(q)): 38, 48, 55 and 60.
INSTANTIATE_TEST_SUITE_P(Wholes, PulseTiming,
                         ::testing::Values(PulseCase{"Linear", Ease::Linear, {15, 30, 45, 60}},
                                           PulseCase{"InCubic", Ease::InCubic, {38, 48, 55, 60}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PulseTest, EachStepStartsFromWhereThePreviousLeftTheTarget) {
  Transform& t = Make("Body");
  Pulse(t, Ease::InCubic);
  Frames(30);  // timeline at 1/8 s: first step half done, OutQuad gives 3/4 of its way
  EXPECT_NEAR(t.localScale().x, 1.075f, 1e-4f);
  Frames(18);  // frame 48: at 0.512 s, just into the third step (from 1 towards 1.1)
  // The share of the third step that has passed: (48/60)^3 = 0.512 s, less the 0.5 s of the first
  // two steps, over 0.25 s gives 0.048. OutQuad turns that into about 0.094, so x is about 1.0094.
  const float local = 0.012f / 0.25f;
  EXPECT_NEAR(t.localScale().x, 1 + 0.1f * (1 - (1 - local) * (1 - local)), 1e-4f);
  EXPECT_NEAR(t.localScale().y, t.localScale().x, 1e-6f);
  EXPECT_FALSE(steps[0].IsActive());
  EXPECT_FALSE(steps[1].IsActive());
  // A step counts as active until it ends, even before its turn: the fourth step begins only at
  // 0.75 s.
  EXPECT_TRUE(steps[2].IsActive());
  EXPECT_TRUE(steps[3].IsActive());
}

TEST_F(PulseTest, KillingTheTimelineStopsItAndItsStepsSilently) {
  Transform& t = Make("Body");
  Sequence s = Pulse(t, Ease::InCubic);
  // The eased timeline is at (40/60)^3, about 0.296 s, so the first step has ended and the second
  // is under way when the kill comes.
  Frames(40);
  const Vector3 at = t.localScale();
  s.Kill();
  EXPECT_FALSE(s.IsActive());
  for (const Tween& step : steps) EXPECT_FALSE(step.IsActive());
  Frames(30);
  EXPECT_EQ(t.localScale(), at);
  EXPECT_EQ(order, (std::vector<std::string>{"step0"}));
  EXPECT_EQ(Tween::ActiveCount(), 0u);
}

TEST_F(PulseTest, KillWithCompletePlaysTheRestInOrder) {
  Transform& t = Make("Body");
  Sequence s = Pulse(t, Ease::InCubic);
  Frames(40);
  // Completing finishes the second step and runs the two untouched ones, each with its callback,
  // before the timeline's own callback. The first step has already reported and must not do so
  // again.
  s.Kill(true);
  EXPECT_EQ(order, (std::vector<std::string>{"step0", "step1", "step2", "step3", "timeline"}));
  EXPECT_EQ(t.localScale(), Uniform(1));
  Frames(30);
  EXPECT_EQ(order.size(), 5u);
}

TEST_F(PulseTest, AStepIsControlledByItsTimeline) {
  Transform& t = Make("Body");
  Pulse(t, Ease::Linear);
  Frames(5);
  steps[0].Kill(true);  // ignored: the timeline plays it
  EXPECT_TRUE(steps[0].IsActive());
  EXPECT_TRUE(order.empty());
  // Reaches frame 60 in all. The timeline ends on time, so the ignored kill neither shortened nor
  // stalled it.
  Frames(55);
  EXPECT_EQ(doneAt, 60);
}

TEST_F(PulseTest, RestartingMidwayStartsTheNewTimelineFromTheCurrentScale) {
  Transform& t = Make("Body");
  Sequence first = Pulse(t, Ease::InCubic);
  // At (45/60)^3, about 0.42 s, the pulse is in its second step, on the way from 1.1 back to 1,
  // with x near 1.01.
  Frames(45);
  const float at = t.localScale().x;
  first.Kill();
  Sequence hide = Sequence::Create().Append(Tween::Scale(t, Uniform(0), 0.25f)).SetEase(Ease::InCubic);
  // One frame of 15 puts the new timeline at (1/15)^3 of its length, so the scale drops by less
  // than a thousandth. Starting from any other value than the current one would leave the narrow
  // band checked below.
  Frames(1);
  EXPECT_LT(t.localScale().x, at);
  EXPECT_GT(t.localScale().x, at * 0.9f) << "in-cubic starts slowly from where the pulse stopped";
  Frames(14);
  EXPECT_EQ(t.localScale(), Uniform(0));
  EXPECT_FALSE(hide.IsActive());
}

TEST_F(PulseTest, ATimelineWhoseTargetIsDestroyedEndsSilently) {
  Transform& t = Make("Body");
  Sequence s = Pulse(t, Ease::Linear);
  // A linear timeline is at 1/3 s here, so the first step has completed and the second is running.
  Frames(20);
  engine.Destroy(t.gameObject());
  // One frame to carry out the destruction and one for the timeline to find its target gone; it
  // ends with all its steps, including those that never started.
  Frames(2);
  EXPECT_FALSE(s.IsActive());
  for (const Tween& step : steps) EXPECT_FALSE(step.IsActive());
  Frames(60);
  EXPECT_EQ(order, (std::vector<std::string>{"step0"}));
  EXPECT_EQ(doneAt, -1);
  EXPECT_EQ(Tween::ActiveCount(), 0u);
}

TEST_F(TweenTest, AppendTakesOnlyTweensThatHaveNotStarted) {
  Transform& a = Make("A");
  Transform& b = Make("B");
  Tween running = Tween::Scale(a, Uniform(2), 0.5f, Ease::Linear);
  Frames(1);
  // Appending a running tween changes nothing for either side: the timeline gets only the second
  // step, and the first tween keeps its own clock.
  Sequence s = Sequence::Create().Append(running).Append(Tween::Scale(b, Uniform(2), 0.25f));
  EXPECT_FLOAT_EQ(s.Duration(), 0.25f) << "a running tween stays on its own";
  // One tick is enough to start the timeline, and from then on its list of steps is closed.
  Frames(1);
  s.Append(Tween::Scale(b, Uniform(3), 0.25f));
  EXPECT_FLOAT_EQ(s.Duration(), 0.25f) << "a started timeline takes no more steps";
  Sequence first = Sequence::Create();
  Sequence second = Sequence::Create();
  Tween shared = Tween::Scale(b, Uniform(1), 0.1f);
  first.Append(shared);
  // The first timeline already owns the tween, so this call adds nothing and the second timeline
  // stays empty.
  second.Append(shared);
  EXPECT_FLOAT_EQ(first.Duration(), 0.1f);
  EXPECT_FLOAT_EQ(second.Duration(), 0.f) << "a tween belongs to one timeline";
  // Brings the total to 31 frames, past the end of the 30-frame tween on A. Only A is checked,
  // since several tweens write to B.
  Frames(29);
  EXPECT_EQ(a.localScale(), Uniform(2));
  EXPECT_FALSE(running.IsActive());
}

TEST_F(TweenTest, AnEmptyTimelineCompletesOnItsFirstFrame) {
  int done = 0;
  Sequence s = Sequence::Create().OnComplete([&] { ++done; });
  // With a length of 0 the timeline could be over at once, but it lives until the next frame,
  // which leaves time to append steps or attach a callback.
  EXPECT_TRUE(s.IsActive());
  Frames(1);
  EXPECT_EQ(done, 1);
  EXPECT_FALSE(s.IsActive());
}

TEST_F(TweenTest, ATimelineNeverRunsBackwardsOnACurveThatSwingsBack) {
  // In-elastic swings forwards and back around the start before it leaves: the timeline holds at the
  // farthest point reached instead of replaying its steps in reverse.
  Transform& t = Make("Body");
  t.SetLocalScale(Uniform(0));
  Sequence::Create()
      .Append(Tween::Scale(t, Uniform(1), 0.5f, Ease::Linear))
      .Append(Tween::Scale(t, Uniform(2), 0.5f, Ease::Linear))
      .SetEase(Ease::InElastic);
  float last = 0;
  for (int i = 0; i < 60; ++i) {
    Frames(1);
    // Both steps only rise, 0 to 1 and then 1 to 2, so the scale shows the timeline's position and
    // any drop means time ran backwards. Taken as it is, the curve would do that: at half time it
    // is about -0.016, below the start.
    EXPECT_GE(t.localScale().x, last) << "frame " << i + 1;
    last = t.localScale().x;
  }
  EXPECT_EQ(t.localScale(), Uniform(2));
}

// --- Steady state --------------------------------------------------------------------------------------

TEST_F(TweenTest, RunningTweensAllocateNothingPerFrame) {
  if (!test_support::AllocationCountingAvailable()) GTEST_SKIP() << "no allocation counting in this build";
  std::vector<Transform*> bodies;
  for (int i = 0; i < 64; ++i) bodies.push_back(&Make("Body" + std::to_string(i)));
  // Cycling through the Ease values covers every curve, as 48 is more than their number; the cast
  // relies on the values running from 0 without gaps.
  for (int i = 0; i < 48; ++i) Tween::Scale(*bodies[i], Uniform(2), 5.f, static_cast<Ease>(i % kEaseCount));
  for (int i = 48; i < 64; ++i)
    Sequence::Create()
        .Append(Tween::Scale(*bodies[i], Uniform(1.1f), 2.f))
        .Append(Tween::Scale(*bodies[i], Uniform(1), 2.f))
        .SetEase(Ease::InCubic);
  // The tweens start in these frames, so whatever is set up once at a start falls outside the
  // count.
  Frames(2);
  test_support::StartCountingAllocations();
  // Nothing ends in the counted span: the single tweens last 300 frames and the timelines 240, so
  // only the plain per-frame work is measured.
  Frames(120);
  EXPECT_EQ(test_support::StopCountingAllocations(), 0);
  // Each of the 16 timelines counts three times, once for itself and once for each step. The full
  // number also proves that the counted frames had all the work to do.
  EXPECT_EQ(Tween::ActiveCount(), 48u + 16u * 3u);
}

}  // namespace
}  // namespace tween_test
