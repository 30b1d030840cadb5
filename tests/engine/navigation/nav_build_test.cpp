// Baking the mesh: what the sources become (floor, cut-outs kept a radius away), which sources count,
// slopes and steps, rebuilding, and what a scene load does to the mesh.
#include <gtest/gtest.h>
#include <recastnavigation/DetourAlloc.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/log.h"
#include "nav_test_support.h"

namespace engine::nav_test {
namespace {

// --- The yard ---------------------------------------------------------------------------------------

TEST_F(NavTest, YardBakesFromItsGroundAndMachine) {
  BuildYard();
  EXPECT_EQ(report.walkableSources, 1);
  EXPECT_EQ(report.obstacleSources, 1);
  // A box has six faces of two triangles each, and these are the ground's. The machine is counted
  // as an obstacle and adds none.
  EXPECT_EQ(report.triangles, 12);
  EXPECT_EQ(report.gridWidth, 204);  // 20 m in 0.1 m columns, two spare each side
  EXPECT_EQ(report.gridDepth, 204);
  EXPECT_GT(report.polygons, 4);  // a ring around a hole takes at least four convex pieces
  EXPECT_TRUE(nav().hasMesh());
  EXPECT_TRUE(report.error.empty());
}

struct Probe {
  Vector3 point;
  bool onMesh;
};

TEST_F(NavTest, MeshCoversTheGroundExceptTheMachineAndARadiusAroundEveryEdge) {
  BuildYard();
  const std::vector<Probe> probes = {
      {{5, 0, 5}, true},        {{-9, 0, 9}, true},       {{0, 0, 6}, true},
      {{2.6f, 0, 0}, true},     {{0, 0, -2.6f}, true},    {{-2.6f, 0, 1.9f}, true},
      {{0, 0, 0}, false},       {{1.9f, 0, 1.9f}, false},  // inside the machine
      {{2.2f, 0, 0}, false},    {{0, 0, -2.3f}, false},    // closer to a face than the radius
      {{-9.8f, 0, 0}, false},   {{0, 0, 9.7f}, false},     // closer to the ground's edge than the radius
      {{12, 0, 0}, false},
  };
  for (const Probe& p : probes) {
    NavMeshHit hit;
    // A search radius of 1 cm makes this a test of the point itself: sampling cannot slide over to
    // mesh further away and report a hit.
    const bool on = Navigation::SamplePosition(engine, p.point, 0.01f, hit);
    EXPECT_EQ(on, p.onMesh) << p.point.x << ", " << p.point.z;
    if (on) {
      EXPECT_NEAR(hit.position.y, 0.f, 1e-3f) << "the floor is at y = 0";
    }
  }
}

TEST_F(NavTest, FloorHeightsComeOutExactForFloorsOnCellHeightMultiples) {
  const std::vector<float> tops = {0.f, 0.5f, 1.25f, -3.f};
  for (float top : tops) {
    // A fresh Engine for each height, so that no earlier floor is part of the bake.
    Engine e;
    GameObject* go = e.CreateGameObject("ground");
    // The box is 1 m thick, so its centre lies half a metre under the top that is walked on.
    go->transform().SetPosition(Vector3(0, top - 0.5f, 0));
    go->AddComponent<NavWalkable>()->SetSize(Vector3(10, 1, 10));
    ASSERT_TRUE(Navigation::Build(e).ok);
    NavMeshHit hit;
    ASSERT_TRUE(Navigation::SamplePosition(e, Vector3(1, top, 1), 0.1f, hit)) << top;
    EXPECT_NEAR(hit.position.y, top, 1e-3f);
  }
}

TEST_F(NavTest, BuildWithoutFloorFailsSaysWhyAndDropsTheOldMesh) {
  MemoryLogSink log;
  AddLogSink(&log);
  BuildYard();
  NavMeshAgent* agent = Agent(Vector3(5, 0, 5));
  ASSERT_TRUE(agent->isOnNavMesh());
  for (auto& go : engine.objects())
    if (go->name() == "ground") go->SetActive(false);
  // The machine is still active, but an obstacle alone gives nothing to walk on, so the build has
  // to fail.
  const NavBuildReport r = Navigation::Build(engine);
  RemoveLogSink(&log);
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.error.find("NavWalkable"), std::string::npos) << r.error;
  EXPECT_TRUE(log.Contains("Navigation mesh not built: " + r.error));
  // A failed build does not leave the previous mesh in use. The agent that stood on it is off the
  // mesh as well and refuses destinations.
  EXPECT_FALSE(nav().hasMesh());
  EXPECT_FALSE(agent->isOnNavMesh());
  EXPECT_FALSE(agent->SetDestination(Vector3(-5, 0, -5)));
}

TEST_F(NavTest, BadSettingsFailTheBuild) {
  Ground();
  const std::vector<std::pair<const char*, NavBuildSettings>> cases = [] {
    std::vector<std::pair<const char*, NavBuildSettings>> v;
    NavBuildSettings s;
    // Each entry starts again from the defaults, so the settings named in its label are the only
    // ones that differ.
    s.cellSize = 0;
    v.push_back({"zero cell size", s});
    s = {};
    // Detour polygons hold at most six vertices.
    s.maxVertsPerPoly = 7;
    v.push_back({"seven vertices a polygon", s});
    s = {};
    s.agentHeight = -1;
    v.push_back({"negative height", s});
    s = {};
    // The ground reaches 10 m from its centre, so 11 m taken off each edge leaves nothing.
    s.agentRadius = 11;  // erodes the 20 m ground away entirely
    v.push_back({"radius wider than the floor", s});
    s = {};
    s.tileSize = 0.5f;  // five cells: too small for the border each tile reads
    v.push_back({"tile under eight cells", s});
    s = {};
    s.tileSize = -1;
    v.push_back({"negative tile size", s});
    s = {};
    s.tileSize = 4;
    s.agentRadius = 11;
    v.push_back({"radius wider than the floor, in tiles", s});
    return v;
  }();
  for (const auto& [name, settings] : cases) {
    const NavBuildReport r = Navigation::Build(engine, settings);
    EXPECT_FALSE(r.ok) << name;
    EXPECT_FALSE(r.error.empty()) << name;
    // The failure must leave no mesh behind, whether the settings were rejected or the bake came
    // out empty.
    EXPECT_FALSE(nav().hasMesh()) << name;
  }
}

// --- Which sources count ----------------------------------------------------------------------------

struct SourceCase {
  const char* name;
  // Applied when all the sources exist and before the build, which must look at their state at
  // that moment.
  void (*change)(GameObject* ground, GameObject* machine, Engine& e);
  int walkables, obstacles;
  bool centreWalkable;  // whether the machine's middle is floor
};

// One test for each SourceCase, on its own engine, so a change made by one row cannot reach the
// next.
class Sources : public NavTest, public ::testing::WithParamInterface<SourceCase> {};

TEST_P(Sources, OnlyActiveEnabledLiveOnesCount) {
  const SourceCase& c = GetParam();
  GameObject* ground = Ground();
  GameObject* machine = Obstacle(machineCenter, machineSize);
  // A second floor, so that the first one's removal still leaves something to bake.
  GameObject* annex = Ground(Vector3(0, -0.5f, 20), Vector3(20, 1, 10));
  (void)annex;
  c.change(ground, machine, engine);
  const NavBuildReport r = Navigation::Build(engine);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.walkableSources, c.walkables);
  EXPECT_EQ(r.obstacleSources, c.obstacles);
  // The centre is floor only if the ground counts and the machine does not. With the ground
  // disabled it is off the mesh because no floor is left there, not because of the machine.
  EXPECT_EQ(OnMesh(Vector3(0, 0, 0)), c.centreWalkable);
  EXPECT_TRUE(OnMesh(Vector3(0, 0, 20)));
}

