// Agents on the yard: walking to destinations, relative moves that slide along walls and stop at the
// rim, being disabled, warped or moved from outside, turning, stopping, and following a new mesh.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "nav_test_support.h"

namespace engine::nav_test {
namespace {

// Fixture whose yard is already baked, so agents created in a test find a mesh at once. Tests that
// need an engine without a mesh use NavTest directly.
class Agents : public NavTest {
 protected:
  void SetUp() override { BuildYard(); }

  // Frames until the agent rests within its stopping distance; -1 if not within maxFrames. Checks on
  // every frame that it never comes closer to the machine than the mesh allows, never exceeds its
  // speed and that the remaining distance never grows.
  int WalkUntilArrived(NavMeshAgent* a, int maxFrames) {
    // Read before the first tick, so the first frame's distance is also checked for not growing.
    float last = a->remainingDistance();
    for (int f = 1; f <= maxFrames; ++f) {
      engine.Tick(kDt);
      const Vector3 p = Pos(a);
      EXPECT_GE(machine().Distance(p), kRadius - kOutlineSlack) << "frame " << f;
      EXPECT_LE(Magnitude(a->velocity()), a->speed() + 1e-3f) << "frame " << f;
      EXPECT_LE(a->remainingDistance(), last + 1e-4f) << "frame " << f;
      last = a->remainingDistance();
      // Both conditions are needed: an agent can be inside its stopping distance and still be
      // braking. An agent without a path also passes, because its remaining distance is 0, so
      // callers assert that SetDestination succeeded first.
      if (a->remainingDistance() <= a->stoppingDistance() && a->velocity() == Vector3(0)) return f;
    }
    return -1;
  }
};

// --- Destinations -----------------------------------------------------------------------------------

struct WalkCase {
  const char* name;
  float speed, acceleration, stoppingDistance;
  // When false, the expected travel time counts only the ramp for speeding up.
  bool autoBraking;
  Vector3 from, to;
};

// Runs the test once for each WalkCase, on a freshly baked yard.
class Walks : public Agents, public ::testing::WithParamInterface<WalkCase> {};

TEST_P(Walks, ArriveWithinTheStoppingDistanceInTheTimeTheSpeedAllows) {
  const WalkCase& c = GetParam();
  NavMeshAgent* a = Agent(c.from);
  a->SetSpeed(c.speed);
  a->SetAcceleration(c.acceleration);
  a->SetStoppingDistance(c.stoppingDistance);
  a->SetAutoBraking(c.autoBraking);
  ASSERT_TRUE(a->SetDestination(c.to));
  EXPECT_EQ(a->pathStatus(), NavPathStatus::kComplete);
  EXPECT_TRUE(a->hasPath());
  NavMeshPath path;
  // A separate query for the same two points gives the length that the agent's own remaining
  // distance must match.
  ASSERT_TRUE(Navigation::CalculatePath(engine, c.from, c.to, path));
  const float length = path.Length();
  EXPECT_NEAR(a->remainingDistance(), length, 1e-3f);

  // 1800 frames are 30 seconds of game time, well above what the slowest case needs.
  const int frames = WalkUntilArrived(a, 60 * 30);
  ASSERT_GT(frames, 0) << "never arrived; " << a->remainingDistance() << " m left";
  // Time at full speed over the way walked, plus what speeding up (and braking) costs: v / 2a each.
  const float walked = length - c.stoppingDistance;
  // Reaching speed v takes v / a seconds but covers only the ground that v / 2a would at full
  // speed, so v / 2a is lost; braking loses the same. For "straight": 16 m at 2 m/s is 8 s, the
  // ramps add 2 / 16 * 2 = 0.25 s, so 8.25 s or 495 frames are expected.
  const float ramps = c.speed / (2 * c.acceleration) * (c.autoBraking ? 2.f : 1.f);
  const float expected = walked / c.speed + ramps;
  // Five frames of slack: the frame the arrival is seen in, and corners taken at speed.
  EXPECT_NEAR(frames * kDt, expected, 5 * kDt) << "walked " << walked << " m";
  EXPECT_LE(Distance(Pos(a), c.to), c.stoppingDistance + 1e-3f);
  // Together with the line above this pins the resting place to a band of about 5 cm. With a
  // stopping distance of 0 the lower bound is negative and holds by itself.
  EXPECT_GE(Distance(Pos(a), c.to), c.stoppingDistance - 0.05f) << "stops at the stopping distance, not short";
  EXPECT_NEAR(Pos(a).y, 0.f, 1e-3f);
  // At rest it stays put.
  const Vector3 rest = Pos(a);
  // Half a second more, compared exactly: an agent at rest must not drift even by rounding.
  Frames(30);
  EXPECT_EQ(Pos(a), rest);
}

// The last argument names each instance after its case, so names must be unique and made of
// letters, digits and underscores. The first two rows start at z = 0.3 and end at z = -0.2, which
// makes the two ways round the machine differ in length and leaves no tie to break.
INSTANTIATE_TEST_SUITE_P(
    Navigation, Walks,
    ::testing::Values(WalkCase{"around_the_machine", 3.5f, 8.f, 0.f, true, {-8, 0, 0.3f}, {8, 0, -0.2f}},
                      WalkCase{"instant_acceleration", 3.5f, 1000.f, 0.f, true, {-8, 0, 0.3f}, {8, 0, -0.2f}},
                      WalkCase{"slow_with_stopping_distance", 1.5f, 4.f, 1.f, true, {-6, 0, -6}, {6, 0, 6}},
                      WalkCase{"fast_no_braking", 6.f, 20.f, 0.5f, false, {0.5f, 0, -8}, {-0.5f, 0, 8}},
                      WalkCase{"straight", 2.f, 8.f, 0.f, true, {-8, 0, -8}, {8, 0, -8}}),
    [](const ::testing::TestParamInfo<WalkCase>& i) { return std::string(i.param.name); });

TEST_F(Agents, RemainingDistanceShrinksAtTheWalkingSpeed) {
  NavMeshAgent* a = Agent(Vector3(-8, 0, -8));
  // One frame at this rate would add over 16 m/s, so the agent is at full speed from the start and
  // the distance falls by its speed each second with no ramp to allow for.
  a->SetAcceleration(1000);
  ASSERT_TRUE(a->SetDestination(Vector3(8, 0, -8)));
  EXPECT_NEAR(a->remainingDistance(), 16.f, 1e-3f);
  Frames(60);
  EXPECT_NEAR(a->remainingDistance(), 16.f - a->speed(), 0.05f);
  Frames(60);
  EXPECT_NEAR(a->remainingDistance(), 16.f - 2 * a->speed(), 0.05f);
  EXPECT_NEAR(a->velocity().x, a->speed(), 1e-3f);
  // On a straight path there is no corner in between, so the point steered for is the destination
  // itself.
  EXPECT_NEAR(a->steeringTarget().x, 8.f, 1e-3f);
}

TEST_F(Agents, UnreachableDestinationWalksToTheClosestPoint) {
  // A second floor from x = 25 to 35, while the yard ends at x = 10. Both are baked into one mesh,
  // but nothing joins them.
  Ground(Vector3(30, -0.5f, 0), Vector3(10, 1, 10));
  ASSERT_TRUE(Navigation::Build(engine).ok);
  NavMeshAgent* a = Agent(Vector3(5, 0, -5));
  ASSERT_TRUE(a->SetDestination(Vector3(30, 0, -5)));
  EXPECT_EQ(a->pathStatus(), NavPathStatus::kPartial);
  // The agent's destination is no longer the point asked for but the nearest one it can reach, on
  // the yard's own edge.
  EXPECT_TRUE(OnRim(a->destination().x)) << a->destination().x;
  ASSERT_GT(WalkUntilArrived(a, 60 * 10), 0);
  EXPECT_LT(Distance(Pos(a), a->destination()), 1e-3f);
}

TEST_F(Agents, DestinationFarFromTheMeshIsRefused) {
  NavMeshAgent* a = Agent(Vector3(-5, 0, -5));
  ASSERT_TRUE(a->SetDestination(Vector3(5, 0, 5)));
  // This point is 30 m beyond the yard in both x and z, with no mesh near it to stand in for it.
  // Compare the test above, where the point had mesh under it and the walk became a partial one.
  EXPECT_FALSE(a->SetDestination(Vector3(40, 0, 40)));
  EXPECT_FALSE(a->hasPath()) << "a refused destination drops the old path";
  EXPECT_EQ(a->remainingDistance(), 0.f);
  const Vector3 at = Pos(a);
  Frames(30);
  EXPECT_EQ(Pos(a), at);
}

// --- Move -------------------------------------------------------------------------------------------

struct PushCase {
  const char* name;
  Vector3 from, direction;
  Vector3 rest;  // where a long push leaves the agent
};

TEST_F(Agents, PushingStraightIntoAFaceStopsARadiusFromIt) {
  // The machine reaches 2 m from its centre, and the mesh starts one agent radius further out.
  const float face = 2.f + kRadius;
  const std::vector<PushCase> cases = {
      {"north_into_south_face", {0.7f, 0, -5}, {0, 0, 1}, {0.7f, 0, -face}},
      {"south_into_north_face", {-1, 0, 5}, {0, 0, -1}, {-1, 0, face}},
      {"east_into_west_face", {-6, 0, 1.5f}, {1, 0, 0}, {-face, 0, 1.5f}},
      {"west_into_east_face", {6, 0, 0}, {-1, 0, 0}, {face, 0, 0}},
  };
  for (const PushCase& c : cases) {
    NavMeshAgent* a = Agent(c.from, c.name);
    float closest = 1e9f;
    // Three seconds of pushing would cover about 10 m on open ground, while the machine is at most
    // 6 m away, so the agent spends the later frames pressed against it.
    for (int f = 0; f < 3 * 60; ++f) {
      a->Move(c.direction * (a->speed() * kDt));
      engine.Tick(kDt);
      // Keeps the smallest distance of the whole run, since the final position alone would not
      // show a brief dip into the machine.
      closest = std::min(closest, machine().Distance(Pos(a)));
    }
    EXPECT_LT(Distance(Pos(a), c.rest), 0.02f) << c.name << " rests at " << Pos(a).x << ", " << Pos(a).z;
    EXPECT_GE(closest, kRadius - 0.02f) << c.name;
    // The velocity comes from the way really covered. The agent is still being pushed at full
    // speed here, but it no longer gets anywhere.
    EXPECT_EQ(a->velocity(), Vector3(0)) << c.name << ": pressed against the face";
    engine.Destroy(a->gameObject());
  }
}

TEST_F(Agents, PushingAtAnAngleSlidesAlongTheFaceAtTheTangentialSpeed) {
  NavMeshAgent* a = Agent(Vector3(-2, 0, -4));
  // Normalized this is about (0.447, 0, 0.894), so at 3.5 m/s the agent closes in at 3.13 m/s and
  // moves sideways at 1.57 m/s.
  const Vector3 push = Normalized(Vector3(1, 0, 2));
  const float step = a->speed() * kDt;
  const float face = -(2.f + kRadius);
  float closest = 1e9f;
  int touched = -1;
  float xAtTouch = 0;
  // In these 1.5 seconds x goes from -2 to about 0.35. The face ends at x = 2, so the agent is
  // still sliding along it when the loop stops.
  for (int f = 0; f < 90; ++f) {
    a->Move(push * step);
    engine.Tick(kDt);
    const Vector3 p = Pos(a);
    closest = std::min(closest, machine().Distance(p));
    // Records the first contact only; the 1 mm margin absorbs rounding at the mesh edge.
    if (touched < 0 && p.z >= face - 1e-3f) {
      touched = f;
      xAtTouch = p.x;
    }
  }
  ASSERT_GE(touched, 0);
  EXPECT_GE(closest, kRadius - 0.02f);
  EXPECT_NEAR(Pos(a).z, face, 0.02f);
  // Along the face the push keeps its tangential part.
  const float slid = Pos(a).x - xAtTouch;
  // The last frame is 89, so 89 - touched frames of sliding follow the one in which contact was
  // made.
  EXPECT_NEAR(slid, push.x * step * static_cast<float>(89 - touched), 0.03f);
  EXPECT_NEAR(a->velocity().x, push.x * a->speed(), 0.01f);
  EXPECT_NEAR(a->velocity().z, 0.f, 0.01f);
}

TEST_F(Agents, OneLongMoveDoesNotJumpThroughTheMachine) {
  NavMeshAgent* a = Agent(Vector3(0.5f, 0, -5));
  a->Move(Vector3(0, 0, 10));  // would land on the far side at z = 5
  // No tick has run since the move, so the position must already be the final one.
  EXPECT_NEAR(Pos(a).z, -(2.f + kRadius), 0.02f) << "applied at once, stopped at the face";
  EXPECT_NEAR(Pos(a).x, 0.5f, 1e-3f);
}

TEST_F(Agents, MovingOffTheRimStaysOnTheMesh) {
  const std::vector<PushCase> cases = {
      {"south", {2, 0, -7}, {0, 0, -1}, {2, 0, -kRimFar}},
      {"east", {7, 0, 4}, {1, 0, 0}, {kRimFar, 0, 4}},
      {"into_the_corner", {6, 0, 6}, Normalized(Vector3(1, 0, 1)), {kRimFar, 0, kRimFar}},
      {"along_the_rim", {-8, 0, -9}, Normalized(Vector3(1, 0, -1)), {kRimFar, 0, -kRimFar}},
  };
  for (const PushCase& c : cases) {
    NavMeshAgent* a = Agent(c.from, c.name);
    // 480 pushes of 0.1 m add up to 48 m, more than the yard is wide. Even the case that runs
    // along the rim, where only about 0.07 m of each push counts, reaches the corner.
    for (int f = 0; f < 8 * 60; ++f) {
      a->Move(c.direction * 0.1f);
      engine.Tick(kDt);
      ASSERT_TRUE(OnMesh(Pos(a), 1e-3f)) << c.name << " frame " << f;
    }
    EXPECT_TRUE(a->isOnNavMesh()) << c.name;
    // Coordinates of `rest` on a rim (beyond 9 m) are checked for being on it (see OnRim).
    const Vector3 p = Pos(a);
    // Index 0 is x and 2 is z; the height is left to the OnMesh check. The product in the rim
    // branch is positive only if both values have the same sign, so ending on the opposite rim
    // fails.
    for (int k : {0, 2}) {
      if (std::fabs(c.rest[k]) > 9)
        EXPECT_TRUE(OnRim(p[k]) && p[k] * c.rest[k] > 0) << c.name << " rests at " << p.x << ", " << p.z;
      else
        EXPECT_NEAR(p[k], c.rest[k], 0.03f) << c.name;
    }
    // And a single huge move.
    a->Move(c.direction * 100.f);
    // Checked before any tick, so a huge move must be cut off at the rim within the call itself.
    EXPECT_TRUE(OnMesh(Pos(a), 1e-3f)) << c.name;
    EXPECT_LE(std::fabs(Pos(a).x), kRimFar + 1e-3f);
    EXPECT_LE(std::fabs(Pos(a).z), kRimFar + 1e-3f);
    engine.Destroy(a->gameObject());
  }
}

TEST_F(Agents, MoveShowsInTheVelocityAndNeverTurnsTheObject) {
  NavMeshAgent* a = Agent(Vector3(-5, 0, -5));
  for (int f = 0; f < 10; ++f) {
    // 0.05 m a frame is 3 m/s, and ten frames take x from -5 to -4.5.
    a->Move(Vector3(0.05f, 0, 0));
    engine.Tick(kDt);
  }
  EXPECT_NEAR(a->velocity().x, 0.05f / kDt, 1e-2f);
  EXPECT_NEAR(Pos(a).x, -4.5f, 1e-4f);
  EXPECT_EQ(a->gameObject()->transform().rotation(), QuatIdentity());
  // The velocity belongs to the frame just run: one frame without a Move brings it straight to
  // zero, with no braking.
  Frames(1);
  EXPECT_EQ(a->velocity(), Vector3(0)) << "no move, no path: at rest";
}

TEST_F(Agents, MoveWhileFollowingAPathStillArrives) {
  NavMeshAgent* a = Agent(Vector3(-8, 0, 0.3f));
  ASSERT_TRUE(a->SetDestination(Vector3(8, 0, -0.2f)));
  // Twenty shoves add up to 2 m, on top of the agent's own walking, which goes on in the same
  // frames.
  for (int f = 0; f < 20; ++f) {
    a->Move(Vector3(0, 0, -0.1f));  // shoved south, off the string-pulled line
    engine.Tick(kDt);
  }
  // From where it was shoved to, the way on is the shortest one again, not back via the old line.
  NavMeshPath fresh;
  ASSERT_TRUE(Navigation::CalculatePath(engine, Pos(a), Vector3(8, 0, -0.2f), fresh));
  EXPECT_NEAR(a->remainingDistance(), fresh.Length(), 0.05f);
  EXPECT_GT(WalkUntilArrived(a, 60 * 10), 0);
  EXPECT_LT(Distance(Pos(a), Vector3(8, 0, -0.2f)), 1e-3f);
}

// --- Enable, Warp, outside writes -------------------------------------------------------------------

struct DisableCase {
  const char* name;
  // Plain function pointers; lambdas without captures convert to them, which lets a table row
  // carry its own way of switching off and on.
  void (*off)(NavMeshAgent*);
  void (*on)(NavMeshAgent*);
};

TEST_F(Agents, DisabledAgentStandsStillAndIgnoresCommands) {
  const std::vector<DisableCase> cases = {
      {"component", [](NavMeshAgent* a) { a->SetEnabled(false); }, [](NavMeshAgent* a) { a->SetEnabled(true); }},
      {"object", [](NavMeshAgent* a) { a->gameObject()->SetActive(false); },
       [](NavMeshAgent* a) { a->gameObject()->SetActive(true); }},
  };
  for (const DisableCase& c : cases) {
    NavMeshAgent* a = Agent(Vector3(-8, 0, -8), c.name);
    ASSERT_TRUE(a->SetDestination(Vector3(8, 0, -8)));
    Frames(30);
    c.off(a);
    const Vector3 at = Pos(a);
    // Half a second with a ramp at 8 m/s² covers nearly 1 m, so passing the half metre mark proves
    // the agent was under way before it was switched off.
    EXPECT_GT(at.x, -8.f + 0.5f) << c.name << ": it was walking";
    Frames(60);
    EXPECT_EQ(Pos(a), at) << c.name;
    EXPECT_EQ(a->velocity(), Vector3(0)) << c.name;
    EXPECT_FALSE(a->hasPath()) << c.name;
    EXPECT_FALSE(a->isOnNavMesh()) << c.name;
    // While off, Move does nothing, and SetDestination and Warp return false and leave the
    // position as it was.
    a->Move(Vector3(1, 0, 0));
    EXPECT_EQ(Pos(a), at) << c.name;
    EXPECT_FALSE(a->SetDestination(Vector3(0, 0, 8))) << c.name;
    EXPECT_FALSE(a->Warp(Vector3(0, 0, 8))) << c.name;
    EXPECT_EQ(Pos(a), at) << c.name;

    c.on(a);
    // No tick is needed: switching on puts the agent back on the mesh at once, but with no path.
    EXPECT_TRUE(a->isOnNavMesh()) << c.name;
    EXPECT_FALSE(a->hasPath()) << c.name << ": the old walk does not resume";
    Frames(30);
    EXPECT_LT(Distance(Pos(a), at), 1e-4f) << c.name;
    engine.Destroy(a->gameObject());
    Frames(1);
  }
  // By now each case's agent has been destroyed and a frame has run, so zero shows that neither
  // way of switching off leaves an entry behind.
  EXPECT_EQ(nav().agentCount(), 0u);
}

struct WarpCase {
  const char* name;
  Vector3 to;
  bool ok;
  Vector3 lands;  // when ok
};

// Warp looks for mesh within a limited distance. A point 1.5 m above the floor or 0.3 m past the
// ground's edge is still moved onto it, while the machine's centre, over 2 m from any mesh, is
// refused.
TEST_F(Agents, WarpPlacesOnTheNearestMeshPointOrChangesNothing) {
  const std::vector<WarpCase> cases = {
      {"open_ground", {5, 0, 5}, true, {5, 0, 5}},
      {"above_the_floor", {-3, 1.5f, 6}, true, {-3, 0, 6}},
      {"just_off_the_rim", {10.3f, 0, 2}, true, {kRimFar, 0, 2}},
      {"inside_the_machine", {0, 0, 0}, false, {}},
      {"far_away", {40, 0, 0}, false, {}},
  };
  for (const WarpCase& c : cases) {
    NavMeshAgent* a = Agent(Vector3(-8, 0, -8), c.name);
    ASSERT_TRUE(a->SetDestination(Vector3(8, 0, -8)));
    Frames(20);
    const Vector3 before = Pos(a);
    EXPECT_EQ(a->Warp(c.to), c.ok) << c.name;
    if (c.ok) {
      EXPECT_LT(Distance(Pos(a), c.lands), 0.02f) << c.name;
      EXPECT_FALSE(a->hasPath()) << c.name;
      EXPECT_EQ(a->velocity(), Vector3(0)) << c.name;
      // Velocity is otherwise taken from the distance covered, and the jump here is several
      // metres. The frame after the warp must not show that as speed.
      Frames(1);
      EXPECT_EQ(a->velocity(), Vector3(0)) << c.name << ": a warp is not a velocity";
    } else {
      EXPECT_EQ(Pos(a), before) << c.name;
      EXPECT_TRUE(a->isOnNavMesh()) << c.name;
      EXPECT_TRUE(a->hasPath()) << c.name << ": a failed warp keeps the walk";
    }
    engine.Destroy(a->gameObject());
    Frames(1);
  }
}

TEST_F(Agents, SettingTheTransformPutsTheAgentThereAndTheWalkGoesOn) {
  NavMeshAgent* a = Agent(Vector3(-8, 0, -8));
  ASSERT_TRUE(a->SetDestination(Vector3(8, 0, -8)));
  Frames(20);
  // Written behind the agent's back; it notices the new position on the next tick and plans the
  // rest of the walk from there.
  a->gameObject()->transform().SetPosition(Vector3(5, 0, 8));
  Frames(1);
  // The margin is there because the agent already walks on in this same frame, by at most about
  // 0.06 m.
  EXPECT_LT(Distance(Pos(a), Vector3(5, 0, 8)), 0.2f) << "placed where it was put, not teleported back";
  EXPECT_TRUE(a->hasPath());
  ASSERT_GT(WalkUntilArrived(a, 60 * 15), 0);
  EXPECT_LT(Distance(Pos(a), Vector3(8, 0, -8)), 1e-3f);

  // Turning the object from outside is not a move.
  a->gameObject()->transform().SetEulerAngles(Vector3(0, 90, 0));
  ASSERT_TRUE(a->SetDestination(Vector3(-8, 0, -8)));
  EXPECT_TRUE(a->hasPath());
}

// Uses NavTest rather than Agents because the agent has to exist before there is any mesh.
TEST_F(NavTest, AgentEnabledBeforeTheFirstBuildIsPlacedByIt) {
  Ground();
  // Stands half a metre above the floor, so the build has to bring it down to y = 0 as well as
  // attach it.
  NavMeshAgent* a = Agent(Vector3(5, 0.5f, -4));
  EXPECT_FALSE(a->isOnNavMesh());
  ASSERT_TRUE(Navigation::Build(engine).ok);
  EXPECT_TRUE(a->isOnNavMesh());
  EXPECT_LT(Distance(Pos(a), Vector3(5, 0, -4)), 1e-3f) << "where its object stands, on the floor";
  EXPECT_TRUE(a->SetDestination(Vector3(-5, 0, 4)));
}

TEST_F(Agents, AgentPutOffTheMeshWaitsUntilPutBack) {
  NavMeshAgent* a = Agent(Vector3(40, 0, 0));
  EXPECT_FALSE(a->isOnNavMesh());
  EXPECT_EQ(Pos(a), Vector3(40, 0, 0));
  EXPECT_FALSE(a->SetDestination(Vector3(5, 0, 5)));
  // The move points back towards the yard, but an agent that is off the mesh ignores it. Here it
  // takes a Warp to get it back.
  a->Move(Vector3(-30, 0, 0));
  Frames(10);
  EXPECT_EQ(Pos(a), Vector3(40, 0, 0));
  EXPECT_TRUE(a->Warp(Vector3(5, 0, 5)));
  EXPECT_TRUE(a->isOnNavMesh());
  EXPECT_TRUE(a->SetDestination(Vector3(-5, 0, 5)));
}

// --- Turning and stopping ---------------------------------------------------------------------------

TEST_F(Agents, FollowingAPathTurnsTheObjectAtTheAngularSpeed) {
  NavMeshAgent* a = Agent(Vector3(-8, 0, -8));
  a->SetAngularSpeed(90);
  a->SetAcceleration(1000);
  Transform& t = a->gameObject()->transform();
  ASSERT_TRUE(a->SetDestination(Vector3(8, 0, -8)));  // due +x; the object faces +z
  engine.Tick(kDt);
  // 90 degrees a second is 1.5 degrees a frame. The first tick already turns by a full share.
  EXPECT_NEAR(Angle(t.rotation(), QuatIdentity()), 90.f * kDt, 0.01f);
  Frames(30);
  EXPECT_NEAR(Angle(t.rotation(), QuatIdentity()), 90.f * 31 * kDt, 0.05f);
  // 91 frames allow 136.5 degrees, more than the 90 needed, so the turn is finished and must not
  // overshoot.
  Frames(60);
  EXPECT_LT(Angle(t.forward(), Vec3::right), 0.1f) << "faces where it walks";

  // The second agent shows the other setting: it walks the same way but its rotation must stay
  // exactly as it was.
  NavMeshAgent* b = Agent(Vector3(-8, 0, 8), "still");
  b->SetUpdateRotation(false);
  ASSERT_TRUE(b->SetDestination(Vector3(8, 0, 8)));
  Frames(60);
  EXPECT_EQ(b->gameObject()->transform().rotation(), QuatIdentity());
}

TEST_F(Agents, StoppedAgentBrakesKeepsItsPathAndResumes) {
  NavMeshAgent* a = Agent(Vector3(-8, 0, -8));
  ASSERT_TRUE(a->SetDestination(Vector3(8, 0, -8)));
  Frames(60);
  ASSERT_NEAR(Magnitude(a->velocity()), a->speed(), 1e-3f);
  a->SetStopped(true);
  engine.Tick(kDt);
  // One frame of braking takes off 8 / 60 = 0.13 m/s, leaving about 3.37 of 3.5 m/s.
  EXPECT_NEAR(Magnitude(a->velocity()), a->speed() - a->acceleration() * kDt, 1e-2f) << "brakes, not halts";
  // Thirty frames can take off 4 m/s, so the agent has come to rest by then.
  Frames(30);
  EXPECT_EQ(a->velocity(), Vector3(0));
  const Vector3 at = Pos(a);
  Frames(60);
  EXPECT_EQ(Pos(a), at);
  EXPECT_TRUE(a->hasPath());
  a->SetStopped(false);
  ASSERT_GT(WalkUntilArrived(a, 60 * 10), 0);
  EXPECT_LT(Distance(Pos(a), Vector3(8, 0, -8)), 1e-3f);
}

TEST_F(Agents, ResetPathBrakesToRest) {
  NavMeshAgent* a = Agent(Vector3(-8, 0, -8));
  ASSERT_TRUE(a->SetDestination(Vector3(8, 0, -8)));
  Frames(60);
  // Unlike SetStopped this drops the path for good, yet the agent still slows down over several
  // frames instead of halting on the spot.
  a->ResetPath();
  EXPECT_FALSE(a->hasPath());
  EXPECT_EQ(a->remainingDistance(), 0.f);
  Frames(60);
  EXPECT_EQ(a->velocity(), Vector3(0));
  // In numbers: 3.5² / 16 is 0.77 m, so the first second covers 2.73 m and the braking another
  // 0.77 m, 3.5 m together.
  const float stop = Pos(a).x;
  // Speeding up to 3.5 m/s at 8 m/s² costs v² / 2a of the first second; braking adds the same back.
  EXPECT_NEAR(stop, -8.f + 3.5f, 0.06f);
}

// --- A new mesh -------------------------------------------------------------------------------------

TEST_F(Agents, AgentsFollowARebuiltMeshAndLeaveAClearedOne) {
  NavMeshAgent* a = Agent(Vector3(-8, 0, -6));
  ASSERT_TRUE(a->SetDestination(Vector3(8, 0, -6)));
  Frames(30);
  // A second machine lands across its way.
  Obstacle(Vector3(3, 1, -6), Vector3(2, 2, 6), "press");
  ASSERT_TRUE(Navigation::Build(engine).ok);
  // Read straight after the build with no tick between, so the build itself moves the agents over
  // to the new mesh.
  EXPECT_TRUE(a->isOnNavMesh());
  EXPECT_TRUE(a->hasPath()) << "the destination is planned again on the new mesh";
  // The footprint of the new obstacle, x from 2 to 4 and z from -9 to -3. It is measured here
  // because WalkUntilArrived watches the first machine, not this one.
  const Rect press = RectAround(Vector3(3, 1, -6), Vector3(2, 2, 6));
  float closest = 1e9f;
  int f = 0;
  for (; f < 60 * 15 && !(a->remainingDistance() <= 0 && a->velocity() == Vector3(0)); ++f) {
    engine.Tick(kDt);
    closest = std::min(closest, press.Distance(Pos(a)));
  }
  // f reaches 900 only if the agent never came to rest at its goal.
  EXPECT_LT(f, 60 * 15);
  EXPECT_LT(Distance(Pos(a), Vector3(8, 0, -6)), 1e-3f);
  EXPECT_GE(closest, kRadius - kOutlineSlack);

  ASSERT_TRUE(a->SetDestination(Vector3(-8, 0, -6)));
  // Cleared in the middle of a walk: the agent loses both mesh and path and then stays where it
  // is.
  Navigation::Clear(engine);
  EXPECT_FALSE(a->isOnNavMesh());
  EXPECT_FALSE(a->hasPath());
  const Vector3 at = Pos(a);
  Frames(30);
  EXPECT_EQ(Pos(a), at);
}

TEST_F(Agents, DestroyedAgentsLeaveTheSystem) {
  std::vector<NavMeshAgent*> agents;
  for (int i = 0; i < 5; ++i) {
    agents.push_back(Agent(Vector3(-8, 0, -8 + 2.f * i), "a" + std::to_string(i)));
    ASSERT_TRUE(agents.back()->SetDestination(Vector3(8, 0, -8 + 2.f * i)));
  }
  EXPECT_EQ(nav().agentCount(), 5u);
  engine.Destroy(agents[1]->gameObject());
  // Removes the component alone and leaves its object in place, while the line above destroys the
  // whole object. Both ways must take the agent out of the system.
  engine.Destroy(agents[3]);
  Frames(1);
  EXPECT_EQ(nav().agentCount(), 3u);
  Frames(60 * 6);  // under ASan, stepping a freed agent fails here
  // The three that are left must still arrive, so removing their neighbours did not disturb their
  // walks.
  for (int i : {0, 2, 4}) EXPECT_LT(Distance(Pos(agents[static_cast<size_t>(i)]), Vector3(8, 0, -8 + 2.f * i)), 1e-3f);
}

// A destroy callback of the Engine's teardown enables an agent after every other one has left; the
// navigation lets it go when it is freed, so the agent's own destruction, later in the teardown, never
// reaches it (ASan builds catch that).
TEST(AgentTeardown, AnAgentEnabledWhileTheEngineEndsIsLetGoWithTheNavigation) {
  struct MakesAnAgentOnDestroy : Component {
    // Points to a variable outside the Engine's scope, because the value is written while the
    // Engine is being destroyed and read after that.
    size_t* agents = nullptr;
    void OnDestroy() override {
      Engine& e = *gameObject()->engine();
      e.CreateGameObject("late")->AddComponent<NavMeshAgent>();
      *agents = NavigationSystem::Of(e).agentCount();
    }
  };
  size_t agents = 0;
  {
    // Nothing is ticked here: the closing brace ends the Engine, and that runs the component's
    // OnDestroy.
    Engine e;
    e.CreateGameObject("maker")->AddComponent<MakesAnAgentOnDestroy>()->agents = &agents;
  }
  // One means that the callback ran and that its late agent did register. Without this check the
  // test would also pass if no agent had been created.
  EXPECT_EQ(agents, 1u);
}

}  // namespace
}  // namespace engine::nav_test
