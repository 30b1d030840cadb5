// Engine core costs in a steady frame: Update dispatch, event raise, routine resume, an empty tick,
// resolving weak handles and moving a transform with a subtree below it. Counters named per_* read as
// time per item (ns when printed with "n").
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/event.h"
#include "engine/core/time.h"

namespace {

using benchmark::Counter;

// Trivial work, so the figure is the dispatch itself.
class Spinner : public engine::Component {
 public:
  void Update() override { angle += engine::Time::deltaTime(); }
  float angle = 0;
};

// Time per item: iterations * items per iteration, as an inverted rate.
Counter PerItem(benchmark::State& state, double itemsPerIteration) {
  return Counter(static_cast<double>(state.iterations()) * itemsPerIteration, Counter::kIsRate | Counter::kInvert);
}

void BM_UpdateDispatch(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const int perObject = static_cast<int>(state.range(1));
  engine::Engine engine;
  for (int i = 0; i < count / perObject; ++i) {
    engine::GameObject* go = engine.CreateGameObject("o");
    for (int k = 0; k < perObject; ++k) go->AddComponent<Spinner>();
  }
  engine.Tick(1.f / 60);  // Start
  for (auto _ : state) engine.Tick(1.f / 60);
  state.counters["per_component"] = PerItem(state, count);
}
// 10,000 components, one per object and ten per object.
BENCHMARK(BM_UpdateDispatch)->Args({10000, 1})->Args({10000, 10})->Unit(benchmark::kMicrosecond);

// 10,000 components of which only every `stride`-th one runs: the rest sit on inactive objects or are
// disabled, half and half, as most of a game's per-frame components wait for their moment. The walk
// costs what runs.
void BM_UpdateDispatchMostlyIdle(benchmark::State& state) {
  const int count = 10000;
  const int stride = static_cast<int>(state.range(0));
  engine::Engine engine;
  std::vector<Spinner*> spinners;
  for (int i = 0; i < count; ++i) spinners.push_back(engine.CreateGameObject("o")->AddComponent<Spinner>());
  engine.Tick(1.f / 60);  // Start
  for (int i = 0; i < count; ++i) {
    if (i % stride == 0) continue;
    if (i % 2)
      spinners[i]->gameObject()->SetActive(false);
    else
      spinners[i]->SetEnabled(false);
  }
  engine.Tick(1.f / 60);
  for (auto _ : state) engine.Tick(1.f / 60);
  state.counters["per_running"] = PerItem(state, count / stride);
}
BENCHMARK(BM_UpdateDispatchMostlyIdle)->Arg(4)->Arg(100)->Unit(benchmark::kMicrosecond);

// A search by type in a scene of `count` objects, a few of which hold the type asked for: the cost
// follows the answer, not the scene.
class Needle : public engine::Component {};
void BM_FindObjectsOfType(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  engine::Engine engine;
  for (int i = 0; i < count; ++i) {
    engine::GameObject* go = engine.CreateGameObject("o");
    go->AddComponent<Spinner>();
    if (i % 1000 == 0) go->AddComponent<Needle>();
  }
  std::vector<Needle*> found;
  for (auto _ : state) {
    found.clear();
    engine.FindObjectsOfType(found, true);
    benchmark::DoNotOptimize(found.data());
  }
  state.counters["found"] = static_cast<double>(found.size());
}
BENCHMARK(BM_FindObjectsOfType)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kNanosecond);

void BM_EventRaise8(benchmark::State& state) {
  engine::Event<int> event;
  int sum = 0;
  for (int i = 0; i < 8; ++i) event.Subscribe([&sum, i](int v) { sum += v ^ i; });
  int v = 0;
  for (auto _ : state) {
    event.Raise(++v);
    benchmark::DoNotOptimize(sum);
  }
  state.counters["per_subscriber"] = PerItem(state, 8);
}
BENCHMARK(BM_EventRaise8);

