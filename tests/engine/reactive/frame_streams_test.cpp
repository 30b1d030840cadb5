/*
 * Checks the streams driven by the engine's frames: timers, per-frame streams and value watchers,
 * along with how they end and which Engine they run on. Most tests subscribe, tick a fixed 1/60
 * second step and compare the recorded frame numbers or log entries with an exact list, so an
 * early, late or repeated delivery fails. The first Tick is frame 1, and within a frame the order
 * is Update, routines, the after-update streams, LateUpdate, then the late streams. The last tests
 * build their own Engine instead of using the fixture, because they are about streams that exist
 * before, after or during the teardown of one.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <new>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/reactive/reactive.h"

namespace {

using engine::Disposable;
using engine::Engine;
using engine::ReactiveSystem;

constexpr float kFrame = 1.f / 60.f;

class FrameStreams : public ::testing::Test {
 protected:
  Engine engine;
  // Read inside a callback, this gives the frame being run, so it serves as the timestamp for
  // recorded events.
  int64_t frame() { return engine.time().frameCount; }
  void Run(int frames) {
    for (int i = 0; i < frames; ++i) engine.Tick(kFrame);
  }
};

// --- Timers ----------------------------------------------------------------------------------------------

struct TimerCase {
  const char* name;
  float seconds;
  bool realtime;
  float timeScale;
  int framesBefore;       // frames run before subscribing
  int64_t expectedFrame;  // -1: not within the run
};
void PrintTo(const TimerCase& c, std::ostream* os) { *os << c.name; }

class Timers : public FrameStreams, public ::testing::WithParamInterface<TimerCase> {};

TEST_P(Timers, FireOnceInTheFirstFrameThatReachesTheirTime) {
  const TimerCase& tc = GetParam();
  // Set before any frame runs, so the scale applies to the whole case.
  engine.time().timeScale = tc.timeScale;
  Run(tc.framesBefore);
  std::vector<int64_t> fired, completed;
  std::vector<int64_t> values;
  auto stream = tc.realtime ? engine::TimerRealtime(tc.seconds) : engine::Timer(tc.seconds);
  Disposable d = stream.Subscribe(
      [&](const int64_t& v) {
        fired.push_back(frame());
        values.push_back(v);
      },
      [&] { completed.push_back(frame()); });
  // The total is 4000 frames whatever the start, which leaves room for the longest case at frame
  // 3600 and for a second firing to show up if there were one.
  Run(4000 - tc.framesBefore);
  if (tc.expectedFrame < 0) {
    EXPECT_TRUE(fired.empty());
    EXPECT_TRUE(completed.empty());
    return;
  }
  // The whole vector is compared, so firing twice fails just as firing in the wrong frame does.
  // Completion must fall in the same frame as the value.
  EXPECT_EQ(fired, (std::vector<int64_t>{tc.expectedFrame}));
  EXPECT_EQ(values, (std::vector<int64_t>{0}));
  EXPECT_EQ(completed, (std::vector<int64_t>{tc.expectedFrame}));
  EXPECT_EQ(ReactiveSystem::Get().Count(ReactiveSystem::Phase::AfterUpdate), 0u) << "a fired timer is gone";
}

// At 60 frames a second the expected frame is the start plus seconds times 60 divided by the
// scale: StartedLater is 30 + 0.5 * 60 = 60 and HalfSpeed is 60 / 0.5 = 120. Realtime cases ignore
// the scale. A zero delay still waits one frame, so ZeroStartedLater goes from 10 to 11.
// SixtySeconds demands exactly 3600, so rounding built up over thousands of steps may not shift
// the result.
INSTANTIATE_TEST_SUITE_P(Table, Timers,
                         ::testing::Values(TimerCase{"SixtySeconds", 60.f, false, 1.f, 0, 3600},
                                           TimerCase{"OneSecond", 1.f, false, 1.f, 0, 60},
                                           TimerCase{"ZeroWaitsForTheNextFrame", 0.f, false, 1.f, 0, 1},
                                           TimerCase{"ZeroStartedLater", 0.f, false, 1.f, 10, 11},
                                           TimerCase{"StartedLater", 0.5f, false, 1.f, 30, 60},
                                           TimerCase{"HalfSpeed", 1.f, false, 0.5f, 0, 120},
                                           TimerCase{"DoubleSpeed", 1.f, false, 2.f, 0, 30},
                                           TimerCase{"PausedGameTime", 1.f, false, 0.f, 0, -1},
                                           TimerCase{"RealtimeOneSecond", 1.f, true, 1.f, 0, 60},
                                           TimerCase{"RealtimeIgnoresScale", 1.f, true, 0.5f, 0, 60},
                                           TimerCase{"RealtimeWhileGameTimeIsPaused", 1.f, true, 0.f, 0, 60}),
                         [](const ::testing::TestParamInfo<TimerCase>& info) {
                           return std::string(info.param.name);
                         });

// The pointers are kept in the coroutine while it is suspended, so the engine and the result must
// outlive the wait.
engine::Routine WaitThenRecord(float seconds, Engine* e, int64_t* at) {
  co_await engine::WaitSeconds(seconds);
  *at = e->time().frameCount;
}

TEST_F(FrameStreams, TimerEndsInTheSameFrameAsAWaitingRoutine) {
  // The first four durations are nominally whole numbers of frames (3, 42, 78 and 123), where a
  // tiny rounding difference could put the timer and the routine one frame apart. The last, 600.6
  // frames, falls between two. Each run of 700 frames is long enough for it.
  for (float s : {0.05f, 0.7f, 1.3f, 2.05f, 10.01f}) {
    int64_t timerFrame = -1, routineFrame = -1;
    Disposable d = engine::Timer(s).Subscribe([&](const int64_t&) { timerFrame = frame(); });
    // Started in the same gap between frames as the timer, so both waits are measured from the
    // same moment.
    engine.routines().StartNow(WaitThenRecord(s, &engine, &routineFrame), nullptr);
    Run(700);
    // Without this check, two waits that both failed to end would compare equal at -1.
    EXPECT_NE(timerFrame, -1) << s;
    EXPECT_EQ(timerFrame, routineFrame) << s;
  }
}

TEST_F(FrameStreams, DisposingATimerBeforeItFiresCancelsIt) {
  int fired = 0;
  // Value and completion raise the same counter, so a final 0 rules out both.
  Disposable d = engine::Timer(1.f).Subscribe([&](const int64_t&) { ++fired; }, [&] { ++fired; });
  // Stops one frame short of frame 60, where this timer would fire.
  Run(59);
  d.Dispose();
  // The entry must be gone as soon as Dispose returns, without a further tick to clear it out.
  EXPECT_EQ(ReactiveSystem::Get().Count(ReactiveSystem::Phase::AfterUpdate), 0u);
  Run(120);
  EXPECT_EQ(fired, 0);
}

TEST_F(FrameStreams, TimerDisposedByItsOwnCallbackDoesNotComplete) {
  // Declared ahead of the subscription so the callback can refer to it; a timer does not fire
  // while it is being subscribed, so d is assigned by then.
  Disposable d;
  int completions = 0, fired = 0;
  d = engine::Timer(0.1f).Subscribe(
      [&](const int64_t&) {
        ++fired;
        // The subscription ends while its own handler is still running. The completion that would
        // normally follow the value in this frame must then be dropped.
        d.Dispose();
      },
      [&] { ++completions; });
  Run(30);
  EXPECT_EQ(fired, 1);
  EXPECT_EQ(completions, 0);
}

struct UpdateHook : engine::Component {
  std::function<void()> onUpdate;
  void Update() override {
    if (onUpdate) onUpdate();
  }
};

TEST_F(FrameStreams, TimerStartedDuringUpdateNeverFiresInThatFrame) {
  auto* hook = engine.CreateGameObject("hook")->AddComponent<UpdateHook>();
  std::vector<int64_t> fired;
  Disposable zero, tiny;
  hook->onUpdate = [&] {
    // Without this guard each later frame would start new timers and the list would grow beyond
    // two entries.
    if (frame() != 5) return;
    zero = engine::Timer(0.f).Subscribe([&](const int64_t&) { fired.push_back(frame()); });
    // A negative delay is already due when it is made, yet it is held to the same rule as zero:
    // made in frame 5, fired in frame 6.
    tiny = engine::TimerRealtime(-1.f).Subscribe([&](const int64_t&) { fired.push_back(frame()); });
  };
  Run(8);
  EXPECT_EQ(fired, (std::vector<int64_t>{6, 6}));
}

TEST_F(FrameStreams, TimerStartedFromAnotherTimerCountsFromThatFrame) {
  std::vector<int64_t> fired;
  Disposable second;
  Disposable first = engine::Timer(0.5f).Subscribe([&](const int64_t&) {
    fired.push_back(frame());
    // Made while the timers of frame 30 are being delivered. It is due at once but must wait for
    // frame 31 and not join the pass in progress.
    second = engine::Timer(0.f).Subscribe([&](const int64_t&) { fired.push_back(frame()); });
  });
  Run(100);
  EXPECT_EQ(fired, (std::vector<int64_t>{30, 31}));
}

// --- Per-frame streams -----------------------------------------------------------------------------------

struct FrameLogger : engine::Component {
  // Has to be set before the first tick, because Update and LateUpdate use it without a null
  // check.
  std::vector<std::string>* log = nullptr;
  std::function<void()> onUpdate;
  void Update() override {
    log->push_back("U");
    if (onUpdate) onUpdate();
  }
  void LateUpdate() override { log->push_back("L"); }
};

// Logs before it suspends, giving one entry per frame from its first step on. It has no end of its
// own and lasts until the engine drops it.
engine::Routine LogEveryFrame(std::vector<std::string>* log) {
  for (;;) {
    log->push_back("R");
    co_await engine::NextFrame{};
  }
}

TEST_F(FrameStreams, PerFrameStreamsRunAfterTheRoutineStepAndAfterLateUpdate) {
  std::vector<std::string> log;
  auto* logger = engine.CreateGameObject("logger")->AddComponent<FrameLogger>();
  logger->log = &log;
  // Beginning with the next frame puts the first R after the first U; an immediate start would log
  // an R before any frame had run.
  engine.routines().StartNextFrame(LogEveryFrame(&log));
  std::vector<int64_t> updates, lates;
  Disposable a = engine::EveryUpdate().Subscribe([&](const int64_t& f) {
    log.push_back("E");
    updates.push_back(f);
  });
  Disposable b = engine::EveryLateUpdate().Subscribe([&](const int64_t& f) {
    log.push_back("EL");
    lates.push_back(f);
  });
  Run(2);
  EXPECT_EQ(log, (std::vector<std::string>{"U", "R", "E", "L", "EL", "U", "R", "E", "L", "EL"}));
  // The value delivered is the frame number itself, starting from 1.
  EXPECT_EQ(updates, (std::vector<int64_t>{1, 2}));
  EXPECT_EQ(lates, (std::vector<int64_t>{1, 2}));
}

TEST_F(FrameStreams, EveryUpdateSubscribedDuringUpdateStartsNextFrame) {
  std::vector<std::string> log;
  auto* logger = engine.CreateGameObject("logger")->AddComponent<FrameLogger>();
  logger->log = &log;
  std::vector<int64_t> got;
  Disposable d;
  logger->onUpdate = [&] {
    // Update comes before this frame's delivery, so the new subscriber could still have been
    // served in frame 3. The expected first value of 4 shows that it is not.
    if (frame() == 3) d = engine::EveryUpdate().Subscribe([&](const int64_t& f) { got.push_back(f); });
  };
  Run(5);
  EXPECT_EQ(got, (std::vector<int64_t>{4, 5}));
}

TEST_F(FrameStreams, EveryUpdateAdditionsWaitAndRemovalsAreImmediate) {
  std::vector<std::string> log;
  Disposable a, b, c, late;
  a = engine::EveryUpdate().Subscribe([&](const int64_t& f) {
    log.push_back("A" + std::to_string(f));
    // In frame 2, A runs first and removes C before its turn, so there is no C2. The subscriber
    // added here waits for frame 3 and joins at the end, which gives A3, B3, N3.
    if (f == 2) {
      c.Dispose();
      late =
          engine::EveryUpdate().Subscribe([&](const int64_t& g) { log.push_back("N" + std::to_string(g)); });
    }
  });
  b = engine::EveryUpdate().Subscribe([&](const int64_t& f) {
    log.push_back("B" + std::to_string(f));
    // B ends itself from its own handler; B3 is still logged, B4 is not, and N after it in the
    // list is still reached in that frame.
    if (f == 3) b.Dispose();
  });
  c = engine::EveryUpdate().Subscribe([&](const int64_t& f) { log.push_back("C" + std::to_string(f)); });
  Run(4);
  EXPECT_EQ(log, (std::vector<std::string>{"A1", "B1", "C1", "A2", "B2", "A3", "B3", "N3", "A4", "N4"}));
}

// --- Value watchers --------------------------------------------------------------------------------------

TEST_F(FrameStreams, WatcherReportsAtSubscriptionThenOnlyChangesSeenByItsPoll) {
  int x = 1;
  std::vector<int> got;
  Disposable d =
      engine::ObserveEveryValueChanged([&] { return x; }).Subscribe([&](const int& v) { got.push_back(v); });
  // No frame has run yet, so the 1 was delivered by the Subscribe call itself.
  EXPECT_EQ(got, (std::vector<int>{1}));
  Run(2);
  EXPECT_EQ(got, (std::vector<int>{1}));
  x = 2;
  Run(1);
  x = 3;
  x = 2;  // back before the poll: no change to report
  Run(1);
  x = 4;
  x = 5;  // two changes within a frame: the poll sees the last
  Run(3);
  EXPECT_EQ(got, (std::vector<int>{1, 2, 5}));
  d.Dispose();
  x = 6;
  Run(1);
  EXPECT_EQ(got, (std::vector<int>{1, 2, 5}));
}

TEST_F(FrameStreams, WatcherPollsAfterUpdateAndBeforeLateUpdate) {
  std::vector<std::string> log;
  auto* logger = engine.CreateGameObject("logger")->AddComponent<FrameLogger>();
  logger->log = &log;
  int x = 0;
  logger->onUpdate = [&] {
    // The change is made in Update of frame 5 and must be reported in frame 5; a poll placed
    // before Update would report it in 6.
    if (frame() == 5) x = 1;
  };
  std::vector<int64_t> reportedAt;
  // Skip(1) drops the report made at subscription and leaves only real changes.
  Disposable d = engine::ObserveEveryValueChanged([&] { return x; }).Skip(1).Subscribe([&](const int&) {
    reportedAt.push_back(frame());
  });
  Run(6);
  EXPECT_EQ(reportedAt, (std::vector<int64_t>{5}));
}

struct Health : engine::Component {
  int hp = 10;
  // Points to a flag outside the component, so the test can still learn of the destruction once
  // the component is gone.
  bool* destroyed = nullptr;
  ~Health() override {
    if (destroyed) *destroyed = true;
  }
};

TEST_F(FrameStreams, BoundWatcherStopsSafelyWhenItsObjectIsDestroyed) {
  bool destroyed = false;
  engine::GameObject* go = engine.CreateGameObject("unit");
  auto* health = go->AddComponent<Health>();
  health->destroyed = &destroyed;
  std::vector<int> got;
  int selectorCallsAfterFree = 0;
  std::vector<int64_t> completedAt;
  Disposable d =
      engine::ObserveEveryValueChanged(health, [&](Health& h) {
        // Counts selector calls made after the component was freed. Expecting 0 shows that the
        // watcher checks its owner before it calls the selector.
        if (destroyed) ++selectorCallsAfterFree;
        return h.hp;
      }).Subscribe([&](const int& v) { got.push_back(v); }, [&] { completedAt.push_back(frame()); });
  health->hp = 7;
  Run(1);
  engine.Destroy(go);
  health->hp = 3;  // still alive until the end of this frame: the poll may see it
  Run(1);
  EXPECT_TRUE(destroyed);
  Run(2);
  // 10 comes from subscribing, 7 from the poll in frame 1, and 3 from frame 2, where the object is
  // queued for destruction but not yet freed. Frame 3 finds it gone and completes.
  EXPECT_EQ(got, (std::vector<int>{10, 7, 3}));
  EXPECT_EQ(selectorCallsAfterFree, 0);
  EXPECT_EQ(completedAt, (std::vector<int64_t>{3})) << "completes at the first poll after the object is gone";
  EXPECT_EQ(ReactiveSystem::Get().Count(ReactiveSystem::Phase::AfterUpdate), 0u);
}

TEST_F(FrameStreams, BoundWatcherWithoutArgumentAndOnAGameObject) {
  int x = 1;
  engine::GameObject* go = engine.CreateGameObject("owner");
  std::vector<int> got;
  int completions = 0;
  // The selector takes no argument, so the object only sets how long the watcher lives. The value
  // 2 is reported in frame 1; the later 3 is not, as the owner has gone by then.
  Disposable d = engine::ObserveEveryValueChanged(go, [&] {
                   return x;
                 }).Subscribe([&](const int& v) { got.push_back(v); }, [&] { ++completions; });
  x = 2;
  Run(1);
  engine.Destroy(go);
  Run(1);
  x = 3;
  Run(2);
  EXPECT_EQ(got, (std::vector<int>{1, 2}));
  EXPECT_EQ(completions, 1);
}

TEST_F(FrameStreams, BoundWatcherOnNothingCompletesAtOnce) {
  int calls = 0, completions = 0;
  // The null pointer is typed so that the form passing a component to the selector is the one
  // used. Selector and value handler share one counter, so 0 means neither ran.
  Health* none = nullptr;
  Disposable d = engine::ObserveEveryValueChanged(none, [&](Health& h) {
                   ++calls;
                   return h.hp;
                 }).Subscribe([&](const int&) { ++calls; }, [&] { ++completions; });
  Run(2);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(completions, 1);
}

TEST_F(FrameStreams, FirstOfAWatcherTakesTheCurrentValueAndStopsPolling) {
  int polls = 0;
  std::vector<int> got;
  Disposable d = engine::ObserveEveryValueChanged([&] {
                   ++polls;
                   return 5;
                 })
                     .First()
                     .Subscribe([&](const int& v) { got.push_back(v); });
  Run(3);
  EXPECT_EQ(got, (std::vector<int>{5}));
  // One call supplies the value at subscription, and First then ends the stream. Three more frames
  // must not call the selector again.
  EXPECT_EQ(polls, 1);
}

// --- Scene loads -----------------------------------------------------------------------------------------

struct Marker : engine::Component {};

TEST_F(FrameStreams, SceneLoadsEndOnlyWhatIsBoundToUnloadedObjects) {
  engine.RegisterScene(0, "first", [](Engine& e) { e.CreateGameObject("scenery")->AddComponent<Marker>(); });
  engine.RegisterScene(1, "second", [](Engine& e) { e.CreateGameObject("other"); });
  engine.LoadSceneAsync(0);
  Run(1);
  engine::GameObject* scenery = engine.Find("scenery");
  ASSERT_NE(scenery, nullptr);
  engine::GameObject* keeper = engine.CreateGameObject("keeper");
  // Takes keeper out of the coming scene change, so the subscription bound to it has to survive.
  engine.DontDestroyOnLoad(keeper);

  engine::Subject<int> pings;
  int free = 0, sceneBound = 0, kept = 0, ticks = 0, timers = 0;
  Disposable a = pings.Subscribe([&](const int&) { ++free; });
  pings.Subscribe([&](const int&) { ++sceneBound; }).AddTo(scenery->GetComponent<Marker>());
  pings.Subscribe([&](const int&) { ++kept; }).AddTo(keeper);
  Disposable b = engine::EveryUpdate().Subscribe([&](const int64_t&) { ++ticks; });
  Disposable c = engine::Timer(1.f).Subscribe([&](const int64_t&) { ++timers; });

  engine.LoadSceneAsync(1);
  Run(1);
  // The load is carried out by the tick above. The publish below means something only once the
  // first scene's object is really gone.
  ASSERT_EQ(engine.Find("scenery"), nullptr);
  pings.OnNext(0);
  Run(60);
  EXPECT_EQ(free, 1);
  EXPECT_EQ(sceneBound, 0);
  EXPECT_EQ(kept, 1);
  // The frame that swaps the scenes delivers too: 1 + 60 = 61. The unbound timer also runs on
  // through the load and fires once.
  EXPECT_EQ(ticks, 61);
  EXPECT_EQ(timers, 1);
}

// --- Engine binding --------------------------------------------------------------------------------------

TEST(ReactiveSystemBinding, AnEndedEnginesStreamsDoNotLeakIntoTheNextOneEvenAtTheSameAddress) {
  // An Engine left over from an earlier test would receive these streams and spoil the counts, so
  // the test stops here if there is one.
  ASSERT_EQ(Engine::TryCurrent(), nullptr);
  // Raw storage lets two engines be built one after the other at the same address, so comparing
  // pointers cannot tell them apart. Placement new also means that each destructor must be called
  // by hand.
  alignas(Engine) unsigned char storage[sizeof(Engine)];
  int oldCalls = 0, newCalls = 0;
  Disposable outlives, outlivesTimer;
  {
    Engine* first = new (storage) Engine();
    outlives = engine::EveryUpdate().Subscribe([&](const int64_t&) { ++oldCalls; });
    outlivesTimer = engine::Timer(0.5f).Subscribe([&](const int64_t&) { ++oldCalls; });
    first->Tick(kFrame);
    EXPECT_EQ(oldCalls, 1);
    first->~Engine();
  }
  Engine* second = new (storage) Engine();
  Disposable d = engine::EveryUpdate().Subscribe([&](const int64_t&) { ++newCalls; });
  for (int i = 0; i < 60; ++i) second->Tick(kFrame);
  // The old timer had half a second to wait, so it would have fired within these 60 frames had it
  // carried over. The count stays at the single call made by the first engine.
  EXPECT_EQ(oldCalls, 1);
  EXPECT_EQ(newCalls, 60);
  EXPECT_EQ(ReactiveSystem::Get().engine(), second);
  outlives.Dispose();  // its Engine is gone: a no-op
  outlivesTimer.Dispose();
  d.Dispose();
  second->~Engine();
}

TEST(ReactiveSystemBinding, StreamsMadeBeforeAnyEngineRunOnTheOneItIsInstalledOn) {
  ASSERT_EQ(Engine::TryCurrent(), nullptr);
  std::vector<int64_t> timerAt, ticks;
  // Subscribed while no Engine exists, so the wait counts from the first frame of the engine it
  // later runs on: one second ends at frame 60.
  Disposable t = engine::Timer(1.f).Subscribe(
      [&](const int64_t&) { timerAt.push_back(Engine::Current().time().frameCount); });
  Disposable u = engine::EveryUpdate().Subscribe([&](const int64_t& f) { ticks.push_back(f); });
  Engine e;
  // Both subscriptions came before e was built and nothing subscribes afterwards, so the link to
  // this engine is made explicitly.
  ReactiveSystem::Install(e);
  ReactiveSystem::Install(e);  // once is enough; twice changes nothing
  for (int i = 0; i < 61; ++i) e.Tick(kFrame);
  EXPECT_EQ(timerAt, (std::vector<int64_t>{60}));
  ASSERT_EQ(ticks.size(), 61u);
  EXPECT_EQ(ticks.front(), 1);
  EXPECT_EQ(ticks.back(), 61);
}

}  // namespace

namespace {

// Subscribes to a frame stream from a destructor: run while the Engine is tearing down its routines.
struct SubscribeWhenFreed {
  Disposable* out;
  ~SubscribeWhenFreed() {
    // Stores the new subscription through the pointer, so the target has to outlive the routine
    // that holds this object.
    if (out) *out = engine::EveryUpdate().Subscribe([](const int64_t&) {});
  }
};

// The holder lives in the suspended coroutine. The loop has no exit, so the holder's destructor
// runs when the coroutine is destroyed, here during the engine's teardown.
engine::Routine HoldUntilStopped(Disposable* out) {
  SubscribeWhenFreed holder{out};
  for (;;) co_await engine::NextFrame{};
}

TEST(ReactiveSystemBinding, SubscribingWhileTheEngineTearsDownItsRoutinesIsSafe) {
  ASSERT_EQ(Engine::TryCurrent(), nullptr);
  Disposable late;
  {
    Engine e;
    Disposable early = engine::EveryUpdate().Subscribe([](const int64_t&) {});  // installs the layer first
    e.routines().StartNextFrame(HoldUntilStopped(&late));
    // The routine has to start before the scope ends; otherwise its holder would not exist yet and
    // nothing would subscribe during teardown.
    e.Tick(kFrame);
    e.Tick(kFrame);
  }
  // Assigned while e was being torn down, and disposed of when that engine no longer exists.
  late.Dispose();
  Engine next;
  int ticks = 0;
  Disposable d = engine::EveryUpdate().Subscribe([&](const int64_t&) { ++ticks; });
  next.Tick(kFrame);
  // A fresh engine must deliver as usual, with exactly one call for one frame, whatever the late
  // subscription left behind.
  EXPECT_EQ(ticks, 1);
}

}  // namespace
