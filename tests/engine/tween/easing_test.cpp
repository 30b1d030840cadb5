/*
 * Checks the easing curves through engine::Evaluate, partly one curve at a time and partly over
 * the whole set. One table pairs each curve with its value at half time; it feeds the
 * parameterised tests and is itself compared with engine::kEaseCount, so a curve added to the
 * engine needs a row here too. The mirror test then samples paired curves away from the midpoint,
 * where the table says nothing.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <set>
#include <string>

#include "engine/tween/tween.h"

namespace tween_test {
namespace {

using engine::Ease;

struct EaseCase {
  Ease ease;
  float atHalf;  // worked out by hand from the curve's closed form
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// EaseCase. A failing case then prints its curve's name instead of raw bytes.
void PrintTo(const EaseCase& c, std::ostream* os) { *os << engine::ToString(c.ease); }

// The ends are 0 and 1 for every curve; the middle tells the curves apart.
const EaseCase kCases[] = {
    {Ease::Linear, 0.5f},
    {Ease::InSine, 0.29289322f},  // 1 - cos(pi/4)
    {Ease::OutSine, 0.70710678f},  // sin(pi/4)
    {Ease::InOutSine, 0.5f},
    {Ease::InQuad, 0.25f},
    {Ease::OutQuad, 0.75f},
    {Ease::InOutQuad, 0.5f},
    {Ease::InCubic, 0.125f},
    {Ease::OutCubic, 0.875f},
    {Ease::InOutCubic, 0.5f},
    {Ease::InQuart, 0.0625f},
    {Ease::OutQuart, 0.9375f},
    {Ease::InOutQuart, 0.5f},
    {Ease::InQuint, 0.03125f},
    {Ease::OutQuint, 0.96875f},
    {Ease::InOutQuint, 0.5f},
    {Ease::InExpo, 0.03125f},   // 2^(10 (t - 1))
    {Ease::OutExpo, 0.96875f},  // 1 - 2^(-10 t)
    {Ease::InOutExpo, 0.5f},
    {Ease::InCirc, 0.13397460f},   // 1 - sqrt(3/4)
    {Ease::OutCirc, 0.86602540f},  // sqrt(3/4)
    {Ease::InOutCirc, 0.5f},
    {Ease::InElastic, -0.015625f},  // -2^-5 sin(pi/6), period 0.3
    {Ease::OutElastic, 1.015625f},  // 1 + 2^-5 sin(5 pi/6)
    {Ease::InOutElastic, 0.5f},
    {Ease::InBack, -0.0876975f},  // t^2 ((s + 1) t - s), s = 1.70158
    {Ease::OutBack, 1.0876975f},
    {Ease::InOutBack, 0.5f},
    {Ease::InBounce, 0.234375f},  // 1 - OutBounce(1/2)
    {Ease::OutBounce, 0.765625f},  // 7.5625 (1/2 - 1.5/2.75)^2 + 0.75
    {Ease::InOutBounce, 0.5f},
};

class EaseTable : public ::testing::TestWithParam<EaseCase> {};

TEST_P(EaseTable, StartsAtZeroPassesItsMidpointAndEndsAtOne) {
  const EaseCase& c = GetParam();
  // The ends are compared exactly, the middle only to 1e-5, since sines, roots and powers round in
  // float.
  EXPECT_EQ(engine::Evaluate(c.ease, 0.f), 0.f);
  EXPECT_NEAR(engine::Evaluate(c.ease, 0.5f), c.atHalf, 1e-5f);
  EXPECT_EQ(engine::Evaluate(c.ease, 1.f), 1.f);
}

TEST_P(EaseTable, TimeOutsideTheRangeIsClamped) {
  const EaseCase& c = GetParam();
  EXPECT_EQ(engine::Evaluate(c.ease, -0.5f), 0.f);
  EXPECT_EQ(engine::Evaluate(c.ease, 7.f), 1.f);
  // NaN compares false with both bounds, so a clamp made of plain comparisons can let it through;
  // the rule is that it reads as the start.
  EXPECT_EQ(engine::Evaluate(c.ease, std::numeric_limits<float>::quiet_NaN()), 0.f);
}

// The returned text becomes part of the test name, so ToString must give each curve a distinct
// name of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(AllCurves, EaseTable, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(engine::ToString(info.param.ease)); });

TEST(Ease, TheTableCoversEveryCurveOnce) {
  std::set<int> seen;
  // insert().second is false for a curve listed twice. With duplicates ruled out here, the size
  // check below fails when a curve has no row.
  for (const EaseCase& c : kCases) EXPECT_TRUE(seen.insert(static_cast<int>(c.ease)).second) << engine::ToString(c.ease);
  EXPECT_EQ(static_cast<int>(seen.size()), engine::kEaseCount);
}

TEST(Ease, InAndOutCurvesMirrorEachOther) {
  // Out(t) = 1 - In(1 - t) for each family; a swapped or mis-wired curve breaks this off the midpoint.
  const std::pair<Ease, Ease> pairs[] = {
      {Ease::InSine, Ease::OutSine},   {Ease::InQuad, Ease::OutQuad},   {Ease::InCubic, Ease::OutCubic},
      {Ease::InQuart, Ease::OutQuart}, {Ease::InQuint, Ease::OutQuint}, {Ease::InCirc, Ease::OutCirc},
      {Ease::InBack, Ease::OutBack},   {Ease::InBounce, Ease::OutBounce}};
  // For example, InQuad at 0.7 is 0.49, so OutQuad at 0.3 must be 0.51.
  for (auto [in, out] : pairs)
    for (float t : {0.1f, 0.3f, 0.7f, 0.9f})
      EXPECT_NEAR(engine::Evaluate(out, t), 1 - engine::Evaluate(in, 1 - t), 1e-5f)
          << engine::ToString(out) << " at " << t;
}

}  // namespace
}  // namespace tween_test
