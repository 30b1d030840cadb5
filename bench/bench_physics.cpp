// Physics fixed-step cost in a yard: trigger zones spread over the ground and trigger "takers" walking
// through them, as the item givers and the characters of the game are. Zones and takers scale together
// with the yard's area (same density), so the time per step should grow about linearly with the count;
// the "SameYard" rows pack the 10x count into the original 100 x 100 m to show what density costs.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "engine/core/engine.h"
#include "engine/physics/physics.h"

namespace {

using namespace engine;

// Walks a fixed loop around its own centre, like a character doing its rounds.
class Walker : public Component {
 public:
  Vector3 centre{0, 0, 0};
  float radius = 5, phase = 0, speed = 0.3f;  // radians per second
  void FixedUpdate() override {
    phase += speed * 0.02f;
    transform().SetPosition(centre + Vector3(radius * std::cos(phase), 0.5f, radius * std::sin(phase)));
  }
};

class Counter : public Component {
 public:
  int64_t events = 0;
  void OnTriggerEnter(Collider*) override { ++events; }
  void OnTriggerExit(Collider*) override { ++events; }
};

struct Yard {
  std::unique_ptr<Engine> engine;
  std::vector<Counter*> counters;
  PhysicsSystem* world = nullptr;
};

// `zones` trigger boxes on a jittered lattice over side x side metres, `takers` trigger spheres walking.
Yard MakeYard(int zones, int takers, float side) {
  Yard y;
  y.engine = std::make_unique<Engine>();
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> unit(0, 1);
  const int perRow = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(zones))));
  const float spacing = side / perRow;
  for (int i = 0; i < zones; ++i) {
    GameObject* go = y.engine->CreateGameObject("zone");
    const float x = (i % perRow + 0.2f + 0.6f * unit(rng)) * spacing - side / 2;
    const float z = (i / perRow + 0.2f + 0.6f * unit(rng)) * spacing - side / 2;
    go->transform().SetPosition(Vector3(x, 0.5f, z));
    auto* box = go->AddComponent<BoxCollider>();
    box->SetSize(Vector3(1.5f, 1, 1.5f));
    box->SetTrigger(true);
    y.counters.push_back(go->AddComponent<Counter>());
  }
  for (int i = 0; i < takers; ++i) {
    GameObject* go = y.engine->CreateGameObject("taker");
    auto* s = go->AddComponent<SphereCollider>();
    s->SetRadius(0.4f);
    s->SetTrigger(true);
    auto* w = go->AddComponent<Walker>();
    w->centre = Vector3((unit(rng) - 0.5f) * side * 0.8f, 0, (unit(rng) - 0.5f) * side * 0.8f);
    w->radius = 3 + 8 * unit(rng);
    w->phase = 6.2831853f * unit(rng);
    w->speed = 1.5f / w->radius;  // walking pace, 1.5 m/s
    y.counters.push_back(go->AddComponent<Counter>());
  }
  y.world = &PhysicsSystem::Of(*y.engine);
  // Warm up: every cell the walkers visit exists, buffers have their size.
  for (int f = 0; f < 600; ++f) y.engine->Tick(0.02f);
  return y;
}

// One iteration = one frame of exactly one fixed step (FixedUpdate moves the takers, then physics).
void BM_FixedStep(benchmark::State& state) {
  const int zones = static_cast<int>(state.range(0));
  const int takers = static_cast<int>(state.range(1));
  const float side = static_cast<float>(state.range(2));
  Yard y = MakeYard(zones, takers, side);
  int64_t events = 0, narrow = 0, pairs = 0;
  for (Counter* c : y.counters) events -= c->events;  // only those heard while measured
  for (auto _ : state) {
    y.engine->Tick(0.02f);
    narrow += y.world->stats().narrowPhaseChecks;
    pairs += y.world->stats().triggerPairs;
  }
  for (Counter* c : y.counters) events += c->events;
  const double steps = static_cast<double>(state.iterations());
  state.counters["colliders"] = zones + takers;
  state.counters["narrow/step"] = narrow / steps;
  state.counters["pairs/step"] = pairs / steps;
  state.counters["events/step"] = events / steps;
}

