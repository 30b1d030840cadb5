/*
 * Checks number shortening against a table, then how a follower moves and turns after its target
 * and how a rotator lines up with the camera. Follower tests either call the follower's own Step
 * with a chosen time, which tests the arithmetic alone, or the fixture's Step, which runs a world
 * frame and so also tests when the update happens.
 */
#include <gtest/gtest.h>

#include "fixture.h"
#include "game/util/abbrevation_utility.h"
#include "game/util/follower.h"

using Internal::Utils::AbbrevationUtility;
using Internal::Utils::Follower;
using Internal::Utils::FollowMode;
using Internal::Utils::UpdateMode;

namespace {

// The unit is chosen by size before rounding, so 999999 reads 1000.0k and not 1.0m, and b is the
// last unit, so larger values just grow in front of it. A half rounds up: 1250 is 1.25 thousand
// and reads 1.3k, while 1049 stays 1.0k. Below 1000 a decimal appears only when there is one; with
// a unit it is kept even when zero.
TEST(AbbreviateNumber, FormatsLikeTheHud) {
  struct Case {
    float in;
    const char* out;
  } cases[] = {
      {999, "999"},           {1000, "1.0k"},      {1500, "1.5k"},       {1250, "1.3k"},
      {999999, "1000.0k"},    {1000000, "1.0m"},   {2500000000.f, "2.5b"}, {5000000000000.f, "5000.0b"},
      {-1500, "-1.5k"},       {12.5f, "12.5"},     {999.9f, "999.9"},    {0, "0"},
      {250, "250"},           {1050, "1.1k"},      {-999, "-999"},       {1049, "1.0k"},
  };
  for (const auto& c : cases) EXPECT_EQ(AbbrevationUtility::AbbreviateNumber(c.in), c.out) << c.in;
}

class FollowerTest : public testing_support::GameTest {
 protected:
  // Rotation is switched on here, while _isMove keeps its default. maxPos limits only MOVETOWARDS:
  // the LERP cases pass 0 and still move.
  Follower* Make(FollowMode mode, float speed, float maxPos, float maxRot) {
    target = world->CreateGameObject("Target");
    auto* go = world->CreateGameObject("Follower");
    auto* f = go->AddComponent<Follower>();
    f->_followTarget = &target->transform();
    f->_followMode = mode;
    f->_speed = speed;
    f->_maxDeltaPos = maxPos;
    f->_maxDeltaRot = maxRot;
    f->_isRotate = true;
    return f;
  }
  engine::GameObject* target = nullptr;
};

// The follower starts at the origin, 10 units from the target. LERP covers speed x dt of the gap,
// so 1 x 0.5 gives 5. MOVETOWARDS goes at most maxPos x dt, so 2 x 0.5 gives 1, and an allowance
// of 50 stops at 10 without overshooting.
TEST_F(FollowerTest, StepsByMode) {
  using engine::Vector3;
  struct Case {
    FollowMode mode;
    float speed, maxPos, dt;
    Vector3 expected;
  } cases[] = {
      {FollowMode::LERP, 1, 0, 0.5f, {5, 0, 0}},
      {FollowMode::LERP, 4, 0, 0.5f, {10, 0, 0}},  // speed x dt >= 1 lands on the target
      {FollowMode::MOVETOWARDS, 1, 2, 0.5f, {1, 0, 0}},
      {FollowMode::MOVETOWARDS, 1, 100, 0.5f, {10, 0, 0}},
      {FollowMode::MOVETOWARDS, 1, 0, 0.5f, {0, 0, 0}},  // zero speed never moves
  };
  for (const auto& c : cases) {
    Follower* f = Make(c.mode, c.speed, c.maxPos, 90);
    target->transform().SetPosition({10, 0, 0});
    f->Step(c.dt);
    EXPECT_TRUE(engine::Approximately(f->transform().position(), c.expected))
        << static_cast<int>(c.mode) << " got " << f->transform().position().x;
  }
}

// At 90 degrees per second, half a second turns 45 of the 180 degrees. The next step allows 900
// for the remaining 135 and must end on the target's rotation.
TEST_F(FollowerTest, MoveTowardsTurnsByAtMostTheAllowedAngle) {
  Follower* f = Make(FollowMode::MOVETOWARDS, 1, 0, 90);
  target->transform().SetRotation(engine::Euler(0, 180, 0));
  f->Step(0.5f);
  EXPECT_NEAR(engine::Angle(f->transform().rotation(), engine::QuatIdentity()), 45.f, 0.01f);
  f->Step(10.f);
  EXPECT_NEAR(engine::Angle(f->transform().rotation(), target->transform().rotation()), 0.f, 0.01f);
}

TEST_F(FollowerTest, DoesNothingWhenNeitherMoveNorRotate) {
  // Speed 100 over one second would land on the target in a single step, so either switch being
  // ignored would show clearly.
  Follower* f = Make(FollowMode::LERP, 100, 0, 0);
  f->_isMove = false;
  f->_isRotate = false;
  target->transform().SetPosition({3, 4, 5});
  target->transform().SetRotation(engine::Euler(0, 90, 0));
  f->Step(1);
  EXPECT_EQ(f->transform().position(), engine::Vector3(0, 0, 0));
  EXPECT_EQ(engine::Angle(f->transform().rotation(), engine::QuatIdentity()), 0.f);
}

TEST_F(FollowerTest, RunsOnlyInItsUpdateMode) {
  // Even one fixed step gives 1000 x 0.02 = 20, well over 1, so the follower lands exactly on the
  // target and the position can be compared without a tolerance.
  Follower* f = Make(FollowMode::LERP, 1000, 0, 0);
  f->_updateMode = UpdateMode::FIXEDUPDATE;
  target->transform().SetPosition({1, 0, 0});
  Step();  // 1/60 s contains no fixed step of 0.02 s
  EXPECT_EQ(f->transform().position().x, 0.f);
  // Two frames add up to about 0.033 s, enough for the first fixed step, so leftover time must
  // carry over between frames.
  Step();
  EXPECT_EQ(f->transform().position().x, 1.f);
}

}  // namespace

#include "engine/core/camera.h"

namespace {

TEST_F(FollowerTest, ToCameraRotatorFacesAlongTheCameraOnceOrEveryFrame) {
  auto* cam = world->CreateGameObject("Main Camera");
  cam->AddComponent<engine::Camera>();
  cam->transform().SetRotation(engine::Euler(40, 30, 0));
  auto* once = world->CreateGameObject("Once")->AddComponent<Internal::Utils::ToCameraRotator>();
  auto* always = world->CreateGameObject("Always")->AddComponent<Internal::Utils::ToCameraRotator>();
  always->_updateRotation = true;
  Step();
  // Expected facing comes from the camera's forward direction, not from its position, so an object
  // turns the same way wherever it stands.
  const engine::Quaternion first = engine::LookRotation(cam->transform().forward(), engine::Vec3::up);
  EXPECT_LT(engine::Angle(once->transform().rotation(), first), 0.01f);
  cam->transform().SetRotation(engine::Euler(10, -60, 0));
  Step();
  const engine::Quaternion second = engine::LookRotation(cam->transform().forward(), engine::Vec3::up);
  EXPECT_LT(engine::Angle(once->transform().rotation(), first), 0.01f) << "faced the camera once, at start";
  EXPECT_LT(engine::Angle(always->transform().rotation(), second), 0.01f);
}

}  // namespace
