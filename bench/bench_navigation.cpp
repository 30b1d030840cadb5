// Navigation costs on a yard the size of the game's: baking the mesh of a 60 x 60 m yard with fifteen
// machines, relative moves (the joystick's Move every frame), path queries, and a frame of walking
// agents. Counters named per_* read as time per item.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/navigation/navigation.h"

namespace {

using benchmark::Counter;
using namespace engine;

Counter PerItem(benchmark::State& state, double itemsPerIteration) {
  return Counter(static_cast<double>(state.iterations()) * itemsPerIteration, Counter::kIsRate | Counter::kInvert);
}

// Ground 60 x 60 m with its top at y = 0, and fifteen machines of mixed sizes in three rows of five,
// every third one turned; the lanes between them are what agents walk.
void BuildYardScene(Engine& e) {
  GameObject* g = e.CreateGameObject("ground");
  g->transform().SetPosition(Vector3(0, -0.5f, 0));
  g->AddComponent<NavWalkable>()->SetSize(Vector3(60, 1, 60));
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 5; ++col) {
      const int i = row * 5 + col;
      GameObject* m = e.CreateGameObject("machine" + std::to_string(i));
      m->transform().SetPosition(Vector3(-20.f + 10.f * col, 1.5f, -15.f + 15.f * row));
      if (i % 3 == 0) m->transform().SetEulerAngles(Vector3(0, 30, 0));
      m->AddComponent<NavObstacle>()->SetSize(Vector3(2.f + (i % 3), 3, 2.f + (i % 4)));
    }
  }
}

// Points on the walkable lanes, in a fixed order.
std::vector<Vector3> LanePoints(Engine& e) {
  std::vector<Vector3> pts;
  NavMeshHit hit;
  for (float x = -27; x <= 27; x += 4.5f)
    for (float z = -27; z <= 27; z += 4.5f)
      if (Navigation::SamplePosition(e, Vector3(x, 0, z), 0.05f, hit)) pts.push_back(hit.position);
  return pts;
}

void BM_BuildYard(benchmark::State& state) {
  Engine e;
  BuildYardScene(e);
  NavBuildSettings s;
  s.cellSize = static_cast<float>(state.range(0)) / 100.f;
  s.partition = static_cast<NavPartition>(state.range(1));
  NavBuildReport r;
  for (auto _ : state) {
    r = Navigation::Build(e, s);
    if (!r.ok) state.SkipWithError(r.error.c_str());
  }
  state.counters["polygons"] = r.polygons;
  state.counters["grid_cells"] = static_cast<double>(r.gridWidth) * r.gridDepth;
}
// Cell size in centimetres (10 is the default), partition (0 watershed, the default; 1 monotone; 2 layers).
BENCHMARK(BM_BuildYard)
    ->ArgNames({"cell_cm", "partition"})
    ->Args({10, 0})
    ->Args({10, 1})
    ->Args({10, 2})
    ->Args({15, 0})
    ->Args({20, 0})
    ->Unit(benchmark::kMillisecond);

void BM_Move(benchmark::State& state) {
  Engine e;
  BuildYardScene(e);
  Navigation::Build(e);
  GameObject* go = e.CreateGameObject("player");
  go->transform().SetPosition(Vector3(-25, 0, -25));
  auto* agent = go->AddComponent<NavMeshAgent>();
  // A joystick held still for a while then turned: walks into machines and rims and slides along them.
  const Vector3 dirs[] = {{1, 0, 0.3f}, {0.2f, 0, 1}, {-1, 0, 0.1f}, {-0.3f, 0, -1}};
  int n = 0;
  for (auto _ : state) {
    agent->Move(Normalized(dirs[(n / 600) % 4]) * (3.5f / 60.f));
    ++n;
  }
  benchmark::DoNotOptimize(go->transform().position());
  state.counters["per_move"] = PerItem(state, 1);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Move);

void BM_CalculatePath(benchmark::State& state) {
  Engine e;
  BuildYardScene(e);
  Navigation::Build(e);
  const std::vector<Vector3> pts = LanePoints(e);
  NavMeshPath path;
  size_t i = 0;
  for (auto _ : state) {
    const Vector3& a = pts[i % pts.size()];
    const Vector3& b = pts[(i * 7 + pts.size() / 2) % pts.size()];
    Navigation::CalculatePath(e, a, b, path);
    benchmark::DoNotOptimize(path.corners.data());
    ++i;
  }
  state.counters["per_path"] = PerItem(state, 1);
  state.counters["lane_points"] = static_cast<double>(pts.size());
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CalculatePath);

void BM_SetDestination(benchmark::State& state) {
  Engine e;
  BuildYardScene(e);
  Navigation::Build(e);
  const std::vector<Vector3> pts = LanePoints(e);
  GameObject* go = e.CreateGameObject("visitor");
  go->transform().SetPosition(pts[0]);
  auto* agent = go->AddComponent<NavMeshAgent>();
  size_t i = 1;
  for (auto _ : state) {
    agent->SetDestination(pts[(i * 7) % pts.size()]);
    ++i;
  }
  state.counters["per_destination"] = PerItem(state, 1);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SetDestination);

// One frame with this many agents walking between lane points.
void BM_FrameOfWalkingAgents(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  Engine e;
  BuildYardScene(e);
  Navigation::Build(e);
  const std::vector<Vector3> pts = LanePoints(e);
  std::vector<NavMeshAgent*> agents;
  for (int k = 0; k < count; ++k) {
    GameObject* go = e.CreateGameObject("visitor");
    go->transform().SetPosition(pts[static_cast<size_t>(k * 5) % pts.size()]);
    agents.push_back(go->AddComponent<NavMeshAgent>());
  }
  size_t next = 0;
  for (auto _ : state) {
    for (NavMeshAgent* a : agents)
      if (!a->hasPath() || a->remainingDistance() <= 0.01f) a->SetDestination(pts[(next++ * 11) % pts.size()]);
    e.Tick(1.f / 60);
  }
  state.counters["per_agent"] = PerItem(state, count);
}
BENCHMARK(BM_FrameOfWalkingAgents)->Arg(1)->Arg(20)->Arg(100);

}  // namespace

BENCHMARK_MAIN();
