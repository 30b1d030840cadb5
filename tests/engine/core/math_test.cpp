// The engine's math conventions as tables: Euler order, its inverse, look rotations, rotation blends
// and the vector helpers.
#include "engine/core/math.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using engine::Euler;
using engine::Quaternion;
using engine::Vector3;

// Checks the engine's rotation and vector functions against expected values worked out by hand.
// Most tests are tables: a row struct, a fixture parameterised on it, a TEST_P body run once per
// row, and a list of rows that binds to the fixture by name. Results are floats, so bodies compare
// through two tolerant matchers, one for vectors and one for rotations, and use exact equality
// where landing on a value matters. Short TEST blocks cover single cases such as zero vectors and
// extrapolation.
MATCHER_P(Near, expected, "") {
  if (engine::Distance(arg, expected) < 1e-4f) return true;
  *result_listener << "is (" << arg.x << ", " << arg.y << ", " << arg.z << ")";
  return false;
}
MATCHER_P(SameRotation, expected, "") {
  // For unit quaternions the dot product is the cosine of half the angle between the rotations.
  // The absolute value is needed because q and -q turn vectors identically, yet their dot is -1.
  float d = std::fabs(glm::dot(glm::normalize(arg), glm::normalize(expected)));
  // A dot of 1 - 1e-5 is a half angle of about 0.26 degrees, so rotations up to roughly half a
  // degree apart pass. A NaN compares false and falls through to the mismatch.
  if (d > 1 - 1e-5f) return true;
  *result_listener << "differs by " << engine::Angle(arg, expected) << " degrees";
  return false;
}

struct EulerCase {
  const char* name;
  Vector3 euler, in, expected;
};
class EulerTest : public testing::TestWithParam<EulerCase> {};

TEST_P(EulerTest, AppliesZThenXThenY) {
  const EulerCase& c = GetParam();
  EXPECT_THAT(Euler(c.euler) * c.in, Near(c.expected));
  // The overload taking three floats must agree with the vector one, so a row also catches swapped
  // arguments.
  EXPECT_THAT(Euler(c.euler.x, c.euler.y, c.euler.z) * c.in, Near(c.expected));
}

// y up, +z forward, +x right: positive yaw turns forward to the right, positive pitch looks down,
// positive roll turns right to up. The combined rows tell the orders apart.
INSTANTIATE_TEST_SUITE_P(
    Cases, EulerTest,
    testing::Values(EulerCase{"Identity", {0, 0, 0}, {1, 2, 3}, {1, 2, 3}},
                    EulerCase{"YawRight", {0, 90, 0}, {0, 0, 1}, {1, 0, 0}},
                    EulerCase{"PitchDown", {90, 0, 0}, {0, 0, 1}, {0, -1, 0}},
                    EulerCase{"RollRightToUp", {0, 0, 90}, {1, 0, 0}, {0, 1, 0}},
                    EulerCase{"YawBack", {0, 180, 0}, {0, 0, 1}, {0, 0, -1}},
                    EulerCase{"NegativeYaw", {0, -90, 0}, {0, 0, 1}, {-1, 0, 0}},
                    // x before y: forward pitches to down, and yaw leaves down alone.
                    EulerCase{"PitchThenYaw", {90, 90, 0}, {0, 0, 1}, {0, -1, 0}},
                    // z before x: right rolls to up, then pitch turns up to forward.
                    EulerCase{"RollThenPitch", {90, 0, 90}, {1, 0, 0}, {0, 0, 1}},
                    // z before y: right rolls to up, which yaw leaves alone.
                    EulerCase{"RollThenYaw", {0, 90, 90}, {1, 0, 0}, {0, 1, 0}}),
    [](const testing::TestParamInfo<EulerCase>& i) { return std::string(i.param.name); });

class EulerAnglesTest : public testing::TestWithParam<Vector3> {};