// A walkable count of 2 is the ground plus the annex, and it falls to 1 when the ground is
// disabled. Destroying the machine must take effect without a frame in between, since the build
// follows directly.
INSTANTIATE_TEST_SUITE_P(
    Navigation, Sources,
    ::testing::Values(
        SourceCase{"all", [](GameObject*, GameObject*, Engine&) {}, 2, 1, false},
        SourceCase{"machine_disabled",
                   [](GameObject*, GameObject* m, Engine&) { m->GetComponent<NavObstacle>()->SetEnabled(false); }, 2,
                   0, true},
        SourceCase{"machine_inactive", [](GameObject*, GameObject* m, Engine&) { m->SetActive(false); }, 2, 0, true},
        SourceCase{"machine_destroyed", [](GameObject*, GameObject* m, Engine& e) { e.Destroy(m); }, 2, 0, true},
        SourceCase{"machine_under_inactive_parent",
                   [](GameObject*, GameObject* m, Engine& e) {
                     // The machine's own active flag is not touched here; it drops out because its
                     // parent is inactive.
                     GameObject* p = e.CreateGameObject("parent");
                     m->transform().SetParent(&p->transform());
                     p->SetActive(false);
                   },
                   2, 0, true},
        SourceCase{"ground_disabled",
                   [](GameObject* g, GameObject*, Engine&) { g->GetComponent<NavWalkable>()->SetEnabled(false); }, 1,
                   1, false}),
    [](const ::testing::TestParamInfo<SourceCase>& i) { return std::string(i.param.name); });

