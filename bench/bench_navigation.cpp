// Navigation costs on a yard the size of the game's: baking the mesh of a 60 x 60 m yard with fifteen
// machines (whole, and in tiles), rebaking after one machine appears, relative moves (the joystick's
// Move every frame), path queries, and a frame of walking agents. Counters named per_* read as time per
// item.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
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
  s.tileSize = static_cast<float>(state.range(2)) / 10.f;
  NavBuildReport r;
  for (auto _ : state) {
    r = Navigation::Build(e, s);
    if (!r.ok) state.SkipWithError(r.error.c_str());
  }
  state.counters["polygons"] = r.polygons;
  state.counters["grid_cells"] = static_cast<double>(r.gridWidth) * r.gridDepth;
  state.counters["tiles"] = r.tiles;
}
// Cell size in centimetres (10 is the default), partition (0 watershed, the default; 1 monotone; 2 layers),
// tile side in decimetres (0: one tile, the default). The game's yard bakes 15 cm cells in 9.6 m tiles.
BENCHMARK(BM_BuildYard)
    ->ArgNames({"cell_cm", "partition", "tile_dm"})
    ->Args({10, 0, 0})
    ->Args({10, 1, 0})
    ->Args({10, 2, 0})
    ->Args({15, 0, 0})
    ->Args({20, 0, 0})
    ->Args({15, 0, 48})
    ->Args({15, 0, 72})
    ->Args({15, 0, 96})
    ->Args({15, 0, 144})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The yard's settings at a given tile side (decimetres).
NavBuildSettings TiledSettings(int64_t tileDm) {
  NavBuildSettings s;
  s.agentRadius = 0.45f;
  s.cellSize = 0.15f;
  s.tileSize = static_cast<float>(tileDm) / 10.f;
  s.rebakeTilesPerFrame = 1000;  // every changed tile in the call, so the figure is the whole rebake
  return s;
}

// A crate well inside one tile appears and goes: the rebake bakes that tile alone (tiles_baked), from
// its cached floor.
void BM_RebakeOneTile(benchmark::State& state) {
  Engine e;
  BuildYardScene(e);
  const NavBuildSettings s = TiledSettings(state.range(0));
  if (!Navigation::Build(e, s).ok) return state.SkipWithError("build");
  const nav_detail::TileGrid& g = NavigationSystem::Of(e).grid();
  // The centre of the tile that holds the yard's free corner at (-25, -25).
  const int tx = static_cast<int>((-25.f - g.bmin[0]) / (g.cs * g.tileCellsX));
  const int tz = static_cast<int>((-25.f - g.bmin[2]) / (g.cs * g.tileCellsZ));
  GameObject* crate = e.CreateGameObject("crate");
  crate->transform().SetPosition(Vector3(g.bmin[0] + (tx + 0.5f) * g.cs * g.tileCellsX, 0.5f,
                                         g.bmin[2] + (tz + 0.5f) * g.cs * g.tileCellsZ));
  crate->AddComponent<NavObstacle>()->SetSize(Vector3(1, 1, 1));
  NavBuildReport r;
  for (auto _ : state) {
    crate->SetActive(!crate->activeSelf());
    r = Navigation::Rebake(e, s);
    if (!r.ok) state.SkipWithError(r.error.c_str());
  }
  state.counters["tiles_baked"] = r.tilesBaked;
}
BENCHMARK(BM_RebakeOneTile)->ArgName("tile_dm")->Arg(48)->Arg(72)->Arg(96)->Arg(144)->Unit(benchmark::kMillisecond);

// A scene's first bake in the game's tiles, each in a new Engine: from nothing (0); with the floor
// prepared just before, so the bake waits for what is left of it (1); and with the floor prepared while
// the rest of a scene is made, the preparation finished outside the timing (2): the wait a scene
// builder's call saves, at best.
void BM_FirstBake(benchmark::State& state) {
  const NavBuildSettings s = TiledSettings(96);
  const int64_t mode = state.range(0);
  const int tiles = [&] {
    Engine e;
    BuildYardScene(e);
    return Navigation::Build(e, s).tiles;
  }();
  NavBuildReport r;
  for (auto _ : state) {
    state.PauseTiming();
    auto e = std::make_unique<Engine>();
    BuildYardScene(*e);
    if (mode > 0) Navigation::PrepareFloor(*e, s);
    if (mode > 1)
      while (NavigationSystem::Of(*e).floorsPrepared() < tiles) std::this_thread::yield();
    state.ResumeTiming();
    r = Navigation::Build(*e, s);
    state.PauseTiming();
    if (!r.ok) state.SkipWithError(r.error.c_str());
    e.reset();
    state.ResumeTiming();
  }
  state.counters["tiles"] = r.tiles;
}
BENCHMARK(BM_FirstBake)->ArgName("floor")->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

// The frames after a purchase with 20 agents walking: a 4 x 4 m machine appears where two tiles meet,
// the rebake is asked for in that frame, and frames run until its tiles are swapped in. Time is the
// longest of those frames (manual time); frames counts them. Tile side 0 is the whole-yard bake.
void BM_PurchaseFrame(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  Engine e;
  BuildYardScene(e);
  NavBuildSettings s = TiledSettings(state.range(0));
  s.rebakeTilesPerFrame = static_cast<int>(state.range(1));
  if (!Navigation::Build(e, s).ok) return state.SkipWithError("build");
  const std::vector<Vector3> pts = LanePoints(e);
  std::vector<NavMeshAgent*> agents;
  for (int k = 0; k < 20; ++k) {
    GameObject* go = e.CreateGameObject("visitor");
    go->transform().SetPosition(pts[static_cast<size_t>(k * 5) % pts.size()]);
    agents.push_back(go->AddComponent<NavMeshAgent>());
  }
  GameObject* machine = e.CreateGameObject("bought");
  machine->transform().SetPosition(Vector3(-25.f + 9.6f, 1.5f, 0));
  machine->AddComponent<NavObstacle>()->SetSize(Vector3(4, 3, 4));
  machine->SetActive(false);
  Navigation::Rebake(e, s);
  NavigationSystem& nav = NavigationSystem::Of(e);
  size_t next = 0;
  int frames = 0;
  auto frame = [&](bool purchase) {
    const auto t0 = Clock::now();
    for (NavMeshAgent* a : agents)
      if (!a->hasPath() || a->remainingDistance() <= 0.01f) a->SetDestination(pts[(next++ * 11) % pts.size()]);
    // As in the yard: the machine appears during the frame and the keeper asks for the rebake late in it.
    if (purchase) machine->SetActive(!machine->activeSelf());
    e.Tick(1.f / 60);
    if (purchase) Navigation::Rebake(e, s);
    return std::chrono::duration<double>(Clock::now() - t0).count();
  };
  for (auto _ : state) {
    double longest = frame(true);
    frames = 1;
    while (nav.pendingTiles() > 0) {
      longest = std::max(longest, frame(false));
      ++frames;
    }
    state.SetIterationTime(longest);
  }
  state.counters["frames"] = frames;
  state.counters["tiles_swapped"] = static_cast<double>(nav.lastRebakedTiles().size());
}
BENCHMARK(BM_PurchaseFrame)
    ->ArgNames({"tile_dm", "per_frame"})
    ->Args({0, 1})
    ->Args({96, 1})
    ->Args({96, 2})
    ->Args({96, 1000})
    ->Args({72, 2})
    ->UseManualTime()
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
