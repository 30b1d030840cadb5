// Costs of the reactive layer's steady-state paths. The frame streams are timed through the system's own
// phase call, so the figures leave out the rest of the Engine's frame.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "engine/core/engine.h"
#include "engine/reactive/reactive.h"

namespace {

using engine::Disposable;
using engine::ReactiveSystem;

// Length of the single warm-up Tick each engine-based bench runs; the timed loops call the phase
// directly and pass no frame time.
constexpr float kFrame = 1.f / 60.f;

// Watchers over plain values; range(1) = 1: every value changes every frame, 0: none does.
void BM_ObserveEveryValueChanged_Poll(benchmark::State& state) {
  const auto n = static_cast<size_t>(state.range(0));
  const bool changing = state.range(1) != 0;
  engine::Engine e;
  std::vector<int> values(n);
  std::vector<Disposable> subs;
  int64_t sink = 0;
  // Each getter holds a reference to the vector and its own index. The vector has its full size
  // already, so nothing moves while the watchers read it.
  for (size_t i = 0; i < n; ++i)
    subs.push_back(engine::ObserveEveryValueChanged([&values, i] {
                     return values[i];
                   }).Subscribe([&sink](const int& v) { sink += v; }));
  // One whole engine frame runs before timing starts, which keeps first-frame work out of the
  // steady-state figures.
  e.Tick(kFrame);
  ReactiveSystem& rx = ReactiveSystem::Get();
  int frame = 0;
  for (auto _ : state) {
    if (changing) {
      // Raised before it is written, so the first timed round stores 1 over the initial 0 and each
      // later round differs from the one before. These n stores are inside the timed part.
      ++frame;
      for (int& v : values) v = frame;
    }
    rx.OnAfterUpdate();
  }
  benchmark::DoNotOptimize(sink);
  // The flags make this elapsed time / (n * iterations), the time for one watcher in one frame: a
  // 5 us phase with 1000 watchers reads as 5 ns.
  state.counters["per_watcher"] = benchmark::Counter(
      static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ObserveEveryValueChanged_Poll)->Args({1000, 0})->Args({1000, 1});

// The same, bound to a component (a Ref check per watcher per frame).
struct Hp : engine::Component {
  int value = 0;
};
void BM_ObserveEveryValueChanged_PollBound(benchmark::State& state) {
  const auto n = static_cast<size_t>(state.range(0));
  engine::Engine e;
  std::vector<Hp*> hps;
  std::vector<Disposable> subs;
  int64_t sink = 0;
  for (size_t i = 0; i < n; ++i) {
    auto* hp = e.CreateGameObject("unit")->AddComponent<Hp>();
    hps.push_back(hp);
    // The component is handed to the getter as an argument, so the lambda captures no pointer of
    // its own.
    subs.push_back(engine::ObserveEveryValueChanged(hp, [](Hp& h) {
                     return h.value;
                   }).Subscribe([&sink](const int& v) { sink += v; }));
  }
  e.Tick(kFrame);
  ReactiveSystem& rx = ReactiveSystem::Get();
  // No value is written here, so this compares with the unchanging {1000, 0} case above.
  for (auto _ : state) rx.OnAfterUpdate();
  benchmark::DoNotOptimize(sink);
  state.counters["per_watcher"] = benchmark::Counter(
      static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ObserveEveryValueChanged_PollBound)->Arg(1000);

void BM_EveryUpdate_Delivery(benchmark::State& state) {
  const auto n = static_cast<int>(state.range(0));
  engine::Engine e;
  std::vector<Disposable> subs;
  int64_t sink = 0;
  for (int i = 0; i < n; ++i)
    subs.push_back(engine::EveryUpdate().Subscribe([&sink](const int64_t& f) { sink += f; }));
  e.Tick(kFrame);
  ReactiveSystem& rx = ReactiveSystem::Get();
  for (auto _ : state) rx.OnAfterUpdate();
  benchmark::DoNotOptimize(sink);
  state.counters["per_subscriber"] = benchmark::Counter(
      static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
// A fixed cost per phase call is shared out among the subscribers: at 1 it falls wholly on one, at
// 64 each carries a 64th. The spread tells it from the delivery cost.
BENCHMARK(BM_EveryUpdate_Delivery)->Arg(1)->Arg(8)->Arg(64);

// Pending timers that do not fire: the cost of carrying them from frame to frame.
void BM_Timer_Ticking(benchmark::State& state) {
  const auto n = static_cast<int>(state.range(0));
  engine::Engine e;
  std::vector<Disposable> subs;
  for (int i = 0; i < n; ++i) subs.push_back(engine::Timer(1e6f).Subscribe([](const int64_t&) {}));
  e.Tick(kFrame);
  ReactiveSystem& rx = ReactiveSystem::Get();
  for (auto _ : state) rx.OnAfterUpdate();
  state.counters["per_timer"] = benchmark::Counter(
      static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Timer_Ticking)->Arg(100);

struct Ping {
  int n;
};

void BM_Broker_Publish(benchmark::State& state) {
  const auto n = static_cast<int>(state.range(0));
  const bool filtered = state.range(1) != 0;
  // No Engine is needed here. The subscriptions are declared after the broker, so they are
  // destroyed before it.
  engine::MessageBroker broker;
  std::vector<Disposable> subs;
  int64_t sink = 0;
  for (int i = 0; i < n; ++i) {
    // With eight receivers each message passes exactly one filter: Ping{11} gives 11 % 8 = 3, so
    // only receiver 3 adds to the sum. Eight predicates run for one delivery, against eight
    // deliveries unfiltered.
    if (filtered)
      subs.push_back(broker.Receive<Ping>()
                         .Where([i](const Ping& p) { return p.n % 8 == i % 8; })
                         .Subscribe([&sink](const Ping& p) { sink += p.n; }));
    else
      subs.push_back(broker.Receive<Ping>().Subscribe([&sink](const Ping& p) { sink += p.n; }));
  }
  int k = 0;
  for (auto _ : state) broker.Publish(Ping{++k});
  benchmark::DoNotOptimize(sink);
}
BENCHMARK(BM_Broker_Publish)->Args({8, 0})->Args({8, 1});

void BM_ReactiveProperty_SetValue(benchmark::State& state) {
  const auto n = static_cast<int>(state.range(0));
  engine::IntReactiveProperty p(0);
  std::vector<Disposable> subs;
  int64_t sink = 0;
  for (int i = 0; i < n; ++i) subs.push_back(p.Subscribe([&sink](const int& v) { sink += v; }));
  int v = 0;
  // Starts from the property's own 0 and is raised first, so no call sets the value already held.
  for (auto _ : state) p.SetValue(++v);
  // Makes the sum count as used, so the compiler cannot drop the subscribers' additions.
  benchmark::DoNotOptimize(sink);
}
// The time reported is for one set reaching all eight subscribers, not per subscriber.
BENCHMARK(BM_ReactiveProperty_SetValue)->Arg(8);

}  // namespace

BENCHMARK_MAIN();