// --- Shapes -----------------------------------------------------------------------------------------

TEST_F(NavTest, TurnedAndScaledObstacleCutsItsOwnFootprint) {
  Ground();
  // 4 m long, 1 m wide once scaled, turned 45 degrees: an axis-aligned cut would be 3.5 m square.
  GameObject* bar = Obstacle(Vector3(0, 1, 0), Vector3(2, 2, 1));
  // Scales only the x axis, so the size of 2 becomes 4 m while the 1 m width stays.
  bar->transform().SetLocalScale(Vector3(2, 1, 1));
  bar->transform().SetEulerAngles(Vector3(0, 45, 0));
  ASSERT_TRUE(Navigation::Build(engine).ok);
  const Transform& t = bar->transform();
  // Local points (scaled units: x spans -1..1, z -0.5..0.5); world y put on the floor.
  auto world = [&](float x, float z) {
    // Applies the bar's scale, turn and position, so x = 0.9 lands 1.8 m from the centre, just
    // inside the end at 2 m.
    Vector3 p = t.TransformPoint(Vector3(x, 0, z));
    p.y = 0;
    return p;
  };
  EXPECT_FALSE(OnMesh(world(0.9f, 0)));   // in the bar near its end
  EXPECT_FALSE(OnMesh(world(-0.9f, 0)));
  EXPECT_FALSE(OnMesh(world(0, 0.8f)));   // 0.3 m off its side: within the radius
  // Turned by 45 degrees this point is about 1.06 m from the centre along both world axes. A cut
  // around the bar's axis-aligned bounds would reach 1.77 m and swallow it, so this probe tells
  // the two apart.
  EXPECT_TRUE(OnMesh(world(0, 1.5f)));    // 1 m off its side
  EXPECT_TRUE(OnMesh(world(0.6f, -1.5f)));
  EXPECT_TRUE(OnMesh(world(1.5f, 0)));    // 1 m beyond its end (local x is scaled by 2)
}

struct HeightCase {
  const char* name;
  // World heights; the floor of each case is at y = 0.
  float bottom, top;  // of the obstacle box
  bool floorUnderneath;
};

TEST_F(NavTest, ObstaclesCutOnlyFloorsAnAgentWouldHitThemFrom) {
  // Between them the two overhead rows bracket the default agent's height: a box starting at 1.5 m
  // blocks the floor below it, one starting at 2.2 m does not. A box that ends below the floor
  // cuts nothing either.
  const std::vector<HeightCase> cases = {
      {"standing_on_the_floor", 0.f, 2.f, false},
      {"sunk_into_the_floor", -1.f, 1.f, false},
      {"overhead_below_head_height", 1.5f, 3.f, false},
      {"overhead_above_head_height", 2.2f, 3.f, true},
      {"below_the_floor", -3.f, -0.5f, true},
  };
  for (const HeightCase& c : cases) {
    Engine e;
    GameObject* g = e.CreateGameObject("ground");
    g->transform().SetPosition(Vector3(0, -0.5f, 0));
    g->AddComponent<NavWalkable>()->SetSize(Vector3(20, 1, 20));
    GameObject* o = e.CreateGameObject("canopy");
    // Turns bottom and top into a centre and a size: 1.5 to 3 gives a centre of 2.25 and a height
    // of 1.5.
    o->transform().SetPosition(Vector3(0, (c.bottom + c.top) / 2, 0));
    o->AddComponent<NavObstacle>()->SetSize(Vector3(4, c.top - c.bottom, 4));
    ASSERT_TRUE(Navigation::Build(e).ok) << c.name;
    NavMeshHit hit;
    // The 1 cm radius again asks about the spot itself, since there is floor all around the 4 m
    // box.
    EXPECT_EQ(Navigation::SamplePosition(e, Vector3(0, 0, 0), 0.01f, hit), c.floorUnderneath) << c.name;
  }
}

