// Queries on the baked yard: shortest paths around the machine, partial and missing paths, surface rays.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "nav_test_support.h"

namespace engine::nav_test {
namespace {

// Asks Navigation for paths and rays on a freshly built mesh and measures the answers against the
// known footprints of the obstacles. The path rows share one parameterized body, whose fixture
// builds the yard before each row; the other tests set up their scene in the body, so one of them
// can query before a mesh exists. Return value and status or hit flag are checked apart, because a
// partial path and an unobstructed ray both count as successful queries.
struct PathCase {
  const char* name;
  Vector3 from, to;
  bool blockedByMachine;  // the straight line crosses the machine
};

class Paths : public NavTest, public ::testing::WithParamInterface<PathCase> {
 protected:
  // A fatal failure inside BuildYard fails SetUp, and GoogleTest then skips the body, so no row
  // queries a yard that did not build.
  void SetUp() override { BuildYard(); }
};

TEST_P(Paths, GoAroundTheMachineKeepingTheRadiusAndEndWhereAsked) {
  const PathCase& c = GetParam();
  NavMeshPath path;
  ASSERT_TRUE(Navigation::CalculatePath(engine, c.from, c.to, path));
  EXPECT_EQ(path.status, NavPathStatus::kComplete);
  ASSERT_GE(path.corners.size(), 2u);
  EXPECT_LT(Distance(path.corners.front(), c.from), 1e-3f);
  EXPECT_LT(Distance(path.corners.back(), c.to), 1e-3f);
  for (const Vector3& p : path.corners) EXPECT_NEAR(p.y, 0.f, 1e-3f);
  // Segments, not just corners: a straight line through the machine has both ends outside it.
  EXPECT_GE(ClosestApproach(path.corners, machine()), kRadius - kOutlineSlack);
  const float straight = Distance(c.from, c.to);
  if (c.blockedByMachine) {
    EXPECT_GT(path.corners.size(), 2u);
    // For hugging_the_faces the straight line is 6 m and the way round by corners near (±2.4, 2.4)
    // about 9.7 m, under the upper bound of 6 + 4.8 + 0.5 = 11.3 m.
    EXPECT_GT(path.Length(), straight + 0.05f);
    // Around the machine, not around the yard: never more than out to its side and back.
    EXPECT_LT(path.Length(), straight + 2 * (2 + kRadius) + 0.5f);
  } else {
    // Start and end alone: past_the_corner runs at z = -3, 0.6 m clear of the machine's edge
    // widened by the radius to -2.4.
    EXPECT_EQ(path.corners.size(), 2u);
    EXPECT_NEAR(path.Length(), straight, 1e-3f);
  }
}

// The lambda makes each row's name part of its test name, so names must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Navigation, Paths,
    ::testing::Values(PathCase{"west_to_east", {-8, 0, 0.3f}, {8, 0, -0.2f}, true},
                      PathCase{"south_to_north", {0.5f, 0, -8}, {-0.5f, 0, 8}, true},
                      PathCase{"diagonal_through_the_corner", {-6, 0, -6}, {6, 0, 6}, true},
                      PathCase{"hugging_the_faces", {-3, 0, 0}, {3, 0, 0}, true},
                      PathCase{"past_the_corner", {-6, 0, -3}, {6, 0, -3}, false},
                      PathCase{"along_the_fence", {-9, 0, -9}, {9, 0, -9}, false}),
    [](const ::testing::TestParamInfo<PathCase>& i) { return std::string(i.param.name); });

TEST_F(NavTest, EveryPartitionFindsTheSameWayAround) {
  Ground();
  Obstacle(machineCenter, machineSize);
  Obstacle(Vector3(5, 1, 5), Vector3(2, 2, 6), "press");
  // The straight line between these crosses the press: at x = 5 it is at z = 4.93, inside the
  // press's 2 to 8.
  const Vector3 from(-8, 0, 0.3f), to(8, 0, 6.f);
  float watershed = 0;
  for (NavPartition p : {NavPartition::kWatershed, NavPartition::kMonotone, NavPartition::kLayers}) {
    NavBuildSettings s;
    s.partition = p;
    const NavBuildReport r = Navigation::Build(engine, s);
    ASSERT_TRUE(r.ok) << static_cast<int>(p) << " " << r.error;
    NavMeshPath path;
    ASSERT_TRUE(Navigation::CalculatePath(engine, from, to, path)) << static_cast<int>(p);
    EXPECT_EQ(path.status, NavPathStatus::kComplete);
    EXPECT_GE(ClosestApproach(path.corners, machine()), kRadius - kOutlineSlack) << static_cast<int>(p);
    EXPECT_GE(ClosestApproach(path.corners, RectAround(Vector3(5, 1, 5), Vector3(2, 2, 6))), kRadius - kOutlineSlack);
    // Watershed must stay first in the list, since its length is the reference for the partitions
    // after it.
    if (p == NavPartition::kWatershed) watershed = path.Length();
    EXPECT_NEAR(path.Length(), watershed, 0.02f * watershed) << static_cast<int>(p);
  }
}

TEST_F(NavTest, UnreachablePointGivesAPartialPathToTheClosestReachablePoint) {
  BuildYard();
  Ground(Vector3(30, -0.5f, 0), Vector3(10, 1, 10));  // an island east of the yard
  // BuildYard baked before the island was added, so a second build is needed to put it on the
  // mesh.
  ASSERT_TRUE(Navigation::Build(engine).ok);
  NavMeshPath path;
  ASSERT_TRUE(Navigation::CalculatePath(engine, Vector3(0, 0, -8), Vector3(30, 0, 0), path));
  EXPECT_EQ(path.status, NavPathStatus::kPartial);
  EXPECT_TRUE(OnRim(path.corners.back().x)) << path.corners.back().x << " is not the yard's east rim";
  // The target lies at z = 0, so the nearest point of the yard's straight east edge does too.
  EXPECT_NEAR(path.corners.back().z, 0.f, 0.5f);
}

TEST_F(NavTest, NoPathWhenAnEndIsFarFromTheMeshOrThereIsNoMesh) {
  NavMeshPath path;
  // A stale corner left in the path shows that a failed query clears its output.
  path.corners.push_back(Vector3(1, 2, 3));
  EXPECT_FALSE(Navigation::CalculatePath(engine, Vector3(0, 0, -8), Vector3(0, 0, 8), path));
  EXPECT_TRUE(path.corners.empty());
  EXPECT_EQ(path.status, NavPathStatus::kInvalid);
  BuildYard();
  EXPECT_FALSE(Navigation::CalculatePath(engine, Vector3(0, 0, -8), Vector3(40, 0, 8), path));
  EXPECT_FALSE(Navigation::CalculatePath(engine, Vector3(0, 5, -8), Vector3(0, 0, 8), path))
      << "5 m above the floor is outside the placement extents";
  EXPECT_TRUE(path.corners.empty());
}

struct RayCase {
  const char* name;
  Vector3 from, to;
  bool hit;
  Vector3 stop;    // where the ray ends
  Vector3 normal;  // of the wall hit
};

TEST_F(NavTest, RaycastStopsAtTheFirstEdgeOfTheMesh) {
  BuildYard();
  // The mesh ends a radius short of the machine, so rays stop at 2.4 m from its centre, not at the
  // face at 2 m.
  const float face = 2.f + kRadius;
  const std::vector<RayCase> cases = {
      {"into_west_face", {-8, 0, 0}, {8, 0, 0}, true, {-face, 0, 0}, {-1, 0, 0}},
      {"into_south_face", {1, 0, -8}, {1, 0, 0}, true, {1, 0, -face}, {0, 0, -1}},
      {"off_the_south_rim", {0, 0, -8}, {0, 0, -20}, true, {0, 0, -kRimNear}, {0, 0, 1}},
      {"off_the_east_rim", {8, 0, 3}, {20, 0, 3}, true, {kRimFar, 0, 3}, {-1, 0, 0}},
      {"clear", {-8, 0, -5}, {8, 0, -5}, false, {8, 0, -5}, {0, 0, 0}},
  };
  for (const RayCase& c : cases) {
    NavMeshHit hit;
    // True means the query could run, not that a wall was met; the clear row also expects true,
    // with hit false.
    ASSERT_TRUE(Navigation::Raycast(engine, c.from, c.to, hit)) << c.name;
    EXPECT_EQ(hit.hit, c.hit) << c.name;
    // Rims are checked for being rims; the exact column is Recast's (see OnRim).
    const Vector3 d = hit.position - c.stop;
    // A stop beyond 9 m can only be a rim, as the machine rows stop at 2.4 and the clear one at 8.
    // There the coordinate along the rim is compared exactly, while the one across it adds 0 on
    // the rim or 1 off it, which alone breaks the 0.02 limit.
    const float off = std::fabs(c.stop.z) > 9 ? std::fabs(d.x) + (OnRim(hit.position.z) ? 0.f : 1.f)
                      : std::fabs(c.stop.x) > 9 ? std::fabs(d.z) + (OnRim(hit.position.x) ? 0.f : 1.f)
                                                : Magnitude(d);
    EXPECT_LT(off, 0.02f) << c.name << " stopped at " << hit.position.x << ", " << hit.position.z;
    EXPECT_LT(Distance(hit.normal, c.normal), 1e-3f) << c.name;
    EXPECT_NEAR(hit.distance, Distance(c.from, hit.position), 1e-3f) << c.name;
  }
}

}  // namespace
}  // namespace engine::nav_test
