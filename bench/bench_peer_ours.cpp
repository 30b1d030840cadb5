// Our half of the side-by-side with a general-purpose engine (bench/peer/run.sh builds the other half
// from the counters printed here, so both sides get the same sizes). Every row is a whole frame, warmed
// for kWarmFrames and then timed over exactly kFrames, the same counts the peer's scenes are given.
//
//   BM_PeerUpdate/n        n objects, each with a trivial per-frame Update
//   BM_PeerTimers/n        n objects, each with a routine that waits its own period and counts a fire
//   BM_PeerTriggers/...    trigger boxes on a lattice, trigger spheres walking loops through them
//   BM_PeerEmptyFrame      an engine with nothing in it
//   BM_PeerIdleGameFrame   the shipped yard from a fresh save, nobody touching the screen
//
// Synthetic rows step at 50 Hz, the default fixed step, so each frame holds exactly one physics step on
// both sides; the idle game frame is the game's own 1/60 s.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>

#include "bench/support/fresh_game.h"
#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "engine/physics/physics.h"

namespace {

using namespace engine;

constexpr int kWarmFrames = 600;
constexpr int kFrames = 2000;
constexpr float kStep = 0.02f;

// Deterministic jitter in [0, 1) the peer's scripts compute with the same integers.
float Jitter(int i, int k) { return static_cast<float>((i * 7919 + k * 104729) % 1000) / 1000.f; }

// A timer's period: spread over [0.5, 0.98] s so fires are spread over frames, not all in one.
float TimerPeriod(int i) { return 0.5f + static_cast<float>(i % 25) * 0.02f; }

void Warm(Engine& engine) {
  for (int f = 0; f < kWarmFrames; ++f) engine.Tick(kStep);
}

void Describe(benchmark::State& state, int n) {
  state.counters["n"] = n;
  state.counters["warm"] = kWarmFrames;
  state.counters["frames"] = static_cast<double>(state.iterations());
}

class Spin : public Component {
 public:
  void Update() override { angle += Time::deltaTime(); }
  float angle = 0;
};

void BM_PeerUpdate(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Engine engine;
  for (int i = 0; i < n; ++i) engine.CreateGameObject("spin")->AddComponent<Spin>();
  Warm(engine);
  for (auto _ : state) engine.Tick(kStep);
  Describe(state, n);
}

class Periodic : public Component {
 public:
  float period = 1;
  int64_t* fired = nullptr;
  void Start() override { StartRoutine(Run()); }

 private:
  Routine Run() {
    for (;;) {
      co_await WaitSeconds(period);
      ++*fired;
    }
  }
};

void BM_PeerTimers(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  int64_t fired = 0;  // outlives the engine, whose teardown still runs components
  Engine engine;
  for (int i = 0; i < n; ++i) {
    auto* p = engine.CreateGameObject("timer")->AddComponent<Periodic>();
    p->period = TimerPeriod(i);
    p->fired = &fired;
  }
  Warm(engine);
  const int64_t before = fired;
  for (auto _ : state) engine.Tick(kStep);
  Describe(state, n);
  state.counters["work_per_frame"] = static_cast<double>(fired - before) / static_cast<double>(state.iterations());
}

class Walk : public Component {
 public:
  Vector3 centre{0, 0, 0};
  float radius = 5, phase = 0, speed = 0.3f;
  void FixedUpdate() override {
    phase += speed * Time::fixedDeltaTime();
    transform().SetPosition(centre + Vector3(radius * std::cos(phase), 0.5f, radius * std::sin(phase)));
  }
};

class Tally : public Component {
 public:
  int64_t* events = nullptr;
  void OnTriggerEnter(Collider*) override { ++*events; }
  void OnTriggerExit(Collider*) override { ++*events; }
};

// `zones` boxes of 1.5 x 1 x 1.5 m on a jittered lattice over side x side m; `takers` spheres of 0.4 m
// walking loops of 3-11 m at 1.5 m/s. Every collider hears its own enters and exits.
void BM_PeerTriggers(benchmark::State& state) {
  const int zones = static_cast<int>(state.range(0));
  const int takers = static_cast<int>(state.range(1));
  const float side = static_cast<float>(state.range(2));
  int64_t events = 0;  // outlives the engine: tearing it down delivers the last exits
  Engine engine;
  const int perRow = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(zones))));
  const float spacing = side / static_cast<float>(perRow);
  for (int i = 0; i < zones; ++i) {
    GameObject* go = engine.CreateGameObject("zone");
    const float x = (static_cast<float>(i % perRow) + 0.2f + 0.6f * Jitter(i, 0)) * spacing - side / 2;
    const float z = (static_cast<float>(i / perRow) + 0.2f + 0.6f * Jitter(i, 1)) * spacing - side / 2;
    go->transform().SetPosition(Vector3(x, 0.5f, z));
    auto* box = go->AddComponent<BoxCollider>();
    box->SetSize(Vector3(1.5f, 1, 1.5f));
    box->SetTrigger(true);
    go->AddComponent<Tally>()->events = &events;
  }
  for (int i = 0; i < takers; ++i) {
    GameObject* go = engine.CreateGameObject("taker");
    auto* sphere = go->AddComponent<SphereCollider>();
    sphere->SetRadius(0.4f);
    sphere->SetTrigger(true);
    auto* w = go->AddComponent<Walk>();
    w->centre = Vector3((Jitter(i, 2) - 0.5f) * side * 0.8f, 0, (Jitter(i, 3) - 0.5f) * side * 0.8f);
    w->radius = 3 + 8 * Jitter(i, 4);
    w->phase = 6.2831853f * Jitter(i, 5);
    w->speed = 1.5f / w->radius;
    go->transform().SetPosition(w->centre + Vector3(w->radius * std::cos(w->phase), 0.5f, w->radius * std::sin(w->phase)));
    go->AddComponent<Tally>()->events = &events;
  }
  Warm(engine);
  const int64_t before = events;
  for (auto _ : state) engine.Tick(kStep);
  Describe(state, zones + takers);
  state.counters["zones"] = zones;
  state.counters["takers"] = takers;
  state.counters["side"] = side;
  state.counters["work_per_frame"] = static_cast<double>(events - before) / static_cast<double>(state.iterations());
}

void BM_PeerEmptyFrame(benchmark::State& state) {
  Engine engine;
  Warm(engine);
  for (auto _ : state) engine.Tick(kStep);
  Describe(state, 0);
}

void BM_PeerIdleGameFrame(benchmark::State& state) {
  bench_support::FreshGame game("peer");
  if (!game.Start(state)) return;
  game.host().StepFrames(kWarmFrames);
  for (auto _ : state) game.host().StepFrame();
  Describe(state, 0);
}

BENCHMARK(BM_PeerUpdate)->Arg(10000)->Iterations(kFrames)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PeerTimers)->Arg(10000)->Iterations(kFrames)->Unit(benchmark::kMicrosecond);
// 1.1k colliders on 100 x 100 m and 11k at the same density on 316 x 316 m.
BENCHMARK(BM_PeerTriggers)
    ->ArgNames({"zones", "takers", "side"})
    ->Args({1000, 100, 100})
    ->Args({10000, 1000, 316})
    ->Iterations(kFrames)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PeerEmptyFrame)->Iterations(kFrames)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PeerIdleGameFrame)->Iterations(kFrames)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
