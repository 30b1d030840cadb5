// Keyframed curves: values at and between keys, tangents scaled by the key interval, held ends.
#include "engine/core/curve.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using engine::AnimationCurve;
using engine::Keyframe;

// One sample of one curve. Key literals in the table list time, value, in tangent and out tangent,
// in that order.
struct CurveCase {
  const char* name;
  AnimationCurve curve;
  float t, expected;
};
class CurveEvaluateTest : public testing::TestWithParam<CurveCase> {};

TEST_P(CurveEvaluateTest, MatchesHandComputedValue) {
  const CurveCase& c = GetParam();
  // The tolerance absorbs float rounding in the cubic; the expected values come from the basis
  // numbers noted above the table.
  EXPECT_NEAR(c.curve.Evaluate(c.t), c.expected, 1e-5f);
}

// As a key's out tangent it makes a step: the left value is held right up to the next key, where
// the value jumps.
const float kInf = std::numeric_limits<float>::infinity();

// Hermite basis at s = 0.5: h00 = h01 = 0.5, h10 = 0.125, h11 = -0.125. At s = 0.25: h01 = 0.15625.
INSTANTIATE_TEST_SUITE_P(
    Cases, CurveEvaluateTest,
    testing::Values(
        CurveCase{"EmptyIsZero", AnimationCurve(), 3.f, 0.f},
        CurveCase{"SingleKeyEverywhere", AnimationCurve({{2, 5, 1, 1}}), -10.f, 5.f},
        CurveCase{"SingleKeyAfter", AnimationCurve({{2, 5, 1, 1}}), 10.f, 5.f},
        CurveCase{"LinearStart", AnimationCurve::Linear(0, 0, 2, 4), 0.f, 0.f},
        CurveCase{"LinearMid", AnimationCurve::Linear(0, 0, 2, 4), 1.f, 2.f},
        CurveCase{"LinearQuarter", AnimationCurve::Linear(0, 0, 2, 4), 0.5f, 1.f},
        CurveCase{"LinearEnd", AnimationCurve::Linear(0, 0, 2, 4), 2.f, 4.f},
        CurveCase{"LinearBeforeHoldsFirst", AnimationCurve::Linear(0, 0, 2, 4), -1.f, 0.f},
        CurveCase{"LinearAfterHoldsLast", AnimationCurve::Linear(0, 0, 2, 4), 3.f, 4.f},
        CurveCase{"LinearOffsetFalling", AnimationCurve::Linear(1, 10, 5, 2), 4.f, 4.f},
        CurveCase{"EaseMid", AnimationCurve::EaseInOut(0, 0, 1, 1), 0.5f, 0.5f},
        CurveCase{"EaseQuarterIsSlow", AnimationCurve::EaseInOut(0, 0, 1, 1), 0.25f, 0.15625f},
        CurveCase{"EaseThreeQuarters", AnimationCurve::EaseInOut(0, 0, 1, 1), 0.75f, 0.84375f},
        CurveCase{"EaseScaledMid", AnimationCurve::EaseInOut(2, 10, 6, 30), 4.f, 20.f},
        CurveCase{"EaseAfter", AnimationCurve::EaseInOut(2, 10, 6, 30), 7.f, 30.f},
        CurveCase{"ConstantInside", AnimationCurve::Constant(0, 3, 7), 1.3f, 7.f},
        CurveCase{"ConstantOutside", AnimationCurve::Constant(0, 3, 7), -2.f, 7.f},
        // Out tangent 1 over an interval of 2: 0.125 * 2 * 1 at the middle, not 0.125.
        CurveCase{"TangentScaledByInterval", AnimationCurve({{0, 0, 0, 1}, {2, 0, 0, 0}}), 1.f, 0.25f},
        CurveCase{"InTangentOfRightKey", AnimationCurve({{0, 0, 0, 0}, {2, 0, 1, 0}}), 1.f, -0.25f},
        // Only the left key's out tangent and the right key's in tangent shape the segment.
        CurveCase{"OuterTangentsIgnored", AnimationCurve({{0, 0, 8, 0}, {1, 1, 0, 0}}), 0.5f, 0.5f},
        CurveCase{"ThreeKeysSecondSegment", AnimationCurve({{0, 0, 0, 0}, {1, 1, 0, 0}, {3, 5, 0, 0}}), 2.f, 3.f},
        CurveCase{"ThreeKeysAtMiddleKey", AnimationCurve({{0, 0, 0, 0}, {1, 1, 0, 0}, {3, 5, 0, 0}}), 1.f, 1.f},
        CurveCase{"StepHoldsLeftValue", AnimationCurve({{0, 1, 0, kInf}, {1, 2, 0, 0}}), 0.99f, 1.f},
        CurveCase{"StepReachesRightKey", AnimationCurve({{0, 1, 0, kInf}, {1, 2, 0, 0}}), 1.f, 2.f}),
    [](const testing::TestParamInfo<CurveCase>& i) { return std::string(i.param.name); });