struct SlopeCase {
  float degrees;
  bool walkable;
};

TEST_F(NavTest, RampsSteeperThanTheSlopeLimitAreNotFloor) {
  // The default limit lies between the 40 and 50 degree rows; no row sits on the limit itself.
  const std::vector<SlopeCase> cases = {{0, true}, {20, true}, {40, true}, {50, false}, {70, false}};
  for (const SlopeCase& c : cases) {
    Engine e;
    GameObject* ramp = e.CreateGameObject("ramp");
    ramp->transform().SetEulerAngles(Vector3(-c.degrees, 0, 0));  // raises +z
    auto* w = ramp->AddComponent<NavWalkable>();
    // A flat quad has no sides or underside that could count as floor when it is tilted.
    w->SetShape(NavWalkable::Shape::kQuad);
    w->SetSize(Vector3(6, 0, 10));
    const NavBuildReport r = Navigation::Build(e);
    // The ramp is the only source, so when it is too steep the build has no floor at all and
    // reports failure.
    EXPECT_EQ(r.ok, c.walkable) << c.degrees << " " << r.error;
    if (!c.walkable) continue;
    // 2 m up the ramp from its middle.
    const Vector3 up = ramp->transform().TransformPoint(Vector3(0, 0, 2));
    NavMeshHit hit;
    ASSERT_TRUE(Navigation::SamplePosition(e, up, 0.2f, hit)) << c.degrees;
    // At 40 degrees the point 2 m up the ramp is about 1.29 m high. The margin allows for the mesh
    // following a slope in small height steps.
    EXPECT_NEAR(hit.position.y, up.y, 0.1f) << c.degrees;
  }
}

struct StepCase {
  float height;
  NavPathStatus status;
};

TEST_F(NavTest, PlatformsAreReachedOnlyUpStepsWithinTheClimb) {
  // The default climb lies between 0.25 and 0.45 m: up to the first the platform joins the ground,
  // from the second on it is a separate island.
  const std::vector<StepCase> cases = {
      {0.1f, NavPathStatus::kComplete}, {0.25f, NavPathStatus::kComplete},
      {0.45f, NavPathStatus::kPartial}, {1.0f, NavPathStatus::kPartial}};
  for (const StepCase& c : cases) {
    Engine e;
    GameObject* g = e.CreateGameObject("ground");
    g->transform().SetPosition(Vector3(0, -0.5f, 0));
    g->AddComponent<NavWalkable>()->SetSize(Vector3(20, 1, 20));
    GameObject* p = e.CreateGameObject("platform");
    // Raised by half its height so that the box stands on the floor and its top is at c.height.
    p->transform().SetPosition(Vector3(5, c.height / 2, 5));
    p->AddComponent<NavWalkable>()->SetSize(Vector3(4, c.height, 4));
    ASSERT_TRUE(Navigation::Build(e).ok) << c.height;
    NavMeshPath path;
    // The call succeeds for a platform out of reach too. The status, not the return value, tells
    // whether the path gets there.
    ASSERT_TRUE(Navigation::CalculatePath(e, Vector3(-5, 0, -5), Vector3(5, c.height, 5), path)) << c.height;
    EXPECT_EQ(path.status, c.status) << c.height;
    // A complete path must end on top of the platform and not on the ground beneath it. A partial
    // one ends elsewhere, so its last corner is not checked.
    if (c.status == NavPathStatus::kComplete) {
      EXPECT_NEAR(path.corners.back().y, c.height, 0.06f);
    }
  }
}