// Feeds each triple through Euler and back through EulerAngles, then judges the result first by
// range, then as a rotation, and last as numbers where the triple is unique.
TEST_P(EulerAnglesTest, InvertsEulerWithAnglesIn0To360) {
  const Vector3 e = GetParam();
  const Vector3 back = engine::EulerAngles(Euler(e));
  for (int i = 0; i < 3; ++i) {
    EXPECT_GE(back[i], 0.f);
    // The range is half open: a full turn has to come back as 0, not 360.
    EXPECT_LT(back[i], 360.f);
  }
  // The angles may differ as numbers (another triple for the same rotation) but not as a rotation.
  EXPECT_THAT(Euler(back), SameRotation(Euler(e)));
  // Away from the poles and with x in -90..90 the triple itself comes back, wrapped to 0..360.
  if (std::fabs(e.x) < 89.f) {
    // fmod keeps the sign of its first argument, so 360 is added first to lift negatives: -30
    // becomes 330, while 350 becomes 710 and wraps back to 350.
    Vector3 wrapped{std::fmod(e.x + 360.f, 360.f), std::fmod(e.y + 360.f, 360.f), std::fmod(e.z + 360.f, 360.f)};
    for (int i = 0; i < 3; ++i) {
      // Measures the gap around the circle. An angle of 359.999 against an expected 0 differs by
      // 359.999 as a number, but the shorter way round is 0.001.
      float diff = std::fabs(back[i] - wrapped[i]);
      EXPECT_LT(std::min(diff, 360.f - diff), 1e-2f) << "component " << i;
    }
  }
}

// The rows at 90 and -90 sit on the poles, where yaw and roll turn about the same line and cannot
// be told apart. 120 lies past the pole and equals (60, 180, 180). 89.9 and -89.95 fall just
// beyond the 89 degree cutoff of the number check, and 88.5 just inside it.
INSTANTIATE_TEST_SUITE_P(Angles, EulerAnglesTest,
                         testing::Values(Vector3(0, 0, 0), Vector3(30, 0, 0), Vector3(0, 45, 0), Vector3(0, 0, 60),
                                         Vector3(10, 20, 30), Vector3(-30, 200, 350), Vector3(45, 315, 5),
                                         Vector3(80, 170, 100), Vector3(90, 30, 0), Vector3(-90, 0, 45),
                                         Vector3(120, 0, 0), Vector3(89.9f, 30, 20), Vector3(-89.95f, 100, 250),
                                         Vector3(88.5f, 10, 80)));

struct LookCase {
  const char* name;
  Vector3 forward, up;
};
class LookRotationTest : public testing::TestWithParam<LookCase> {};

TEST_P(LookRotationTest, TurnsForwardOntoTheDirectionWithUpAsCloseAsPossible) {
  const LookCase& c = GetParam();
  Quaternion q = engine::LookRotation(c.forward, c.up);
  EXPECT_NEAR(glm::length(q), 1.f, 1e-5f);
  // Only the direction of forward counts, not its length: {3, 4, 12} has length 13 and must still
  // give a unit result.
  EXPECT_THAT(q * Vector3(0, 0, 1), Near(glm::normalize(c.forward)));
  Vector3 up = q * Vector3(0, 1, 0);
  EXPECT_NEAR(engine::Dot(up, glm::normalize(c.forward)), 0.f, 1e-5f);
  // Removes the part of up that lies along forward, leaving the closest perpendicular direction.
  // For DownAndAhead the dot is about -0.707, which leaves (0, 0.5, 0.5).
  Vector3 upOnPlane = c.up - glm::normalize(c.forward) * engine::Dot(c.up, glm::normalize(c.forward));
  // With forward straight up or down nothing is left of up after the projection, and normalising
  // it would be meaningless. Those rows still have to give a unit rotation with perpendicular
  // axes.
  if (glm::length(upOnPlane) > 1e-3f) {
    EXPECT_THAT(up, Near(glm::normalize(upOnPlane)));
  }
  // Right-handed basis: right = up x forward.
  EXPECT_THAT(q * Vector3(1, 0, 0), Near(engine::Cross(up, q * Vector3(0, 0, 1))));
}

INSTANTIATE_TEST_SUITE_P(Cases, LookRotationTest,
                         testing::Values(LookCase{"Forward", {0, 0, 1}, {0, 1, 0}},
                                         LookCase{"Right", {1, 0, 0}, {0, 1, 0}},
                                         LookCase{"Back", {0, 0, -1}, {0, 1, 0}},
                                         LookCase{"DownAndAhead", {0, -1, 1}, {0, 1, 0}},
                                         LookCase{"NotNormalised", {3, 4, 12}, {0, 1, 0}},
                                         LookCase{"TiltedUp", {0, 0, 1}, {1, 1, 0}},
                                         LookCase{"StraightUp", {0, 1, 0}, {0, 1, 0}},
                                         LookCase{"StraightDown", {0, -5, 0}, {0, 1, 0}}),
                         [](const testing::TestParamInfo<LookCase>& i) { return std::string(i.param.name); });