// Same density: 1,000 zones on 100 x 100 m, 10,000 on 316 x 316 m, 100,000 (110k colliders) on 1 km².
BENCHMARK(BM_FixedStep)
    ->ArgNames({"zones", "takers", "side"})
    ->Args({1000, 100, 100})
    ->Args({3000, 300, 173})
    ->Args({10000, 1000, 316})
    ->Args({100000, 10000, 1000})
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// Ten times the count in the original yard: ten times denser, so more real pairs per collider.
BENCHMARK(BM_FixedStep)
    ->Name("BM_FixedStep_SameYard")
    ->ArgNames({"zones", "takers", "side"})
    ->Args({10000, 1000, 100})
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// A collider leaving the world while `pairs` other trigger pairs stand, as an item picked up from a full
// yard does: one iteration disables one taker inside its zone and enables it again. What leaving costs
// should not depend on the pairs it is not part of.
void BM_LeaveAmongPairs(benchmark::State& state) {
  Engine engine;
  const int pairs = static_cast<int>(state.range(0));
  const int perRow = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(pairs))));
  std::vector<Collider*> takers;
  for (int i = 0; i < pairs; ++i) {
    const Vector3 at((i % perRow) * 4.f, 0.5f, (i / perRow) * 4.f);
    GameObject* zone = engine.CreateGameObject("zone");
    zone->transform().SetPosition(at);
    auto* box = zone->AddComponent<BoxCollider>();
    box->SetSize(Vector3(1.5f, 1, 1.5f));
    box->SetTrigger(true);
    GameObject* taker = engine.CreateGameObject("taker");
    taker->transform().SetPosition(at);
    auto* s = taker->AddComponent<SphereCollider>();
    s->SetRadius(0.4f);
    s->SetTrigger(true);
    takers.push_back(s);
  }
  for (int f = 0; f < 3; ++f) engine.Tick(0.02f);
  PhysicsSystem& world = PhysicsSystem::Of(engine);
  size_t k = 0;
  for (auto _ : state) {
    Collider* c = takers[k++ % takers.size()];
    c->SetEnabled(false);
    c->SetEnabled(true);
  }
  state.counters["pairs"] = world.stats().triggerPairs;
}
BENCHMARK(BM_LeaveAmongPairs)->ArgName("pairs")->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// Pulls its body towards the pile point, as a magnet gathering loot does.
class Pull : public Component {
 public:
  void FixedUpdate() override {
    Vector3 d = -transform().position();
    d.y = 0;
    const float pull = std::min(8.f * Magnitude(d), 15.f);
    if (pull > 1e-3f) GetComponent<Rigidbody>()->AddForce(Normalized(d) * pull);
  }
};

// Loot on the ground: `bodies` spheres dropped on a pile point; either left alone (they fall asleep,
// the common case in the yard) or pulled together the whole time (every body awake and in contact).
void BM_Loot(benchmark::State& state) {
  Engine engine;
  const int count = static_cast<int>(state.range(0));
  const bool pulled = state.range(1) != 0;
  for (int i = 0; i < count; ++i) {
    GameObject* go = engine.CreateGameObject("loot");
    go->transform().SetPosition(
        Vector3((i % 10) * 0.6f - 3, 0.3f + (i / 100) * 0.5f, ((i / 10) % 10) * 0.6f - 3));
    go->AddComponent<SphereCollider>()->SetRadius(0.2f);
    go->AddComponent<Rigidbody>()->SetDrag(0.5f);
    if (pulled) go->AddComponent<Pull>();
  }
  for (int f = 0; f < 500; ++f) engine.Tick(0.02f);
  PhysicsSystem& world = PhysicsSystem::Of(engine);
  for (auto _ : state) engine.Tick(0.02f);
  state.counters["awake"] = world.stats().awakeBodies;
  state.counters["contacts"] = world.stats().contacts;
}
BENCHMARK(BM_Loot)
    ->ArgNames({"bodies", "pulled"})
    ->Args({200, 0})
    ->Args({20, 1})
    ->Args({200, 1})
    ->Args({2000, 0})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