// --- Rebaking from the previous floor ----------------------------------------------------------------

// A floor box and machine boxes, turned into bake input as Navigation::Build gathers it.
struct Layout {
  Vector3 groundSize{20, 1, 20};
  std::vector<std::pair<Vector3, Vector3>> machines;  // centre, size
};

// Uses real components in a short-lived Engine, so the triangles and corners come from the same
// code as in a game. The result is plain bake input that can be baked several times.
nav_detail::BuildInput InputFor(const Layout& l) {
  Engine e;
  nav_detail::BuildInput in;
  GameObject* g = e.CreateGameObject("ground");
  g->transform().SetPosition(Vector3(0, -0.5f, 0));
  auto* w = g->AddComponent<NavWalkable>();
  w->SetSize(l.groundSize);
  w->AppendTriangles(in.triangles);
  for (const auto& [centre, size] : l.machines) {
    GameObject* m = e.CreateGameObject("machine");
    m->transform().SetPosition(centre);
    auto* o = m->AddComponent<NavObstacle>();
    o->SetSize(size);
    Vector3 c[8];
    o->GetCorners(c);
    nav_detail::ObstacleInput oi;
    // Seen from above, the eight corners of a box fall together in pairs, and the hull turns them
    // into one outline.
    oi.footprint = nav_detail::ConvexHullXZ(c, 8);
    // Taking the heights from centre and size is enough because these boxes are not turned.
    oi.minY = centre.y - size.y / 2;
    oi.maxY = centre.y + size.y / 2;
    in.obstacles.push_back(oi);
  }
  return in;
}

// Bakes the grid's first tile and returns its raw bytes, or an empty vector on failure. Passing no
// cache gives a bake from scratch.
std::vector<unsigned char> Bake(const nav_detail::BuildInput& in, const NavBuildSettings& s, NavBuildReport& report,
                                nav_detail::FloorCache* cache) {
  nav_detail::TileGrid grid;
  if (!nav_detail::PlanGrid(in, s, grid, report)) return {};
  // Has to come after PlanGrid, which yields the tile count, and before BakeTile, which looks for
  // a floor in the cache.
  if (cache) cache->Prepare(in.triangles, s, grid.TileCount());
  nav_detail::TileBake tile;
  const bool ok = nav_detail::BakeTile(in, s, grid, 0, tile, cache);
  report.floorReused = tile.floorReused;
  report.polygons = tile.polygons;
  if (!ok || !tile.data) return {};
  // Copies the bytes out, as the tile that holds them ends with this function.
  return std::vector<unsigned char>(tile.data, tile.data + tile.size);
}

struct RebakeCase {
  const char* name;
  // The first layout fills the cache and the second is baked from it; each has its own settings.
  Layout first, second;
  NavBuildSettings firstSettings, secondSettings;
  // Whether the second bake may start from the first one's floor.
  bool reused;
};

// GoogleTest finds this overload by its name and prints the case's name in messages instead of the
// bytes of the struct.
void PrintTo(const RebakeCase& c, std::ostream* os) { *os << c.name; }

class Rebake : public ::testing::TestWithParam<RebakeCase> {};

