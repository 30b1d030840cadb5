// The movers for characters without a navigation mesh: speed scaled by the movement vector, eased by
// the acceleration, turning toward the velocity; the controller kept out of solid colliders; the body
// driven from the fixed step with one step of gravity.
#include <gtest/gtest.h>

#include <string>

#include "characters_fixture.h"
#include "engine/physics/physics.h"
#include "game/characters/character_controller.h"
#include "game/characters/character_mover.h"
#include "game/characters/physics_body_mover.h"

namespace characters_testing {
namespace {

using IdleByTovrin::GameLogic::CharacterController;
using IdleByTovrin::GameLogic::CharacterMover;
using IdleByTovrin::GameLogic::PhysicsBodyMover;

// Calls a mover every frame (CharacterMover) or every fixed step (PhysicsBodyMover), as a steering
// component would.
class FrameDriver : public engine::Component {
 public:
  engine::Ref<CharacterMover> mover;
  engine::Vector3 movement{0, 0, 0};
  void Update() override {
    // Calls Move on every frame, even when the movement is zero, because the mover needs those
    // calls to slow down to rest.
    if (CharacterMover* m = mover.get()) m->Move(movement);
  }
};

// Makes the Move call from the fixed step and samples the body's velocity straight after it, so
// the test sees what the mover wrote. Set mover and body together: body is read whenever mover is
// set.
class FixedDriver : public engine::Component {
 public:
  engine::Ref<PhysicsBodyMover> mover;
  engine::Ref<engine::Rigidbody> body;
  engine::Vector3 movement{0, 0, 0};
  engine::Vector3 velocityAfterMove{0, 0, 0};
  // Counts the fixed steps that reached Move, since one frame may run none or several.
  int steps = 0;
  void FixedUpdate() override {
    PhysicsBodyMover* m = mover.get();
    if (!m) return;
    m->Move(movement);
    velocityAfterMove = body->velocity();
    ++steps;
  }
};

class Movers : public CharacterWorld {
 protected:
  struct Walker {
    engine::GameObject* root;
    CharacterMover* mover;
    CharacterController* controller;
    FrameDriver* driver;
  };
  // Builds a walker at the given point with its driver already wired. _moveSpeed is left at its
  // default, which the tests rely on as 10.
  Walker MakeWalker(const engine::Vector3& at, float rotationSpeed = 10.f, float acceleration = 10.f) {
    Walker w;
    world->BeginBuild();
    w.root = world->CreateGameObject("Walker");
    w.root->transform().SetPosition(at);
    w.root->AddComponent<engine::SphereCollider>()->SetRadius(0.5f);  // its own body is never in its way
    w.mover = w.root->AddComponent<CharacterMover>();
    w.mover->_rotationSpeed = rotationSpeed;
    w.mover->_acceleration = acceleration;
    w.driver = w.root->AddComponent<FrameDriver>();
    w.driver->mover = w.mover;
    world->EndBuild();
    // The controller is not added by name above; it comes with the mover, so it is looked up once
    // the build is closed.
    w.controller = w.root->GetComponent<CharacterController>();
    return w;
  }
  // Takes the full size, not half extents: centre x = 3 with size 2 puts the faces at x = 2 and x
  // = 4.
  engine::GameObject* Wall(const engine::Vector3& center, const engine::Vector3& size, bool trigger = false) {
    engine::GameObject* go = world->CreateGameObject("Wall");
    go->transform().SetPosition(center);
    auto* box = go->AddComponent<engine::BoxCollider>();
    box->SetSize(size);
    box->SetTrigger(trigger);
    return go;
  }
};

TEST_F(Movers, DefaultsAreTenAndTheRequiredPartsAreAdded) {
  Walker w = MakeWalker({0, 0, 0});
  // Only _moveSpeed shows a default here, because MakeWalker assigns the rotation speed and
  // acceleration itself. The body mover below is left untouched, so all three of its values are
  // defaults.
  EXPECT_EQ(w.mover->_moveSpeed, 10.f);
  EXPECT_NE(w.controller, nullptr);
  world->BeginBuild();
  engine::GameObject* go = world->CreateGameObject("Body");
  auto* body = go->AddComponent<PhysicsBodyMover>();
  world->EndBuild();
  EXPECT_EQ(body->_moveSpeed, 10.f);
  EXPECT_EQ(body->_rotationSpeed, 10.f);
  EXPECT_EQ(body->_acceleration, 10.f);
  EXPECT_NE(go->GetComponent<engine::Rigidbody>(), nullptr);
}

// The length of movement scales the top speed: 0.5 gives 5 and 2 gives 20, with no clamp at 1.
struct RampCase {
  const char* name;
  engine::Vector3 movement;
  float acceleration;
};

class Ramps : public Movers, public ::testing::WithParamInterface<RampCase> {};

TEST_P(Ramps, VelocityRampsToTheScaledSpeedAndBackToRest) {
  const RampCase& c = GetParam();
  Walker w = MakeWalker({0, 0, 0}, 10.f, c.acceleration);
  const float top = 10.f * engine::Magnitude(c.movement);
  const engine::Vector3 dir = engine::Normalized(c.movement);
  w.driver->movement = c.movement;
  float expectedSpeed = 0, expectedDistance = 0;
  // Frames needed to reach the top speed, plus ten to show that it holds. At top 10 and
  // acceleration 10 the speed gains 1/6 per frame, so the ramp takes about 60 frames.
  const int rampFrames = static_cast<int>(std::ceil(top / (c.acceleration * kDt))) + 10;
  for (int f = 1; f <= rampFrames; ++f) {
    Step();
    // The speed is raised before the distance is added, so the first frame already moves: 1/6 ×
    // 1/60, about 0.0028. Swapping these two lines would leave the expected distance short.
    expectedSpeed = std::min(top, expectedSpeed + c.acceleration * kDt);
    expectedDistance += expectedSpeed * kDt;
    ASSERT_NEAR(engine::Magnitude(w.mover->CurrentVelocity()), expectedSpeed, 1e-3f) << "frame " << f;
    ASSERT_LT(engine::Angle(w.mover->CurrentVelocity(), dir), 0.01f) << "frame " << f;
  }
  EXPECT_NEAR(engine::Magnitude(w.mover->CurrentVelocity()), top, 1e-4f) << "lands on the target speed";
  EXPECT_NEAR(engine::Distance(w.root->transform().position(), {0, 0, 0}), expectedDistance, 2e-3f);
  EXPECT_NEAR(engine::Magnitude(w.controller->velocity()), top, 1e-3f);

  // Zero movement brakes at the same acceleration, so stopping takes as many frames as the ramp
  // did.
  w.driver->movement = engine::Vec3::zero;
  const int stopFrames = static_cast<int>(std::ceil(top / (c.acceleration * kDt)));
  Step(stopFrames + 1);  // one frame for the rounding of the float steps
  // Exact equality is intended: the velocity must land on zero, not creep toward it, or the
  // position check below would see drift.
  EXPECT_EQ(w.mover->CurrentVelocity(), engine::Vec3::zero) << "at rest after " << stopFrames << " frames";
  const engine::Vector3 rest = w.root->transform().position();
  Step(10);
  EXPECT_EQ(w.root->transform().position(), rest);
}

INSTANTIATE_TEST_SUITE_P(Player, Ramps,
                         ::testing::Values(RampCase{"full", {1, 0, 0}, 10.f}, RampCase{"half", {0, 0, 0.5f}, 10.f},
                                           RampCase{"longer_than_one_is_faster", {0, 0, -2}, 10.f},
                                           RampCase{"quick_start", {0.6f, 0, 0.8f}, 100.f}),
                         [](const ::testing::TestParamInfo<RampCase>& i) { return std::string(i.param.name); });

TEST_F(Movers, TurnsTowardTheVelocityOnlyOnceItHasADirection) {
  // Acceleration 1: the first frame's velocity (1/60) is too small to turn to; the second's is not.
  Walker w = MakeWalker({0, 0, 0}, 360.f, 1.f);
  w.driver->movement = {1, 0, 0};
  Step();
  EXPECT_LT(HeadingError(w.root->transform().rotation(), {0, 0, 1}), 1e-3f);
  for (int f = 2; f <= 20; ++f) {
    Step();
    // 360 degrees per second is 6 per frame, counted from the second frame: 6 degrees at frame 2,
    // 90 at frame 16, then held there.
    EXPECT_NEAR(HeadingError(w.root->transform().rotation(), {0, 0, 1}), std::min(90.f, (f - 1) * 6.f), 0.02f)
        << "frame " << f;
  }
  Step(10);
  EXPECT_LT(HeadingError(w.root->transform().rotation(), {1, 0, 0}), 1e-3f);
}

struct WallCase {
  const char* name;
  engine::Vector3 movement;
  bool slides;
};

class IntoWalls : public Movers, public ::testing::WithParamInterface<WallCase> {};

TEST_P(IntoWalls, TheControllerStaysOutOfSolidCollidersAndSlidesAlongThem) {
  const WallCase& c = GetParam();
  Wall({3, 1, 0}, {2, 2, 60});  // face at x = 2, longer than the walk
  Walker w = MakeWalker({0, 1, 0}, 100.f, 100.f);
  w.driver->movement = c.movement;
  // Two seconds at a speed of about 10 would carry an unblocked walker far past the face. Along z
  // the slanted cases cover at most 14, within the wall's half length of 30.
  Step(120);
  const engine::Vector3 p = w.root->transform().position();
  EXPECT_LE(p.x, 2.f - w.controller->radius + 1e-3f);
  EXPECT_GE(p.x, 2.f - w.controller->radius - 0.05f) << "pressed against the face";
  if (c.slides) {
    EXPECT_GT(std::fabs(p.z), 5.f) << "the part along the wall is kept";
  } else {
    EXPECT_NEAR(p.z, 0.f, 1e-3f);
  }
  EXPECT_NEAR(p.y, 1.f, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Player, IntoWalls,
                         ::testing::Values(WallCase{"head_on", {1, 0, 0}, false},
                                           WallCase{"slanted", {0.7f, 0, 0.7f}, true},
                                           WallCase{"slanted_back", {0.7f, 0, -0.7f}, true}),
                         [](const ::testing::TestParamInfo<WallCase>& i) { return std::string(i.param.name); });

TEST_F(Movers, WalksThroughTriggers) {
  Wall({3, 1, 0}, {2, 2, 2}, /*trigger=*/true);
  Walker w = MakeWalker({0, 1, 0}, 100.f, 100.f);
  w.driver->movement = {1, 0, 0};
  Step(60);
  // The trigger's far face is at x = 4, so passing 5 means the walker went right through.
  EXPECT_GT(w.root->transform().position().x, 5.f);
}

TEST_F(Movers, IsHeldAtTheSurfaceOfARoundObstacle) {
  engine::GameObject* post = world->CreateGameObject("Post");
  post->transform().SetPosition({0, 1, 6});
  post->AddComponent<engine::SphereCollider>()->SetRadius(1.f);
  Walker w = MakeWalker({0, 1, 0}, 100.f, 100.f);
  w.driver->movement = {0, 0, 1};
  Step(120);
  // 1.5 is the post's radius of 1 plus 0.5 for the controller.
  EXPECT_NEAR(engine::Distance(w.root->transform().position(), {0, 1, 6}), 1.5f, 2e-3f);
}

TEST_F(Movers, TheBodyMoverSetsTheBodysVelocityEveryFixedStep) {
  world->BeginBuild();
  engine::GameObject* go = world->CreateGameObject("Body");
  go->transform().SetPosition({0, 0.5f, 0});
  go->AddComponent<engine::SphereCollider>()->SetRadius(0.5f);
  auto* body = go->AddComponent<engine::Rigidbody>();
  auto* mover = go->AddComponent<PhysicsBodyMover>();
  auto* driver = go->AddComponent<FixedDriver>();
  driver->mover = mover;
  driver->body = body;
  driver->movement = {1, 0, 0};
  world->EndBuild();
  const float dt = world->time().fixedDeltaTime;
  const engine::Vector3 g = engine::Physics::gravity();
  // The model's speed and the distance it would cover with no friction, which serves as the upper
  // bound for the body's travel.
  float expected = 0, frictionless = 0;
  int seen = 0;
  while (driver->steps < 60) {
    Step();
    if (driver->steps == 0) continue;  // a frame shorter than the fixed step may run none
    // Catches the model up by one update per fixed step run in this frame, so it matches the
    // velocity sampled at the last of them.
    for (; seen < driver->steps; ++seen) {
      expected = std::min(10.f, expected + 10.f * dt);
      frictionless += expected * dt;
    }
    EXPECT_NEAR(driver->velocityAfterMove.x, expected, 1e-4f) << "step " << driver->steps;
    // The vertical speed must not build up over the steps; after n of them, accumulated gravity
    // would read n × g.y × dt.
    EXPECT_NEAR(driver->velocityAfterMove.y, g.y * dt, 1e-5f) << "one step of gravity, never more";
    EXPECT_NEAR(driver->velocityAfterMove.z, 0.f, 1e-5f);
  }
  // Reaching 10 within 60 steps at acceleration 10 needs a fixed step of at least 1/60 s.
  EXPECT_EQ(mover->CurrentVelocity(), engine::Vector3(10, 0, 0));
  const engine::Vector3 p = go->transform().position();
  EXPECT_NEAR(p.y, 0.5f, 0.02f) << "rests on the ground";
  // Contact with the ground may cost up to a fifth of the frictionless distance.
  EXPECT_GT(p.x, 0.8f * frictionless);
  EXPECT_LE(p.x, frictionless + 1e-3f);
  // The two bounds allow 59 or 60 steps of turning, since the first step may pass before the body
  // starts to turn.
  EXPECT_LT(HeadingError(go->transform().rotation(), {0, 0, 1}), 10.f * dt * 60 + 0.1f);
  EXPECT_GT(HeadingError(go->transform().rotation(), {0, 0, 1}), 10.f * dt * 59 - 0.1f) << "turns at 10°/s";
}

}  // namespace
}  // namespace characters_testing