TEST(MathTest, LookRotationOfAZeroDirectionIsIdentity) {
  EXPECT_THAT(engine::LookRotation({0, 0, 0}), SameRotation(engine::QuatIdentity()));
  // +z is the unturned forward, so looking along it with the up argument left out must change
  // nothing.
  EXPECT_THAT(engine::LookRotation({0, 0, 1}), SameRotation(engine::QuatIdentity()));
}

// expectedAngleMoved is the smaller of maxDegrees and the angle between the two rotations:
// Overshoot allows 120 but has 90 to go, so it moves 90.
struct TowardsCase {
  const char* name;
  Vector3 from, to;
  float maxDegrees, expectedAngleMoved;
};
class RotateTowardsTest : public testing::TestWithParam<TowardsCase> {};

TEST_P(RotateTowardsTest, TurnsByAtMostTheStepAndLandsOnTheTarget) {
  const TowardsCase& c = GetParam();
  Quaternion from = Euler(c.from), to = Euler(c.to);
  Quaternion r = engine::RotateTowards(from, to, c.maxDegrees);
  EXPECT_NEAR(engine::Angle(from, r), c.expectedAngleMoved, 0.05f);
  // The angle moved alone would accept a turn about the wrong axis. Requiring the remainder to
  // shrink by the same amount proves the step followed the shortest arc: in ShortWayRound 10 and
  // 350 are 20 apart, so a step of 5 leaves 15.
  EXPECT_NEAR(engine::Angle(r, to), engine::Angle(from, to) - c.expectedAngleMoved, 0.05f);
}

INSTANTIATE_TEST_SUITE_P(Cases, RotateTowardsTest,
                         testing::Values(TowardsCase{"Step", {0, 0, 0}, {0, 90, 0}, 30, 30},
                                         TowardsCase{"Overshoot", {0, 0, 0}, {0, 90, 0}, 120, 90},
                                         TowardsCase{"Exact", {0, 0, 0}, {0, 90, 0}, 90, 90},
                                         TowardsCase{"AlreadyThere", {10, 20, 30}, {10, 20, 30}, 5, 0},
                                         TowardsCase{"ShortWayRound", {0, 10, 0}, {0, 350, 0}, 5, 5},
                                         TowardsCase{"Pitch", {0, 0, 0}, {60, 0, 0}, 15, 15}),
                         [](const testing::TestParamInfo<TowardsCase>& i) { return std::string(i.param.name); });

TEST(MathTest, RotateTowardsWithAStepPastTheTargetReturnsTheTarget) {
  Quaternion to = Euler(0, 90, 0);
  EXPECT_THAT(engine::RotateTowards(Euler(0, 0, 0), to, 180), SameRotation(to));
}

struct BlendCase {
  const char* name;
  Vector3 a, b;
  float t;
  Vector3 expected;
};
class QuaternionBlendTest : public testing::TestWithParam<BlendCase> {};

TEST_P(QuaternionBlendTest, SlerpAndLerpAgreeOnPlanarHalvesAndClamp) {
  const BlendCase& c = GetParam();
  Quaternion a = Euler(c.a), b = Euler(c.b);
  EXPECT_THAT(engine::Slerp(a, b, c.t), SameRotation(Euler(c.expected)));
  // Lerp is held to the Slerp answer only at the ends and the middle, where symmetry makes them
  // agree. Elsewhere a normalised component blend drifts: a quarter of 120 degrees would give
  // about 27.8, not 30.
  if (c.t <= 0 || c.t >= 1 || c.t == 0.5f) {
    EXPECT_THAT(engine::Lerp(a, b, c.t), SameRotation(Euler(c.expected)));
  }
  EXPECT_NEAR(glm::length(engine::Lerp(a, b, c.t)), 1.f, 1e-5f);
}

// ShortWayRound goes from 350 to 30 through 0, a 40 degree arc whose middle is 10; the long way
// would give 190. The rows with t of -1 and 2 must stop at the ends.
INSTANTIATE_TEST_SUITE_P(Cases, QuaternionBlendTest,
                         testing::Values(BlendCase{"Start", {0, 0, 0}, {0, 90, 0}, 0, {0, 0, 0}},
                                         BlendCase{"End", {0, 0, 0}, {0, 90, 0}, 1, {0, 90, 0}},
                                         BlendCase{"Half", {0, 0, 0}, {0, 90, 0}, 0.5f, {0, 45, 0}},
                                         BlendCase{"Quarter", {0, 0, 0}, {0, 120, 0}, 0.25f, {0, 30, 0}},
                                         BlendCase{"ClampedLow", {0, 0, 0}, {0, 90, 0}, -1, {0, 0, 0}},
                                         BlendCase{"ClampedHigh", {0, 0, 0}, {0, 90, 0}, 2, {0, 90, 0}},
                                         BlendCase{"ShortWayRound", {0, 350, 0}, {0, 30, 0}, 0.5f, {0, 10, 0}},
                                         BlendCase{"NearlyEqual", {0, 10, 0}, {0, 10.01f, 0}, 0.5f, {0, 10.005f, 0}}),
                         [](const testing::TestParamInfo<BlendCase>& i) { return std::string(i.param.name); });