TEST_P(Rebake, GivesTheMeshOfABakeFromScratch) {
  const RebakeCase& c = GetParam();
  nav_detail::FloorCache cache;
  NavBuildReport first;
  ASSERT_FALSE(Bake(InputFor(c.first), c.firstSettings, first, &cache).empty()) << first.error;
  // The cache starts empty, so the first bake cannot have reused anything.
  EXPECT_FALSE(first.floorReused);

  const nav_detail::BuildInput in = InputFor(c.second);
  NavBuildReport rebake, scratch;
  // Same input and settings as the next line, with the cache as the one difference, so any
  // difference in the result comes from reusing the floor.
  const std::vector<unsigned char> fromCache = Bake(in, c.secondSettings, rebake, &cache);
  const std::vector<unsigned char> fresh = Bake(in, c.secondSettings, scratch, nullptr);
  // Needed before the comparison below: two failed bakes would both be empty and count as equal.
  ASSERT_FALSE(fresh.empty()) << scratch.error;
  EXPECT_EQ(rebake.floorReused, c.reused);
  EXPECT_FALSE(scratch.floorReused);
  EXPECT_EQ(rebake.polygons, scratch.polygons);
  // Compares every byte of the tile, which is stricter than equal polygon counts. A floor reused
  // wrongly could still give the same count.
  EXPECT_TRUE(fromCache == fresh) << "the tile data differ";

  // The cache still holds an uncut floor: a third bake with no machine matches one from scratch too.
  Layout bare = c.second;
  bare.machines.clear();
  NavBuildReport third, thirdScratch;
  EXPECT_TRUE(Bake(InputFor(bare), c.secondSettings, third, &cache) ==
              Bake(InputFor(bare), c.secondSettings, thirdScratch, nullptr));
  // Holds for the rows that expect no reuse as well: their second bake has stored a floor for the
  // new ground or settings, and this third bake uses the same ones.
  EXPECT_TRUE(third.floorReused);
}

// Returns the default settings with one edit, so a table row shows just what differs.
NavBuildSettings With(void (*edit)(NavBuildSettings&)) {
  NavBuildSettings s;
  edit(s);
  return s;
}

const Layout kBare{};
// The machine is centred at y = 1 and 2 m high, so it stands on the floor at y = 0.
const Layout kOneMachine{{20, 1, 20}, {{{0, 1, 0}, {4, 2, 4}}}};
const Layout kMovedMachine{{20, 1, 20}, {{{5, 1, -3}, {4, 2, 4}}}};
const Layout kTwoMachines{{20, 1, 20}, {{{0, 1, 0}, {4, 2, 4}}, {{-6, 1, 6}, {2, 2, 3}}}};
// The same machine as kOneMachine; only the ground is wider, 24 m instead of 20.
const Layout kWiderGround{{24, 1, 20}, {{{0, 1, 0}, {4, 2, 4}}}};

// The rows draw the line for reuse. Machines, agent radius and partition may change and the stored
// floor still serves. A change to the ground, the cell size, the agent's height or its climb calls
// for a new one.
INSTANTIATE_TEST_SUITE_P(
    Cases, Rebake,
    ::testing::Values(
        RebakeCase{"MachineBought", kBare, kOneMachine, {}, {}, true},
        RebakeCase{"SecondMachineBought", kOneMachine, kTwoMachines, {}, {}, true},
        RebakeCase{"MachineMoved", kOneMachine, kMovedMachine, {}, {}, true},
        RebakeCase{"WiderAgent", kOneMachine, kOneMachine, {}, With([](NavBuildSettings& s) { s.agentRadius = 0.8f; }),
                   true},
        RebakeCase{"OtherPartition", kOneMachine, kTwoMachines, {},
                   With([](NavBuildSettings& s) { s.partition = NavPartition::kMonotone; }), true},
        RebakeCase{"GroundChanged", kOneMachine, kWiderGround, {}, {}, false},
        RebakeCase{"CoarserCells", kOneMachine, kOneMachine, {}, With([](NavBuildSettings& s) { s.cellSize = 0.2f; }),
                   false},
        RebakeCase{"TallerAgent", kOneMachine, kOneMachine, {}, With([](NavBuildSettings& s) { s.agentHeight = 2.5f; }),
                   false},
        RebakeCase{"LowerClimb", kOneMachine, kOneMachine, {}, With([](NavBuildSettings& s) { s.agentMaxClimb = 0.1f; }),
                   false}),
    [](const auto& info) { return std::string(info.param.name); });

// The same reuse through the public call, where the navigation keeps the floor between builds by
// itself.
TEST_F(NavTest, ARebuildAfterAPurchaseStartsFromTheLastFloor) {
  Ground();
  ASSERT_TRUE(Navigation::Build(engine).ok);
  Obstacle(machineCenter, machineSize);
  const NavBuildReport rebuilt = Navigation::Build(engine);
  ASSERT_TRUE(rebuilt.ok);
  EXPECT_TRUE(rebuilt.floorReused);
  // Reusing the floor must not skip the cutting: the new machine's centre is off the mesh although
  // the stored floor had no hole there.
  EXPECT_FALSE(OnMesh(Vector3(0, 0, 0)));
  EXPECT_TRUE(OnMesh(Vector3(5, 0, 5)));
}

