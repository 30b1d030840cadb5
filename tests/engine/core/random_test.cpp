// The engine's one random generator: seeded sequences and the ends of its ranges.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <vector>

#include "engine/core/random.h"

namespace {

using engine::Random;

// Seeds the one shared generator before drawing, so each call starts from a known state and leaves
// the generator moved on by n raw 32-bit draws.
std::vector<uint32_t> Draw(uint64_t seed, int n) {
  Random::InitState(seed);
  std::vector<uint32_t> out;
  for (int i = 0; i < n; ++i) out.push_back(Random::NextUInt());
  return out;
}

TEST(RandomTest, SameSeedGivesTheSameSequence) {
  EXPECT_EQ(Draw(42, 100), Draw(42, 100));
  EXPECT_EQ(Draw(0, 100), Draw(0, 100));
  EXPECT_NE(Draw(42, 100), Draw(43, 100));
  // Re-seeding mid-sequence starts over.
  Random::InitState(7);
  int first = Random::Range(0, 1000);
  // This draw moves the generator on, so the re-seed below has something to undo.
  Random::Range(0, 1000);
  Random::InitState(7);
  EXPECT_EQ(Random::Range(0, 1000), first);
}

TEST(RandomTest, SeedZeroStillProducesVariedValues) {
  std::set<uint32_t> seen;
  for (uint32_t v : Draw(0, 50)) seen.insert(v);
  // At least 46 of the 50 draws must differ; a generator stuck on its zero state would leave one
  // value in the set.
  EXPECT_GT(seen.size(), 45u);
}

struct IntCase {
  int min, max;
};
class IntRangeTest : public testing::TestWithParam<IntCase> {};

TEST_P(IntRangeTest, ReachesEveryValueFromMinUpToButExcludingMax) {
  const IntCase c = GetParam();
  Random::InitState(1234);
  std::set<int> seen;
  // The widest case, 100 to 136, has 37 values, so each gets about 540 chances, and the fixed seed
  // makes the outcome repeatable.
  for (int i = 0; i < 20000; ++i) {
    int v = Random::Range(c.min, c.max);
    ASSERT_GE(v, c.min);
    ASSERT_LT(v, c.max);
    seen.insert(v);
  }
  // The checks above keep out values beyond the bounds, so the sizes match only if every value
  // came up: {-5, 5} needs 10.
  EXPECT_EQ(static_cast<int>(seen.size()), c.max - c.min);
}

INSTANTIATE_TEST_SUITE_P(Ranges, IntRangeTest,
                         testing::Values(IntCase{0, 1}, IntCase{0, 2}, IntCase{0, 10}, IntCase{-5, 5},
                                         IntCase{-3, -1}, IntCase{100, 137}));

TEST(RandomTest, EmptyOrReversedIntRangeReturnsMin) {
  Random::InitState(5);
  for (int i = 0; i < 100; ++i) {
    EXPECT_EQ(Random::Range(3, 3), 3);
    EXPECT_EQ(Random::Range(10, 2), 10);
  }
}

TEST(RandomTest, WideIntRangeDoesNotOverflow) {
  Random::InitState(9);
  bool negative = false, positive = false;
  for (int i = 0; i < 1000; ++i) {
    // The width of this range is 2^32 - 1, which does not fit in an int, so a signed max - min
    // would overflow.
    int v = Random::Range(INT32_MIN, INT32_MAX);
    ASSERT_LT(v, INT32_MAX);
    negative |= v < 0;
    positive |= v > 0;
  }
  EXPECT_TRUE(negative && positive);
}

struct FloatCase {
  float min, max;
};
class FloatRangeTest : public testing::TestWithParam<FloatCase> {};

TEST_P(FloatRangeTest, IncludesBothEnds) {
  const FloatCase c = GetParam();
  // In {5, -5} min is the larger end, so the bounds need sorting; the exact end checks still use
  // min and max as given.
  const float lo = std::min(c.min, c.max), hi = std::max(c.min, c.max);
  // The lowest and highest raw draws map exactly onto the ends, never past them.
  EXPECT_EQ(Random::RangeFromBits(0u, c.min, c.max), c.min);
  EXPECT_EQ(Random::RangeFromBits(0xFFFFFFFFu, c.min, c.max), c.max);
  for (uint32_t bits : {1u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFEu}) {
    float v = Random::RangeFromBits(bits, c.min, c.max);
    EXPECT_GE(v, lo);
    EXPECT_LE(v, hi);
  }
  Random::InitState(77);
  // Each starts at the opposite end, so the first draw replaces both.
  float seenLo = hi, seenHi = lo;
  for (int i = 0; i < 20000; ++i) {
    float v = Random::Range(c.min, c.max);
    ASSERT_GE(v, lo);
    ASSERT_LE(v, hi);
    seenLo = std::min(seenLo, v);
    seenHi = std::max(seenHi, v);
  }
  // Spread over the whole range.
  EXPECT_LE(seenLo, lo + (hi - lo) * 0.01f);
  // Near 1e6 floats lie 0.0625 apart, so in that case the 0.03 margin rounds away and the top end
  // itself must be drawn.
  EXPECT_GE(seenHi, hi - (hi - lo) * 0.01f);
}

INSTANTIATE_TEST_SUITE_P(Ranges, FloatRangeTest,
                         testing::Values(FloatCase{0.f, 1.f}, FloatCase{0.1f, 0.7f}, FloatCase{-2.5f, 3.3f},
                                         FloatCase{1e6f, 1e6f + 3.f}, FloatCase{5.f, -5.f}));

TEST(RandomTest, DegenerateFloatRangeReturnsItsValue) {
  Random::InitState(3);
  EXPECT_EQ(Random::Range(2.5f, 2.5f), 2.5f);
}

TEST(RandomTest, ValueStaysInTheUnitInterval) {
  Random::InitState(11);
  double sum = 0;
  for (int i = 0; i < 10000; ++i) {
    float v = Random::value();
    ASSERT_GE(v, 0.f);
    ASSERT_LE(v, 1.f);
    sum += v;
  }
  // The mean of 10000 uniform draws has a standard error of about 0.003, so 0.02 leaves ample
  // room.
  EXPECT_NEAR(sum / 10000, 0.5, 0.02);
}

}  // namespace
