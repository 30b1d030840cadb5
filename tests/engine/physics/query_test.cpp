// Queries: OverlapSphere and Raycast against spheres, turned boxes and the ground, with layer masks
// and triggers, on the world as the transforms are right now.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "physics_test_support.h"

namespace engine::physics_test {
namespace {

// A small yard: a ball on layer 0, a trigger crate on layer 8, a wall turned 45 degrees on layer 9.
class Queries : public PhysicsTest {
 public:
  Queries() {
    Sphere("ball", Vector3(0, 2, 0), 0.5f, false);
    Box("crate", Vector3(5, 0.5f, 0), Vector3(1), true)->SetLayer(8);
    GameObject* wall = Box("wall", Vector3(0, 0.5f, 5), Vector3(1), false);
    wall->SetLayer(9);
    wall->transform().SetEulerAngles(Vector3(0, 45, 0));
  }
  static std::vector<std::string> Names(const std::vector<Collider*>& cs) {
    std::vector<std::string> names;
    for (Collider* c : cs) names.push_back(c->gameObject()->name());
    return names;
  }
};

struct OverlapCase {
  const char* name;
  Vector3 center;
  float radius;
  uint32_t mask;
  bool triggers;
  std::vector<std::string> expected;
};
void PrintTo(const OverlapCase& c, std::ostream* os) { *os << c.name; }

class Overlaps : public Queries, public ::testing::WithParamInterface<OverlapCase> {};

TEST_P(Overlaps, FindsExactlyTheShapesTheSphereMeets) {
  const OverlapCase& c = GetParam();
  std::vector<Collider*> out{nullptr};  // cleared by the query
  const bool any = Physics::OverlapSphere(c.center, c.radius, c.mask, out, c.triggers);
  EXPECT_EQ(Names(out), c.expected);
  EXPECT_EQ(any, !c.expected.empty());
}

const uint32_t kAll = Physics::kAllLayers;
INSTANTIATE_TEST_SUITE_P(
    Queries, Overlaps,
    ::testing::Values(OverlapCase{"Ball", {0, 2.8f, 0}, 0.4f, kAll, false, {"ball"}},
                      OverlapCase{"JustMissingBall", {0, 2.9f, 0}, 0.39f, kAll, false, {}},
                      OverlapCase{"TriggerSkippedByDefault", {5, 0.5f, 0}, 0.2f, kAll, false, {}},
                      OverlapCase{"TriggerWhenAsked", {5, 0.5f, 0}, 0.2f, kAll, true, {"crate"}},
                      OverlapCase{"MaskWithoutTheLayer", {5, 0.5f, 0}, 0.2f, ~(1u << 8), true, {}},
                      // The wall's corner points along x and reaches 0.707; its bounds' corners are empty.
                      OverlapCase{"WallCorner", {0.8f, 0.5f, 5}, 0.15f, kAll, false, {"wall"}},
                      OverlapCase{"WallBoundsCornerIsEmpty", {0.6f, 0.5f, 5.6f}, 0.1f, kAll, false, {}},
                      OverlapCase{
                          "EverythingInCreationOrder", {2, 1, 2}, 10, kAll, true, {"ball", "crate", "wall"}},
                      OverlapCase{"OnlyLayer9", {2, 1, 2}, 10, 1u << 9, true, {"wall"}}),
    [](const auto& info) { return std::string(info.param.name); });

struct RayCase {
  const char* name;
  Vector3 origin, direction;
  float maxDistance;
  uint32_t mask;
  bool triggers;
  const char* hit;  // object name, "ground", or nullptr for no hit
  float distance;
  Vector3 normal;
};
void PrintTo(const RayCase& c, std::ostream* os) { *os << c.name; }

class Rays : public Queries, public ::testing::WithParamInterface<RayCase> {};

TEST_P(Rays, HitsTheNearestShapeAlongTheRay) {
  const RayCase& c = GetParam();
  RaycastHit hit;
  const bool any = Physics::Raycast(c.origin, c.direction, c.maxDistance, c.mask, hit, c.triggers);
  ASSERT_EQ(any, c.hit != nullptr);
  if (!any) return;
  EXPECT_EQ(hit.collider ? hit.collider->gameObject()->name() : "ground", c.hit);
  EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
  EXPECT_TRUE(Approximately(hit.point, c.origin + Normalized(c.direction) * c.distance) ||
              Distance(hit.point, c.origin + Normalized(c.direction) * c.distance) < 1e-3f);
  EXPECT_LT(Distance(hit.normal, c.normal), 1e-3f);
}

const float kHalfDiagonal = 0.70710678f;
INSTANTIATE_TEST_SUITE_P(
    Queries, Rays,
    ::testing::Values(
        RayCase{"DownOntoBall", {0, 6, 0}, {0, -1, 0}, 100, kAll, false, "ball", 3.5f, {0, 1, 0}},
        RayCase{"DownOntoGround", {3, 6, 0}, {0, -2, 0}, 100, kAll, false, "ground", 6, {0, 1, 0}},
        RayCase{"GroundNotInMask", {3, 6, 0}, {0, -1, 0}, 100, ~1u, false, nullptr, 0, {}},
        RayCase{"SideOfBall", {-5, 2, 0}, {1, 0, 0}, 100, kAll, false, "ball", 4.5f, {-1, 0, 0}},
        RayCase{"TooShort", {-5, 2, 0}, {1, 0, 0}, 4, kAll, false, nullptr, 0, {}},
        RayCase{"StartsInsideBallSkipsIt", {0, 2, 0}, {0, -1, 0}, 100, kAll, false, "ground", 2, {0, 1, 0}},
        RayCase{"TriggerSkippedByDefault", {10, 0.5f, 0}, {-1, 0, 0}, 100, kAll, false, nullptr, 0, {}},
        RayCase{"TriggerWhenAsked", {10, 0.5f, 0}, {-1, 0, 0}, 100, kAll, true, "crate", 4.5f, {1, 0, 0}},
        // Hits the turned wall's corner edge, from far outside everything the grid ever held.
        // Meets the face between the corners at (-0.707, 5) and (0, 5.707) at x = -0.507.
        RayCase{"LongRayToTurnedWall",
                {-1000, 0.5f, 5.2f},
                {1, 0, 0},
                Physics::kInfinity,
                kAll,
                false,
                "wall",
                1000 - kHalfDiagonal + 0.2f,
                {-kHalfDiagonal, 0, kHalfDiagonal}},
        // Along the wall's local z: enters its -z face half an edge before the centre.
        RayCase{"DiagonalAcrossCells",
                {-8, 0.5f, -3},
                {1, 0, 1},
                100,
                1u << 9,
                false,
                "wall",
                8 * 1.41421356f - 0.5f,
                {-kHalfDiagonal, 0, -kHalfDiagonal}},
        RayCase{"UpwardsMissesEverything", {0, 3, 0}, {0, 1, 0}, 100, kAll, true, nullptr, 0, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Queries, SeeObjectsWhereTheyAreNowNotAtTheLastStep) {
  Frames(6);
  GameObject* ball = engine.Find("ball");
  ball->transform().SetPosition(Vector3(20, 2, 20));  // no fixed step since
  std::vector<Collider*> out;
  EXPECT_FALSE(Physics::OverlapSphere(Vector3(0, 2, 0), 0.5f, Physics::kAllLayers, out));
  EXPECT_TRUE(Physics::OverlapSphere(Vector3(20, 2, 20), 0.1f, Physics::kAllLayers, out));
  // Created and queried in the same frame.
  Sphere("fresh", Vector3(-20, 2, 0), 0.5f, false);
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(Vector3(-20, 10, 0), Vector3(0, -1, 0), 100, Physics::kAllLayers, hit));
  EXPECT_EQ(hit.collider->gameObject()->name(), "fresh");
  // Gone as soon as it is disabled.
  hit.collider->SetEnabled(false);
  ASSERT_TRUE(Physics::Raycast(Vector3(-20, 10, 0), Vector3(0, -1, 0), 100, Physics::kAllLayers, hit));
  EXPECT_EQ(hit.collider, nullptr);
}

TEST_F(Queries, ABigColliderIsFoundFromAnywhereOverIt) {
  // Covers far more grid cells than a normal collider; kept aside and still found.
  GameObject* floor = Box("floor", Vector3(0, -0.5f, 0), Vector3(200, 1, 200), false);
  floor->SetLayer(3);
  for (const Vector3& p : {Vector3(-90, 5, -90), Vector3(0, 5, 33), Vector3(95, 5, 10)}) {
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(p, Vector3(0, -1, 0), 100, 1u << 3, hit)) << p.x;
    EXPECT_EQ(hit.collider->gameObject()->name(), "floor");
    EXPECT_NEAR(hit.distance, 5, 1e-4f);
  }
  std::vector<Collider*> out;
  Physics::OverlapSphere(Vector3(70, 0, -70), 0.5f, 1u << 3, out);
  EXPECT_EQ(Names(out), std::vector<std::string>{"floor"});
}

TEST_F(Queries, GroundSettingsApplyToRays) {
  RaycastHit hit;
  Physics::SetGroundHeight(-2);
  ASSERT_TRUE(Physics::Raycast(Vector3(30, 1, 0), Vector3(0, -1, 0), 100, Physics::kAllLayers, hit));
  EXPECT_NEAR(hit.distance, 3, 1e-5f);
  Physics::SetGroundLayer(4);
  EXPECT_FALSE(Physics::Raycast(Vector3(30, 1, 0), Vector3(0, -1, 0), 100, 1u, hit));
  EXPECT_TRUE(Physics::Raycast(Vector3(30, 1, 0), Vector3(0, -1, 0), 100, 1u << 4, hit));
  Physics::SetGroundEnabled(false);
  EXPECT_FALSE(Physics::Raycast(Vector3(30, 1, 0), Vector3(0, -1, 0), 100, Physics::kAllLayers, hit));
}

}  // namespace
}  // namespace engine::physics_test