// --- Rebuilding and scenes --------------------------------------------------------------------------

TEST_F(NavTest, RebuildingFollowsTheMovedMachine) {
  Ground();
  GameObject* machine = Obstacle(machineCenter, machineSize);
  ASSERT_TRUE(Navigation::Build(engine).ok);
  // Remembered so that the last check can show that a rebuild raises it, which lets users of the
  // mesh notice that it was replaced.
  const uint32_t version = nav().meshVersion();
  machine->transform().SetPosition(Vector3(5, 1, 0));
  EXPECT_FALSE(OnMesh(Vector3(0, 0, 0))) << "the mesh changes only when built";
  ASSERT_TRUE(Navigation::Build(engine).ok);
  EXPECT_TRUE(OnMesh(Vector3(0, 0, 0)));
  EXPECT_FALSE(OnMesh(Vector3(5, 0, 0)));
  EXPECT_GT(nav().meshVersion(), version);
}

TEST_F(NavTest, SceneBuildersBuildTheirMeshAndOtherScenesDropIt) {
  auto yard = [](Engine& e) {
    GameObject* g = e.CreateGameObject("ground");
    g->transform().SetPosition(Vector3(0, -0.5f, 0));
    g->AddComponent<NavWalkable>()->SetSize(Vector3(20, 1, 20));
    GameObject* w = e.CreateGameObject("walker");
    w->transform().SetPosition(Vector3(3, 0, 3));
    w->AddComponent<NavMeshAgent>();
    ASSERT_TRUE(Navigation::Build(e).ok);  // inside the build scope, before the walker's OnEnable
  };
  // The builder refers to the local `yard`, so these scenes can be loaded only while this test
  // runs.
  engine.RegisterScene(0, "yard", [&](Engine& e) { yard(e); });
  engine.RegisterScene(1, "menu", [](Engine& e) {
    GameObject* g = e.CreateGameObject("floor");
    g->AddComponent<NavWalkable>()->SetSize(Vector3(4, 1, 4));  // floor, but the menu never builds
  });
  // The keeper below already exists when this scene is built. The build fails all the same, which
  // shows that the keeper's floor is not taken.
  engine.RegisterScene(2, "empty", [](Engine& e) { EXPECT_FALSE(Navigation::Build(e).ok); });

  // A floor that survives loads belongs to no scene, so no scene's build takes it.
  GameObject* keeper = Ground(Vector3(50, -0.5f, 0), Vector3(10, 1, 10));
  engine.DontDestroyOnLoad(keeper);

  // The load is only requested here; the scene is in place after the next frame.
  engine.LoadSceneAsync(0);
  Frames(1);
  ASSERT_TRUE(nav().hasMesh());
  // The middle of the keeper's floor, which spans x from 45 to 55. It is not part of the yard's
  // mesh.
  EXPECT_FALSE(OnMesh(Vector3(50, 0, 0)));
  NavMeshAgent* walker = engine.FindObjectOfType<NavMeshAgent>();
  ASSERT_NE(walker, nullptr);
  EXPECT_TRUE(walker->isOnNavMesh());
  EXPECT_TRUE(walker->SetDestination(Vector3(-3, 0, -3)));

  engine.LoadSceneAsync(1);
  Frames(1);
  EXPECT_FALSE(nav().hasMesh()) << "the yard's floor went with the yard";
  EXPECT_EQ(nav().agentCount(), 0u);

  // Loads the yard again so that there is a mesh for the empty scene to drop. Otherwise the last
  // check would hold without any work being done.
  engine.LoadSceneAsync(0);
  Frames(1);
  EXPECT_TRUE(nav().hasMesh());
  engine.LoadSceneAsync(2);
  Frames(1);
  EXPECT_FALSE(nav().hasMesh());
}

}  // namespace
}  // namespace engine::nav_test
