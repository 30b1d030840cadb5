// The tiled mesh: which tiles a changed obstacle bakes again, that the result is the mesh a whole bake
// gives (the same every run, however the bake's threads ran), how a rebake spread over frames swaps in,
// and that agents whose corridor crossed a rebaked tile plan again.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "nav_test_support.h"

namespace engine::nav_test {
namespace {

// 4 m tiles of 0.1 m cells over the 20 m ground: the grid starts at -10.2 (two spare columns), so tile
// edges lie at x (and z) = -6.2, -2.2, 1.8, 5.8, 9.8, six tiles a side; each tile reads 0.7 m past its
// sides (the 0.4 m radius in cells, and three more).
NavBuildSettings Tiled(int perFrame = 64) {
  NavBuildSettings s;
  s.tileSize = 4;
  s.rebakeTilesPerFrame = perFrame;
  return s;
}
constexpr int kTilesPerSide = 6;
constexpr int Tile(int x, int z) { return x + z * kTilesPerSide; }

std::vector<std::vector<unsigned char>> AllTiles(NavigationSystem& nav) {
  std::vector<std::vector<unsigned char>> out;
  for (int i = 0; i < nav.grid().TileCount(); ++i) out.push_back(nav.TileData(i));
  return out;
}

struct Box {
  Vector3 center, size;
};

// A fresh Engine with the ground and these boxes, baked whole.
std::vector<std::vector<unsigned char>> WholeBake(const std::vector<Box>& boxes, const NavBuildSettings& s) {
  Engine e;
  GameObject* g = e.CreateGameObject("ground");
  g->transform().SetPosition(Vector3(0, -0.5f, 0));
  g->AddComponent<NavWalkable>()->SetSize(Vector3(20, 1, 20));
  for (const Box& b : boxes) {
    GameObject* m = e.CreateGameObject("box");
    m->transform().SetPosition(b.center);
    m->AddComponent<NavObstacle>()->SetSize(b.size);
  }
  EXPECT_TRUE(Navigation::Build(e, s).ok);
  return AllTiles(NavigationSystem::Of(e));
}

class NavTiles : public NavTest {
 public:
  void BuildTiled(const NavBuildSettings& s = Tiled()) {
    Ground();
    report = Navigation::Build(engine, s);
    ASSERT_TRUE(report.ok) << report.error;
  }
  // Frames until the pending tiles are in; how many it took.
  int FramesUntilSwapped() {
    int n = 0;
    while (nav().pendingTiles() > 0 && n < 1000) {
      Frames(1);
      ++n;
    }
    return n;
  }
};

TEST_F(NavTiles, TheGridIsCutIntoTilesOfTheAskedSide) {
  BuildTiled();
  EXPECT_EQ(report.tiles, kTilesPerSide * kTilesPerSide);
  EXPECT_EQ(report.tilesBaked, report.tiles);
  EXPECT_EQ(report.gridWidth, 204);
  EXPECT_EQ(nav().grid().tileCellsX, 40);
  EXPECT_EQ(nav().grid().border, 7);
  // The floor is whole across tile edges: a path across four tiles is one straight line.
  NavMeshPath path;
  ASSERT_TRUE(Navigation::CalculatePath(engine, Vector3(-8, 0, -8), Vector3(8, 0, 8), path));
  EXPECT_EQ(path.status, NavPathStatus::kComplete);
  EXPECT_NEAR(path.Length(), Distance(Vector3(-8, 0, -8), Vector3(8, 0, 8)), 0.05f);
}

struct TouchCase {
  const char* name;
  Box box;
  std::vector<int> tiles;
};
void PrintTo(const TouchCase& c, std::ostream* os) { *os << c.name; }

class Touch : public NavTiles, public ::testing::WithParamInterface<TouchCase> {};

TEST_P(Touch, ARebakeBakesOnlyTheTilesUnderTheChangedBoxAndMatchesAWholeBake) {
  const TouchCase& c = GetParam();
  BuildTiled();
  const auto before = AllTiles(nav());
  const uint32_t meshVersion = nav().meshVersion();
  Obstacle(c.box.center, c.box.size, "crate");
  const NavBuildReport r = Navigation::Rebake(engine, Tiled());
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(nav().lastRebakedTiles(), c.tiles);
  EXPECT_EQ(r.tilesBaked, static_cast<int>(c.tiles.size()));
  EXPECT_TRUE(r.floorReused);
  EXPECT_EQ(nav().meshVersion(), meshVersion) << "a rebake is not a new mesh";
  const auto after = AllTiles(nav());
  for (int i = 0; i < nav().grid().TileCount(); ++i) {
    const bool rebaked = std::find(c.tiles.begin(), c.tiles.end(), i) != c.tiles.end();
    if (!rebaked) EXPECT_TRUE(after[static_cast<size_t>(i)] == before[static_cast<size_t>(i)]) << "tile " << i;
  }
  EXPECT_TRUE(after == WholeBake({c.box}, Tiled())) << "the rebaked mesh differs from a whole bake";
  EXPECT_FALSE(OnMesh(Vector3(c.box.center.x, 0, c.box.center.z)));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Touch,
    ::testing::Values(
        TouchCase{"inside_one_tile", {{-0.2f, 0.5f, -0.2f}, {0.5f, 1, 0.5f}}, {Tile(2, 2)}},
        TouchCase{"across_an_edge", {{1.8f, 0.5f, -0.2f}, {0.5f, 1, 0.5f}}, {Tile(2, 2), Tile(3, 2)}},
        TouchCase{"on_a_corner_of_four", {{1.8f, 0.5f, 1.8f}, {0.5f, 1, 0.5f}},
                  {Tile(2, 2), Tile(3, 2), Tile(2, 3), Tile(3, 3)}},
        // Wholly inside tile 3, but within the 0.7 m its left neighbour reads past its side.
        TouchCase{"within_a_neighbours_border", {{2.3f, 0.5f, -0.2f}, {0.2f, 1, 0.5f}}, {Tile(2, 2), Tile(3, 2)}},
        // In the middle of tile (1, 2) along x; along z it reaches into the borders of the tiles above and below.
        TouchCase{"long_wall", {{-4.2f, 1, 0}, {0.4f, 2, 3.4f}}, {Tile(1, 1), Tile(1, 2), Tile(1, 3)}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(NavTiles, WholeBakesAreTheSameRunToRunAndTheSameAsRebakesInAnyOrder) {
  const std::vector<Box> boxes = {{{0, 1, 0}, {4, 2, 4}}, {{-6, 1, 6}, {2, 2, 3}}, {{5.8f, 1, -6.2f}, {1, 2, 1}}};
  const auto first = WholeBake(boxes, Tiled());
  EXPECT_TRUE(first == WholeBake(boxes, Tiled()));
  // The same boxes bought one at a time, last first, and one of them taken away and put back.
  BuildTiled();
  std::vector<GameObject*> made;
  for (size_t i = boxes.size(); i-- > 0;) {
    made.push_back(Obstacle(boxes[i].center, boxes[i].size));
    ASSERT_TRUE(Navigation::Rebake(engine, Tiled()).ok);
  }
  made[1]->SetActive(false);
  ASSERT_TRUE(Navigation::Rebake(engine, Tiled()).ok);
  EXPECT_FALSE(AllTiles(nav()) == first);
  made[1]->SetActive(true);
  ASSERT_TRUE(Navigation::Rebake(engine, Tiled()).ok);
  EXPECT_TRUE(AllTiles(nav()) == first);
}

TEST_F(NavTiles, WhatDidNotChangeBakesNothingAndAChangedFloorBakesEverything) {
  BuildTiled();
  Obstacle(machineCenter, machineSize);
  ASSERT_TRUE(Navigation::Rebake(engine, Tiled()).ok);
  const uint32_t meshVersion = nav().meshVersion();

  NavBuildReport r = Navigation::Rebake(engine, Tiled());
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.tilesBaked, 0) << "nothing moved";
  EXPECT_EQ(nav().meshVersion(), meshVersion);

  NavBuildSettings wider = Tiled();
  wider.agentRadius = 0.6f;
  r = Navigation::Rebake(engine, wider);
  EXPECT_EQ(r.tilesBaked, r.tiles) << "other settings";
  EXPECT_EQ(nav().meshVersion(), meshVersion + 1);

  Ground(Vector3(15, -0.5f, 0), Vector3(10, 1, 10));
  r = Navigation::Rebake(engine, wider);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.tilesBaked, r.tiles) << "a new floor";
  EXPECT_EQ(nav().meshVersion(), meshVersion + 2);
  EXPECT_TRUE(OnMesh(Vector3(15, 0, 0)));
}

TEST_F(NavTiles, ASpreadRebakeSwapsItsTilesInTogetherAfterAFixedNumberOfFrames) {
  BuildTiled(Tiled(1));
  NavMeshPath path;
  // A wall across the middle, over three tiles in z.
  Obstacle(Vector3(0, 1, 0), Vector3(0.5f, 2, 9));
  const NavBuildReport r = Navigation::Rebake(engine, Tiled(1));
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.tilesBaked, 1);
  EXPECT_EQ(nav().pendingTiles(), 3u);
  const uint32_t tiles = nav().tileVersion();
  // Until the last tile is baked the mesh is the old one everywhere, the wall's middle included.
  ASSERT_TRUE(Navigation::CalculatePath(engine, Vector3(-5, 0, 0), Vector3(5, 0, 0), path));
  EXPECT_NEAR(path.Length(), 10.f, 0.05f);
  Frames(1);
  EXPECT_EQ(nav().pendingTiles(), 3u);
  EXPECT_EQ(nav().tileVersion(), tiles);
  EXPECT_EQ(FramesUntilSwapped(), 1);
  EXPECT_EQ(nav().tileVersion(), tiles + 1);
  EXPECT_EQ(nav().lastRebakedTiles(), (std::vector<int>{Tile(2, 1), Tile(2, 2), Tile(2, 3)}));
  ASSERT_TRUE(Navigation::CalculatePath(engine, Vector3(-5, 0, 0), Vector3(5, 0, 0), path));
  EXPECT_GT(path.Length(), 11.f) << "around the wall now";
  EXPECT_GE(ClosestApproach(path.corners, RectAround(Vector3(0, 1, 0), Vector3(0.5f, 2, 9))),
            kRadius - kOutlineSlack);
}

TEST_F(NavTiles, AChangeWhileARebakeIsUnderWayJoinsItAndTheSwapHasBoth) {
  BuildTiled(Tiled(1));
  const Box a{{1.8f, 0.5f, -0.2f}, {0.5f, 1, 0.5f}}, b{{-6.2f, 0.5f, 5.8f}, {0.5f, 1, 0.5f}};
  Obstacle(a.center, a.size);
  ASSERT_TRUE(Navigation::Rebake(engine, Tiled(1)).ok);
  ASSERT_EQ(nav().pendingTiles(), 2u);
  Obstacle(b.center, b.size);
  ASSERT_TRUE(Navigation::Rebake(engine, Tiled(1)).ok);
  EXPECT_EQ(nav().pendingTiles(), 6u);
  EXPECT_EQ(FramesUntilSwapped(), 5);
  EXPECT_EQ(nav().lastRebakedTiles().size(), 6u);
  EXPECT_TRUE(AllTiles(nav()) == WholeBake({a, b}, Tiled(1)));
}

// A floor prepared ahead is only a head start: the bake that follows gives the tiles of a whole bake,
// from the prepared floor when it is still the scene's and from the scene's own when it changed.
TEST_F(NavTiles, AFloorPreparedAheadGivesTheTilesOfAWholeBake) {
  const std::vector<Box> boxes = {{{0, 1, 0}, {4, 2, 4}}, {{-6, 1, 6}, {2, 2, 3}}};
  const auto whole = WholeBake(boxes, Tiled());
  for (const bool finished : {true, false}) {
    SCOPED_TRACE(finished ? "preparation finished" : "bake right after the preparation started");
    Engine e;
    GameObject* g = e.CreateGameObject("ground");
    g->transform().SetPosition(Vector3(0, -0.5f, 0));
    g->AddComponent<NavWalkable>()->SetSize(Vector3(20, 1, 20));
    NavigationSystem& n = NavigationSystem::Of(e);
    n.PrepareFloor(Tiled());
    // Obstacles made after the preparation are cut as in any bake: the floor does not depend on them.
    for (const Box& b : boxes) {
      GameObject* m = e.CreateGameObject("box");
      m->transform().SetPosition(b.center);
      m->AddComponent<NavObstacle>()->SetSize(b.size);
    }
    if (finished)
      while (n.floorsPrepared() < kTilesPerSide * kTilesPerSide) std::this_thread::yield();
    const NavBuildReport r = n.Build(Tiled());
    ASSERT_TRUE(r.ok) << r.error;
    if (finished) {
      EXPECT_TRUE(r.floorReused) << "every tile started from the prepared floor";
    }
    EXPECT_TRUE(AllTiles(n) == whole);
  }

  // Prepared, then the floor grows before the bake: the bake reads the floor it finds.
  Engine other;
  GameObject* g = other.CreateGameObject("ground");
  g->transform().SetPosition(Vector3(0, -0.5f, 0));
  g->AddComponent<NavWalkable>()->SetSize(Vector3(20, 1, 20));
  Navigation::PrepareFloor(other, Tiled());
  g->GetComponent<NavWalkable>()->SetSize(Vector3(22, 1, 20));
  const NavBuildReport grown = Navigation::Build(other, Tiled());
  ASSERT_TRUE(grown.ok) << grown.error;
  EXPECT_FALSE(grown.floorReused);
  NavMeshHit hit;
  EXPECT_TRUE(Navigation::SamplePosition(other, Vector3(10.4f, 0, 0), 0.05f, hit)) << "the grown edge is walkable";
}

// A preparation for another floor while a spread rebake is under way does not leak into its tiles.
TEST_F(NavTiles, APreparedOtherFloorLeavesARebakeUnderWayAsItWas) {
  BuildTiled(Tiled(1));
  const Box a{{1.8f, 0.5f, -0.2f}, {0.5f, 1, 0.5f}};
  Obstacle(a.center, a.size);
  ASSERT_TRUE(Navigation::Rebake(engine, Tiled(1)).ok);
  ASSERT_EQ(nav().pendingTiles(), 2u);
  GameObject* extra = Ground(Vector3(15, -0.5f, 0), Vector3(10, 1, 10));
  Navigation::PrepareFloor(engine, Tiled(1));
  extra->SetActive(false);  // the rebake under way is of the floor without it
  EXPECT_EQ(FramesUntilSwapped(), 1);
  EXPECT_TRUE(AllTiles(nav()) == WholeBake({a}, Tiled(1)));
}

// The Engine may end while its floor is still being baked.
TEST(NavFloorTeardown, AnEngineEndingDuringAPreparationWaitsForIt) {
  for (int i = 0; i < 3; ++i) {
    Engine e;
    GameObject* g = e.CreateGameObject("ground");
    g->AddComponent<NavWalkable>()->SetSize(Vector3(40, 1, 40));
    Navigation::PrepareFloor(e, Tiled());
    EXPECT_FALSE(NavigationSystem::Of(e).hasMesh());
  }
}

TEST_F(NavTiles, AnAgentWhoseCorridorCrossedARebakedTilePlansAgainAndWalksAround) {
  BuildTiled();
  NavMeshAgent* crossing = Agent(Vector3(-7, 0, 0), "crossing");
  NavMeshAgent* aside = Agent(Vector3(-7, 0, 8.5f), "aside");
  ASSERT_TRUE(crossing->SetDestination(Vector3(7, 0, 0)));
  ASSERT_TRUE(aside->SetDestination(Vector3(-3, 0, 8.5f)));
  Frames(10);
  std::vector<Vector3> asideBefore;
  aside->GetPathCorners(asideBefore);

  const Box wall{{0, 1, 0}, {0.5f, 2, 9}};
  Obstacle(wall.center, wall.size);
  ASSERT_TRUE(Navigation::Rebake(engine, Tiled()).ok);
  ASSERT_EQ(nav().pendingTiles(), 0u);
  std::vector<Vector3> corners;
  crossing->GetPathCorners(corners);
  EXPECT_TRUE(crossing->hasPath());
  EXPECT_GT(corners.size(), 2u) << "the new plan turns round the wall";
  EXPECT_GE(ClosestApproach(corners, RectAround(wall.center, wall.size)), kRadius - kOutlineSlack);
  // The other agent's corridor lies in tiles that were not rebaked: its plan is the one it had.
  std::vector<Vector3> asideAfter;
  aside->GetPathCorners(asideAfter);
  EXPECT_EQ(asideAfter, asideBefore);

  std::vector<Vector3> walked;
  for (int i = 0; i < 600 && crossing->remainingDistance() > 0.05f; ++i) {
    Frames(1);
    walked.push_back(Pos(crossing));
  }
  EXPECT_LT(Distance(Pos(crossing), Vector3(7, 0, 0)), 0.1f);
  EXPECT_GE(ClosestApproach(walked, RectAround(wall.center, wall.size)), kRadius - kOutlineSlack);
}

TEST_F(NavTiles, AnAgentStandingWhereAMachineAppearsIsPutBesideIt) {
  BuildTiled();
  NavMeshAgent* a = Agent(Vector3(0.5f, 0, 0.5f));
  ASSERT_TRUE(a->isOnNavMesh());
  Obstacle(machineCenter, Vector3(2, 2, 2));
  ASSERT_TRUE(Navigation::Rebake(engine, Tiled()).ok);
  EXPECT_TRUE(a->isOnNavMesh());
  EXPECT_GE(machine().Distance(Pos(a)) + 1.f, kRadius - kOutlineSlack);  // out of the 2 m box
  EXPECT_GE(RectAround(machineCenter, Vector3(2, 2, 2)).Distance(Pos(a)), kRadius - kOutlineSlack);
  const Vector3 before = Pos(a);
  a->Move(Vector3(-0.5f, 0, 0));
  EXPECT_LT(Pos(a).x, before.x) << "its corridor is on the new tiles";
}

}  // namespace
}  // namespace engine::nav_test