TEST(MathTest, SlerpUnclampedExtrapolates) {
  // One and a half times 40 degrees is 60; a clamped blend would stop at 40.
  EXPECT_THAT(engine::SlerpUnclamped(Euler(0, 0, 0), Euler(0, 40, 0), 1.5f), SameRotation(Euler(0, 60, 0)));
}

struct MoveCase {
  const char* name;
  Vector3 from, to;
  float step;
  Vector3 expected;
};
class MoveTowardsTest : public testing::TestWithParam<MoveCase> {};

TEST_P(MoveTowardsTest, StepsByTheDistanceAndLandsExactly) {
  const MoveCase& c = GetParam();
  Vector3 r = engine::MoveTowards(c.from, c.to, c.step);
  EXPECT_THAT(r, Near(c.expected));
  if (c.expected == c.to) {  // exactly, not nearly: callers compare positions for arrival
    EXPECT_EQ(r, c.to);
  }
}

// Diagonal covers half of a 3-4-5 triangle's long side, so each axis is halved. LandsOnExactStep
// has a distance equal to its step, the boundary between moving and arriving.
INSTANTIATE_TEST_SUITE_P(Cases, MoveTowardsTest,
                         testing::Values(MoveCase{"Step", {0, 0, 0}, {10, 0, 0}, 3, {3, 0, 0}},
                                         MoveCase{"Diagonal", {0, 0, 0}, {3, 4, 0}, 2.5f, {1.5f, 2, 0}},
                                         MoveCase{"Lands", {0, 0, 0}, {0.1f, 0.2f, 0.3f}, 1, {0.1f, 0.2f, 0.3f}},
                                         MoveCase{"LandsOnExactStep", {1, 1, 1}, {1, 1, 4}, 3, {1, 1, 4}},
                                         MoveCase{"AlreadyThere", {2, 2, 2}, {2, 2, 2}, 1, {2, 2, 2}},
                                         MoveCase{"ZeroStep", {0, 0, 0}, {1, 0, 0}, 0, {0, 0, 0}}),
                         [](const testing::TestParamInfo<MoveCase>& i) { return std::string(i.param.name); });

TEST(MathTest, RepeatedMoveTowardsArrivesExactly) {
  Vector3 p{0.3f, -1.7f, 2.9f};
  const Vector3 target{10.1f, 3.3f, -7.7f};
  int steps = 0;
  // The distance is about 15.28, so some 42 steps of 0.37 should arrive despite rounding on the
  // way. The cap turns a walk that circles the target into a failure instead of a hang.
  while (p != target && steps < 1000) {
    p = engine::MoveTowards(p, target, 0.37f);
    ++steps;
  }
  EXPECT_EQ(p, target);
  EXPECT_LT(steps, 1000);
}

TEST(MathTest, FloatMoveTowardsLandsExactly) {
  EXPECT_EQ(engine::MoveTowards(0.f, 1.f, 0.25f), 0.25f);
  // Only 0.1 is left, less than the step, so the result must be the target itself and not 1.15.
  EXPECT_EQ(engine::MoveTowards(0.9f, 1.f, 0.25f), 1.f);
  EXPECT_EQ(engine::MoveTowards(1.f, -1.f, 0.5f), 0.5f);
}

// Rows carry no name, so gtest labels them by index.
struct VecLerpCase {
  float t;
  Vector3 expected;
};
class VectorLerpTest : public testing::TestWithParam<VecLerpCase> {};

