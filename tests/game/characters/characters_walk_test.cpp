// The character walking with the joystick over the navigation mesh: full speed in the camera's frame
// whatever the deflection, turning at the agent's angular speed, held by the mesh at obstacles and at
// the floor's rim, standing still without input or while input is off.
#include <gtest/gtest.h>

#include <string>

#include "characters_fixture.h"

namespace characters_testing {
namespace {

class CharacterWalk : public CharacterWorld {};

struct WalkCase {
  const char* name;
  engine::Vector3 cameraEuler;
  engine::Vector2 stick;
  float speed;
  engine::Vector3 expectedDirection;  // horizontal, unit
};

class WalkDirections : public CharacterWalk, public ::testing::WithParamInterface<WalkCase> {};

TEST_P(WalkDirections, WalksAtTheAgentSpeedAlongTheStickSeenFromTheCamera) {
  const WalkCase& c = GetParam();
  BuildYard(c.cameraEuler);
  CharacterSetup setup;
  setup.speed = c.speed;
  setup.position = {-6, 0, -6};
  CharacterParts ch = MakeCharacter(setup);
  Step();  // placed on the mesh, nothing pressed yet
  const engine::Vector3 start = Pos(ch);
  Stick(c.stick.x, c.stick.y);
  constexpr int kFrames = 45;
  for (int f = 1; f <= kFrames; ++f) {
    const engine::Vector3 before = Pos(ch);
    Step();
    // Every frame, not only on average: no ramp-up, no easing, straight along the direction.
    const engine::Vector3 step = Flat(Pos(ch) - before);
    EXPECT_NEAR(engine::Magnitude(step), c.speed * kDt, 1e-4f) << "frame " << f;
    EXPECT_LT(engine::Angle(step, c.expectedDirection), 0.05f) << "frame " << f;
  }
  const float walked = engine::Magnitude(Flat(Pos(ch) - start));
  EXPECT_NEAR(walked, c.speed * kFrames * kDt, 2e-3f);
  EXPECT_NEAR(Pos(ch).y, 0.f, 1e-3f) << "stays on the floor's top";
}

INSTANTIATE_TEST_SUITE_P(
    Player, WalkDirections,
    ::testing::Values(WalkCase{"up_is_away_from_the_camera", {45, 0, 0}, {0, 1}, 3.5f, {0, 0, 1}},
                      WalkCase{"right", {45, 0, 0}, {1, 0}, 3.5f, {1, 0, 0}},
                      WalkCase{"half_deflection_same_speed", {45, 0, 0}, {0.5f, 0}, 3.5f, {1, 0, 0}},
                      WalkCase{"just_outside_dead_zone_same_speed", {45, 0, 0}, {0, 0.11f}, 3.5f, {0, 0, 1}},
                      // Screen-up of a tilted camera is foreshortened on the ground: 45° on the stick is
                      // atan(1 / cos 45°) from +z in the world.
                      WalkCase{"diagonal_full", {45, 0, 0}, {1, 1}, 5.f, {0.81649658f, 0, 0.57735027f}},
                      WalkCase{"diagonal_small", {45, 0, 0}, {0.2f, 0.2f}, 5.f, {0.81649658f, 0, 0.57735027f}},
                      WalkCase{"camera_turned_right_up_is_plus_x", {45, 90, 0}, {0, 1}, 3.5f, {1, 0, 0}},
                      WalkCase{"camera_turned_right_right_is_minus_z", {45, 90, 0}, {1, 0}, 3.5f, {0, 0, -1}},
                      WalkCase{"camera_from_above", {90, 0, 0}, {0.6f, 0.8f}, 6.f, {0.6f, 0, 0.8f}},
                      // Rolled 20°, tilted 30°: screen-up leans left in the world; the vertical part is
                      // dropped and the rest normalised.
                      WalkCase{"camera_rolled_keeps_horizontal", {30, 0, 20}, {0, 1}, 3.5f, {-0.58852f, 0, 0.80848f}}),
    [](const ::testing::TestParamInfo<WalkCase>& i) { return std::string(i.param.name); });


// --- Turning ------------------------------------------------------------------------------------------

struct TurnCase {
  const char* name;
  float angularSpeed;  // degrees per second
  engine::Vector2 stick;
  float totalAngle;  // from facing +z to the stick's direction
};

class Turns : public CharacterWalk, public ::testing::WithParamInterface<TurnCase> {};

TEST_P(Turns, TurnsTowardTheDirectionAtTheAngularSpeedAndStopsOnIt) {
  const TurnCase& c = GetParam();
  BuildYard({90, 0, 0});  // seen from above, the stick's angle is the world's
  CharacterSetup setup;
  setup.angularSpeed = c.angularSpeed;
  setup.position = {-3, 0, -3};
  setup.speed = 0.5f;  // the turn is what is measured; stay clear of the rim
  CharacterParts ch = MakeCharacter(setup);
  Step();
  ASSERT_LT(HeadingError(ch.root->transform().rotation(), {0, 0, 1}), 1e-3f) << "starts facing +z";
  Stick(c.stick.x, c.stick.y);
  const engine::Vector3 target = engine::Normalized(engine::Vector3(c.stick.x, 0, c.stick.y));
  const float perFrame = c.angularSpeed * kDt;
  const int framesToFace = static_cast<int>(std::ceil(c.totalAngle / perFrame - 1e-3f));
  for (int f = 1; f <= framesToFace + 5; ++f) {
    Step();
    const float turned = HeadingError(ch.root->transform().rotation(), {0, 0, 1});
    const float left = HeadingError(ch.root->transform().rotation(), target);
    EXPECT_NEAR(turned, std::min(c.totalAngle, f * perFrame), 0.02f) << "frame " << f;
    EXPECT_NEAR(left, std::max(0.f, c.totalAngle - f * perFrame), 0.02f) << "frame " << f;
    const engine::Vector3 up = ch.root->transform().up();
    EXPECT_NEAR(up.y, 1.f, 1e-4f) << "turns about the vertical only, frame " << f;
  }
  EXPECT_LT(HeadingError(ch.root->transform().rotation(), target), 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Player, Turns,
                         ::testing::Values(TurnCase{"quarter_at_120", 120.f, {1, 0}, 90.f},
                                           TurnCase{"quarter_at_360", 360.f, {-1, 0}, 90.f},
                                           TurnCase{"eighth_at_90", 90.f, {1, 1}, 45.f},
                                           TurnCase{"half_turn_at_240", 240.f, {0.01f, -1}, 179.427f},
                                           TurnCase{"faster_than_one_frame", 6000.f, {1, 0}, 90.f}),
                         [](const ::testing::TestParamInfo<TurnCase>& i) { return std::string(i.param.name); });

TEST_F(CharacterWalk, AZeroAngularSpeedWalksWithoutTurning) {
  BuildYard();
  CharacterSetup setup;
  setup.angularSpeed = 0;
  CharacterParts ch = MakeCharacter(setup);
  Step();
  const engine::Vector3 start = Pos(ch);
  Stick(1, 0);
  Step(30);
  EXPECT_LT(HeadingError(ch.root->transform().rotation(), {0, 0, 1}), 1e-3f);
  EXPECT_NEAR(Pos(ch).x - start.x, 3.5f * 30 * kDt, 1e-3f) << "the move does not wait for the turn";
}

// --- Held by the mesh ---------------------------------------------------------------------------------

struct PushCase {
  const char* name;
  engine::Vector3 start;
  engine::Vector2 stick;
  bool slides;  // some of the push goes along the edge
};

class PushedIntoEdges : public CharacterWalk, public ::testing::WithParamInterface<PushCase> {};

TEST_P(PushedIntoEdges, NeverEntersTheMachineNorLeavesTheMesh) {
  const PushCase& c = GetParam();
  BuildYard();
  CharacterSetup setup;
  setup.position = c.start;
  setup.speed = 6.f;
  CharacterParts ch = MakeCharacter(setup);
  Step();
  Stick(c.stick.x, c.stick.y);
  const engine::Vector3 start = Pos(ch);
  engine::Vector3 last = start;
  float moved = 0;
  for (int f = 1; f <= 400; ++f) {
    Step();
    const engine::Vector3 p = Pos(ch);
    ASSERT_GE(machine().Distance(p), kAgentRadius - kOutlineSlack) << "frame " << f;
    ASSERT_LE(std::fabs(p.x), kFloorHalf - kAgentRadius + 0.01f) << "frame " << f;
    ASSERT_LE(std::fabs(p.z), kFloorHalf - kAgentRadius + 0.01f) << "frame " << f;
    ASSERT_TRUE(OnMesh(p)) << "frame " << f;
    // Rounding a corner of the mesh outline the surface walk may cut the corner by a few centimetres.
    ASSERT_LE(engine::Magnitude(Flat(p - last)), 1.2f * 6.f * kDt)
        << "never much faster than its speed, frame " << f << " from " << last.x << "," << last.z << " to " << p.x << ","
        << p.z;
    moved += engine::Magnitude(Flat(p - last));
    last = p;
  }
  EXPECT_LE(moved, 400 * 6.f * kDt + 1e-3f);
  // Still standing, still willing: the agent is on and the mover keeps reporting the push.
  EXPECT_TRUE(ch.agent->enabled());
  EXPECT_NEAR(engine::Magnitude(ch.mover->CurrentVelocity()), 6.f, 1e-4f);
  if (c.slides) {
    EXPECT_GT(moved, 2.f) << "slid along the edge instead of sticking to it";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Player, PushedIntoEdges,
    ::testing::Values(PushCase{"straight_into_the_machine", {-3, 0, 3}, {1, 0}, false},
                      PushCase{"slanted_into_the_machine", {-3, 0, 2}, {1, 0.4f}, true},
                      PushCase{"into_the_machine_corner", {-2, 0, -2}, {1, 1}, false},
                      PushCase{"off_the_left_rim", {-6, 0, -6}, {-1, 0}, false},
                      PushCase{"off_the_near_rim_slanted", {-6, 0, -6}, {-0.3f, -1}, true},
                      PushCase{"into_the_far_corner", {6, 0, -6}, {1, -1}, false}),
    [](const ::testing::TestParamInfo<PushCase>& i) { return std::string(i.param.name); });

// --- Standing still -----------------------------------------------------------------------------------

TEST_F(CharacterWalk, StandsStillInsideTheDeadZoneAndKeepsItsHeading) {
  BuildYard();
  CharacterParts ch = MakeCharacter();
  Step();
  Stick(1, 0);
  Step(20);
  const engine::Vector3 at = Pos(ch);
  const engine::Quaternion facing = ch.root->transform().rotation();
  const engine::Vector2 restingSticks[] = {{0, 0}, {0.099f, 0}, {0, -0.099f}, {0.07f, 0.07f}};
  for (const engine::Vector2& s : restingSticks) {
    Stick(s.x, s.y);
    Step(10);
    EXPECT_EQ(Pos(ch), at) << "stick " << s.x << "," << s.y;
    EXPECT_LT(engine::Angle(ch.root->transform().rotation(), facing), 1e-4f) << "stick " << s.x << "," << s.y;
  }
}

TEST_F(CharacterWalk, InputSwitchedOffStopsTheCharacterUntilSwitchedOn) {
  BuildYard();
  CharacterParts ch = MakeCharacter();
  Step();
  Stick(0, 1);
  input->SetIsInputOff(true);
  const engine::Vector3 start = Pos(ch);
  Step(30);
  EXPECT_EQ(Pos(ch), start) << "the garage is open: the stick is ignored";
  EXPECT_EQ(ch.mover->CurrentVelocity(), engine::Vec3::zero);

  input->SetIsInputOff(false);
  Step(30);
  EXPECT_NEAR(Pos(ch).z - start.z, 3.5f * 30 * kDt, 1e-3f);

  input->SetIsInputOff(true);
  const engine::Vector3 stopped = Pos(ch);
  Step(5);
  EXPECT_EQ(Pos(ch), stopped);
}

TEST_F(CharacterWalk, WithoutACameraTheStickIsReadFromAbove) {
  // No camera in the scene: stick up walks +z, stick right walks +x.
  engine::GameObject* floor = world->CreateGameObject("Floor");
  floor->transform().SetPosition({0, -0.5f, 0});
  floor->AddComponent<engine::NavWalkable>()->SetSize({20, 1, 20});
  ASSERT_TRUE(engine::Navigation::Build(*world).ok);
  CharacterParts ch = MakeCharacter();
  Step();
  const engine::Vector3 start = Pos(ch);
  Stick(1, 0);
  Step(10);
  EXPECT_NEAR(Pos(ch).x - start.x, 3.5f * 10 * kDt, 1e-3f);
  EXPECT_NEAR(Pos(ch).z, start.z, 1e-4f);
  // A camera made later takes over.
  camera = world->CreateGameObject("Late Camera");
  camera->transform().SetEulerAngles({45, 90, 0});
  camera->AddComponent<engine::Camera>();
  const engine::Vector3 before = Pos(ch);
  Step(10);
  EXPECT_NEAR(Pos(ch).z - before.z, -3.5f * 10 * kDt, 1e-3f) << "right is -z under a camera turned right";
}

}  // namespace
}  // namespace characters_testing