TEST(CurveTest, KeysGivenOutOfOrderAreSorted) {
  // Each value is ten times its time, so a key whose time was sorted without its value would show
  // in the evaluation below.
  AnimationCurve c({{2, 20, 0, 0}, {0, 0, 0, 0}, {1, 10, 0, 0}});
  ASSERT_EQ(c.length(), 3);
  EXPECT_EQ(c.keys()[0].time, 0.f);
  EXPECT_EQ(c.keys()[1].time, 1.f);
  EXPECT_EQ(c.keys()[2].time, 2.f);
  EXPECT_NEAR(c.Evaluate(1.f), 10.f, 1e-6f);
}

TEST(CurveTest, AddKeyInsertsInTimeOrderAndRefusesATakenTime) {
  AnimationCurve c;
  EXPECT_EQ(c.AddKey(1, 10), 0);
  EXPECT_EQ(c.AddKey(3, 30), 1);
  // AddKey returns the index where the key lands: time 2 goes between 1 and 3, so it gets 1 and
  // the key at 3 moves up.
  EXPECT_EQ(c.AddKey(2, 20), 1);
  EXPECT_EQ(c.AddKey(Keyframe{0, 0, 5, 5}), 0);
  // A taken time gives -1 and changes nothing: the key at time 2, now at index 2 behind times 0
  // and 1, still holds 20 rather than 99.
  EXPECT_EQ(c.AddKey(2, 99), -1);
  ASSERT_EQ(c.length(), 4);
  EXPECT_EQ(c.keys()[2].value, 20.f);
  EXPECT_EQ(c.keys()[0].outTangent, 5.f);
  EXPECT_NEAR(c.Evaluate(2.f), 20.f, 1e-6f);
  // Removes the key at time 0. The curve then begins at time 1, so evaluating at 0 holds that
  // key's value, 10.
  c.RemoveKey(0);
  c.RemoveKey(17);  // out of range: ignored
  EXPECT_EQ(c.length(), 3);
  EXPECT_NEAR(c.Evaluate(0.f), 10.f, 1e-6f);
}

TEST(CurveTest, LinearHasTheSlopeAsBothTangents) {
  AnimationCurve c = AnimationCurve::Linear(1, 2, 3, 8);
  ASSERT_EQ(c.length(), 2);
  for (const Keyframe& k : c.keys()) {
    // The slope is (8 - 2) / (3 - 1) = 3.
    EXPECT_FLOAT_EQ(k.inTangent, 3.f);
    EXPECT_FLOAT_EQ(k.outTangent, 3.f);
  }
  // Straight everywhere inside, not only at the middle.
  for (float t = 1; t <= 3; t += 0.125f) EXPECT_NEAR(c.Evaluate(t), 2 + 3 * (t - 1), 1e-5f) << t;
}

TEST(CurveTest, EaseInOutIsFlatAtBothEndsAndMonotonic) {
  AnimationCurve c = AnimationCurve::EaseInOut(0, 0, 1, 1);
  for (const Keyframe& k : c.keys()) {
    EXPECT_EQ(k.inTangent, 0.f);
    EXPECT_EQ(k.outTangent, 0.f);
  }
  // Starts below the curve's first value, 0, so the strict comparison also passes for the first
  // sample.
  float prev = -1;
  for (float t = 0; t <= 1; t += 0.05f) {
    float v = c.Evaluate(t);
    EXPECT_GT(v, prev);
    prev = v;
  }
  // With flat ends the curve is 3t^2 - 2t^3, about 0.0003 at t = 0.01.
  EXPECT_LT(c.Evaluate(0.01f), 0.01f);  // slower than linear near the start
}

TEST(CurveTest, EqualTimesGiveASingleKey) {
  // Start and end share a time, so there is no interval to take a slope over; one key with the
  // first value remains.
  EXPECT_EQ(AnimationCurve::Linear(1, 2, 1, 5).length(), 1);
  // The surviving key holds 2, the start value, and a single key is held at all times, 7 included.
  EXPECT_EQ(AnimationCurve::EaseInOut(1, 2, 1, 5).Evaluate(7), 2.f);
  // Among keys given with the same time the first one wins: 1 stays and 9 is dropped.
  AnimationCurve dup({{1, 1, 0, 0}, {1, 9, 0, 0}});
  ASSERT_EQ(dup.length(), 1);
  EXPECT_EQ(dup.Evaluate(1), 1.f);
}

TEST(CurveTest, NaNTimeReadsTheFirstValue) {
  AnimationCurve c = AnimationCurve::Linear(0, 3, 1, 4);
  // Comparisons with NaN are false, so a key search could run to either end; the value required is
  // the first key's, 3, not the last one's, 4.
  EXPECT_EQ(c.Evaluate(std::nanf("")), 3.f);
}

}  // namespace