TEST_P(VectorLerpTest, ClampsT) {
  EXPECT_THAT(engine::Lerp(Vector3(0, 0, 0), Vector3(10, -10, 4), GetParam().t), Near(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(Cases, VectorLerpTest,
                         testing::Values(VecLerpCase{0, {0, 0, 0}}, VecLerpCase{0.5f, {5, -5, 2}},
                                         VecLerpCase{1, {10, -10, 4}}, VecLerpCase{-1, {0, 0, 0}},
                                         VecLerpCase{3, {10, -10, 4}}));

TEST(MathTest, VectorSlerpBlendsDirectionByAngleAndLengthLinearly) {
  // Halfway between lengths 2 and 4 is 3, at 45 degrees. A plain component blend would give (1, 0,
  // 2), with length about 2.24 and an angle of about 63 degrees.
  Vector3 r = engine::Slerp({2, 0, 0}, {0, 0, 4}, 0.5f);
  EXPECT_NEAR(glm::length(r), 3.f, 1e-4f);
  EXPECT_NEAR(engine::Angle(r, {1, 0, 0}), 45.f, 1e-2f);
  // Opposite directions have no single plane to turn in, so any unit vector perpendicular to x is
  // accepted. A component blend would collapse to zero here.
  EXPECT_THAT(engine::Slerp({1, 0, 0}, {-1, 0, 0}, 0.5f), testing::Truly([](const Vector3& v) {
                return std::fabs(glm::length(v) - 1.f) < 1e-4f && std::fabs(v.x) < 1e-4f;
              }));
}

struct ApproxCase {
  const char* name;
  Vector3 a, b;
  bool equal;
};
class ApproximatelyTest : public testing::TestWithParam<ApproxCase> {};

TEST_P(ApproximatelyTest, VectorsAreEqualWithin1e5) {
  const ApproxCase& c = GetParam();
  EXPECT_EQ(engine::Approximately(c.a, c.b), c.equal);
  // Swapping the arguments must not change the answer.
  EXPECT_EQ(engine::Approximately(c.b, c.a), c.equal);
}

// The two rows with equal offsets show that the distance is compared, not each axis: 7e-6 on three
// axes is about 1.21e-5 long and fails, while 5e-6 is about 8.7e-6 and passes.
INSTANTIATE_TEST_SUITE_P(Cases, ApproximatelyTest,
                         testing::Values(ApproxCase{"Same", {1, 2, 3}, {1, 2, 3}, true},
                                         ApproxCase{"JustInside", {1, 2, 3}, {1 + 9e-6f, 2, 3}, true},
                                         ApproxCase{"JustOutside", {0, 0, 0}, {1.1e-5f, 0, 0}, false},
                                         ApproxCase{"SpreadOverAxes", {0, 0, 0}, {7e-6f, 7e-6f, 7e-6f}, false},
                                         ApproxCase{"SmallOnEachAxis", {0, 0, 0}, {5e-6f, 5e-6f, 5e-6f}, true},
                                         ApproxCase{"Far", {0, 0, 0}, {0, 1, 0}, false}),
                         [](const testing::TestParamInfo<ApproxCase>& i) { return std::string(i.param.name); });

TEST(MathTest, ScalarHelpers) {
  EXPECT_EQ(engine::Lerp(2.f, 4.f, 0.5f), 3.f);
  EXPECT_EQ(engine::Lerp(2.f, 4.f, 2.f), 4.f);
  EXPECT_EQ(engine::InverseLerp(2.f, 4.f, 3.f), 0.5f);
  // Both ends are equal, so the range has no width to divide by; the answer is defined as 0.
  EXPECT_EQ(engine::InverseLerp(2.f, 2.f, 3.f), 0.f);
  EXPECT_TRUE(engine::Approximately(0.1f + 0.2f, 0.3f));
  EXPECT_FALSE(engine::Approximately(1.f, 1.001f));
  EXPECT_NEAR(engine::Angle(Vector3(1, 0, 0), Vector3(0, 0, 1)), 90.f, 1e-4f);
  EXPECT_EQ(engine::Angle(Vector3(0, 0, 0), Vector3(0, 0, 1)), 0.f);
  // A zero vector has no direction and must stay zero. A NaN from dividing by its length would
  // fail Near.
  EXPECT_THAT(engine::Normalized(Vector3(0, 0, 0)), Near(Vector3(0, 0, 0)));
  // A zero axis gives no line to turn about, so the vector must come back unchanged.
  EXPECT_THAT(engine::AngleAxis(90, {0, 0, 0}) * Vector3(1, 2, 3), Near(Vector3(1, 2, 3)));
  // The axis has length 2 and must act like a unit one, giving the same quarter turn as the
  // YawRight row.
  EXPECT_THAT(engine::AngleAxis(90, {0, 2, 0}) * Vector3(0, 0, 1), Near(Vector3(1, 0, 0)));
}

}  // namespace