engine::Routine EveryFrame(int* ticks) {
  for (;;) {
    ++*ticks;
    co_await engine::NextFrame{};
  }
}

// The routine phase alone: 1,000 routines, each awaiting the next frame.
void BM_RoutineResume(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  engine::Engine engine;
  engine::GameObject* go = engine.CreateGameObject("owner");
  auto* owner = go->AddComponent<engine::Component>();
  int ticks = 0;
  for (int i = 0; i < count; ++i) owner->StartRoutine(EveryFrame(&ticks));
  engine::RoutineScheduler& routines = engine.routines();
  int64_t frame = engine.time().frameCount;
  for (auto _ : state) {
    ++frame;
    routines.Step(frame, frame / 60.0, frame / 60.0);
  }
  benchmark::DoNotOptimize(ticks);
  state.counters["per_resume"] = PerItem(state, count);
}
BENCHMARK(BM_RoutineResume)->Arg(1000);

// The same routines inside whole frames, for the cost of a frame that has only routines.
void BM_TickWithRoutines(benchmark::State& state) {
  engine::Engine engine;
  auto* owner = engine.CreateGameObject("owner")->AddComponent<engine::Component>();
  int ticks = 0;
  for (int i = 0; i < 1000; ++i) owner->StartRoutine(EveryFrame(&ticks));
  for (auto _ : state) engine.Tick(1.f / 60);
  benchmark::DoNotOptimize(ticks);
  state.counters["per_resume"] = PerItem(state, 1000);
}
BENCHMARK(BM_TickWithRoutines);

void BM_EmptyTick(benchmark::State& state) {
  engine::Engine engine;
  for (auto _ : state) engine.Tick(1.f / 60);
}
BENCHMARK(BM_EmptyTick);

// Weak handles: the O(1) check game code pays on every stored reference it reads.
void BM_RefResolve(benchmark::State& state) {
  engine::Engine engine;
  std::vector<engine::Ref<engine::GameObject>> refs;
  for (int i = 0; i < 10000; ++i) refs.emplace_back(engine.CreateGameObject("o"));
  for (int i = 0; i < 10000; i += 2) engine.Destroy(refs[i].get());
  engine.Tick(1.f / 60);
  for (auto _ : state) {
    int live = 0;
    for (auto& r : refs) live += r ? 1 : 0;
    benchmark::DoNotOptimize(live);
  }
  state.counters["per_ref"] = PerItem(state, 10000);
}
BENCHMARK(BM_RefResolve);

// A character carrying a stack, as the worker does: `items` items under its hand, each a model with
// two parts. Each iteration moves the character, as a walk does every frame, then reads the versions of
// the top item's part (a viewer of it) and, with the second argument, of every part (everything read).
void BM_MoveCarrier(benchmark::State& state) {
  engine::Engine engine;
  engine::GameObject* carrier = engine.CreateGameObject("Carrier");
  engine::GameObject* hand = engine.CreateGameObject("Hand", &carrier->transform());
  std::vector<engine::Transform*> parts;
  for (int i = 0; i < state.range(0); ++i) {
    engine::GameObject* item = engine.CreateGameObject("Item", &hand->transform());
    engine::GameObject* model = engine.CreateGameObject("Model", &item->transform());
    for (int k = 0; k < 2; ++k) parts.push_back(&engine.CreateGameObject("Part", &model->transform())->transform());
  }
  const bool readAll = state.range(1) != 0;
  float x = 0;
  uint64_t sum = 0;
  for (auto _ : state) {
    carrier->transform().SetLocalPosition({x += 0.01f, 0, 0});
    if (readAll)
      for (const engine::Transform* t : parts) sum += t->version();
    else
      sum += parts.back()->version();
  }
  benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_MoveCarrier)->Args({10, 0})->Args({100, 0})->Args({100, 1})->Unit(benchmark::kNanosecond);

}  // namespace

BENCHMARK_MAIN();
