// Steady-state paths of the reactive layer must not touch the heap. Counted through the test programs'
// replaced global operators new; under the sanitizers they are not replaced and the checks skip.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/engine.h"
#include "engine/reactive/reactive.h"
#include "support/allocation_counter.h"

namespace {

using engine::Disposable;
using engine::Engine;

constexpr float kFrame = 1.f / 60.f;

class SteadyState : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip raised in SetUp keeps the test body from running, so no count is compared when
    // nothing can be counted.
    if (!test_support::AllocationCountingAvailable()) GTEST_SKIP() << "no allocation counting in this build";
  }
  // Allocations made by `fn`, after one uncounted warm-up call.
  template <class F>
  long Count(F fn) {
    // The first call lets buffers grow to the size they need. Its side effects remain, so fn runs
    // twice in total and has to do comparable work both times.
    fn();
    test_support::CountAllocations counter;
    fn();
    return counter.count();
  }
  void Run(int frames) {
    for (int i = 0; i < frames; ++i) engine.Tick(kFrame);
  }
  Engine engine;
  // The handlers stored here capture locals of the test body by reference and stay stored after
  // the body returns, so nothing may tick the engine or publish to them from then on.
  std::vector<Disposable> subs;
};

struct Counter : engine::Component {
  int value = 0;
};

TEST_F(SteadyState, PollingValueWatchers) {
  // Sized once and not resized afterwards; each watcher keeps its own index by value and reads its
  // element through the reference.
  std::vector<int> values(1000);
  long sum = 0;
  for (int i = 0; i < 1000; ++i)
    subs.push_back(engine::ObserveEveryValueChanged([&values, i] {
                     return values[static_cast<size_t>(i)];
                   }).Subscribe([&sum](const int& v) { sum += v; }));
  engine::GameObject* go = engine.CreateGameObject("counted");
  auto* counter = go->AddComponent<Counter>();
  for (int i = 0; i < 100; ++i)
    subs.push_back(engine::ObserveEveryValueChanged(counter, [](Counter& c) {
                     return c.value;
                   }).Subscribe([&sum](const int& v) { sum += v; }));
  Run(1);
  int frame = 0;
  EXPECT_EQ(Count([&] {
              // Half the watchers see a change every frame.
              ++frame;
              // Since frame rises once per call, the counted call writes 2 over 1, a real change.
              // The 500 watchers on even indexes and the 100 on the counter report in the first of
              // the five ticks; the other four ticks cover polling without a change.
              for (size_t i = 0; i < values.size(); i += 2) values[i] = frame;
              counter->value = frame;
              Run(5);
            }),
            0);
  EXPECT_GT(sum, 0);
}

TEST_F(SteadyState, EveryUpdateAndEveryLateUpdateDelivery) {
  int64_t seen = 0;
  for (int i = 0; i < 8; ++i) {
    subs.push_back(engine::EveryUpdate().Subscribe([&seen](const int64_t& f) { seen += f; }));
    subs.push_back(engine::EveryLateUpdate()
                       .Where([](int64_t f) { return f % 2 == 0; })
                       .Subscribe([&seen](const int64_t& f) { seen += f; }));
  }
  Run(1);
  // Frame 1 has already run, so the warm-up covers frames 2 to 11 and the counted call 12 to 21.
  // The even-frame filter passes five of those, so both outcomes of Where are measured.
  EXPECT_EQ(Count([&] { Run(10); }), 0);
  EXPECT_GT(seen, 0);
}

TEST_F(SteadyState, TimerTicking) {
  int fired = 0;
  for (int i = 0; i < 100; ++i)
    subs.push_back(
        engine::Timer(1000.f + static_cast<float>(i)).Subscribe([&fired](const int64_t&) { ++fired; }));
  // Over both calls 120 frames pass, about two seconds. The timers of 0.5 to 0.9 seconds fire in
  // the warm-up and those of 1.1 to 1.4 in the counted call, while the hundred timers above stay
  // pending at 1000 seconds or more.
  for (int i = 0; i < 10; ++i)
    subs.push_back(
        engine::TimerRealtime(0.5f + 0.1f * static_cast<float>(i)).Subscribe([&fired](const int64_t&) {
          ++fired;
        }));
  // Includes frames in which timers fire, complete and leave the list.
  EXPECT_EQ(Count([&] { Run(60); }), 0);
  EXPECT_EQ(fired, 10);
}

struct Ping {
  int n;
};

TEST_F(SteadyState, BrokerPublishToExistingSubscribers) {
  engine::MessageBroker broker;
  long sum = 0;
  for (int i = 0; i < 6; ++i)
    subs.push_back(broker.Receive<Ping>().Subscribe([&sum](const Ping& p) { sum += p.n; }));
  subs.push_back(broker.Receive<Ping>()
                     .Where([](const Ping& p) { return p.n > 2; })
                     .Select([](const Ping& p) { return p.n * 2; })
                     .Subscribe([&sum](const int& v) { sum += v; }));
  // The limit is far above the 200 pings published over both calls, so Take does not complete and
  // the subscription stays active while counting.
  subs.push_back(
      broker.Receive<Ping>().Skip(1).Take(1000000).Subscribe([&sum](const Ping& p) { sum += p.n; }));
  EXPECT_EQ(Count([&] {
              for (int i = 0; i < 100; ++i) broker.Publish(Ping{i});
              broker.Publish(42);  // a type nobody receives
            }),
            0);
  EXPECT_GT(sum, 0);
}

TEST_F(SteadyState, ReactivePropertyAndSubjectWithExistingSubscribers) {
  engine::IntReactiveProperty money(0);
  engine::Subject<int> subject;
  long sum = 0;
  for (int i = 0; i < 8; ++i) {
    subs.push_back(money.Subscribe([&sum](const int& v) { sum += v; }));
    subs.push_back(subject.Subscribe([&sum](const int& v) { sum += v; }));
  }
  int v = 0;
  EXPECT_EQ(Count([&] {
              for (int i = 0; i < 100; ++i) {
                // Because v keeps rising across both calls, this is a change each time. One round
                // therefore delivers twice from money, here and by the forced notification, and
                // once from the subject.
                money.SetValue(++v);
                money.SetValue(v);  // unchanged: no delivery
                money.SetValueAndForceNotify(v);
                subject.OnNext(v);
              }
            }),
            0);
  EXPECT_GT(sum, 0);
}

TEST_F(SteadyState, FramesWithObjectBoundSubscriptions) {
  // Component-bound subscriptions are checked every frame for their component's end.
  engine::Subject<int> subject;
  for (int i = 0; i < 50; ++i) {
    engine::GameObject* go = engine.CreateGameObject("bound");
    auto* c = go->AddComponent<Counter>();
    go->AddComponent<Counter>();
    // Both handlers hold the raw pointer c. Binding one to the component and the other to its
    // object is what ends them before c is freed.
    subject.Subscribe([c](const int& v) { c->value += v; }).AddTo(c);
    engine::EveryUpdate().Subscribe([c](const int64_t&) { ++c->value; }).AddTo(go);
  }
  Run(2);
  EXPECT_EQ(Count([&] {
              Run(10);
              subject.OnNext(1);
            }),
            0);
}

}  // namespace
