// Frame time: scaling, the per-frame cap, fixed steps and what deltaTime reads inside them.
#include <gtest/gtest.h>

#include "core_fixture.h"
#include "engine/core/time.h"

namespace core_test {
namespace {

using engine::Time;

// The raw frame length goes in. The unscaled delta expected back is the capped length, and the
// scaled delta is that times the scale.
struct DeltaCase {
  const char* name;
  float raw, scale, expectedDelta, expectedUnscaled;
};
class DeltaTimeTest : public EngineTest, public testing::WithParamInterface<DeltaCase> {};

TEST_P(DeltaTimeTest, IsCappedThenScaled) {
  const DeltaCase& c = GetParam();
  Time::SetTimeScale(c.scale);
  // The clock is compared as a difference, so the test does not depend on where it stood before
  // the tick.
  const double before = engine.time().time;
  engine.Tick(c.raw);
  EXPECT_FLOAT_EQ(Time::deltaTime(), c.expectedDelta);
  EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), c.expectedUnscaled);
  EXPECT_NEAR(Time::timeAsDouble() - before, c.expectedDelta, 1e-6);
}

// CapBeforeScale pins the order: 2 s is cut to 1/3 and then doubled to 2/3, while scaling first
// and capping after would give 1/3. A negative frame counts as zero, so the clock never runs back.
INSTANTIATE_TEST_SUITE_P(
    Cases, DeltaTimeTest,
    testing::Values(DeltaCase{"Headless", 1.f / 60, 1, 1.f / 60, 1.f / 60},
                    DeltaCase{"HalfSpeed", 1.f / 60, 0.5f, 1.f / 120, 1.f / 60},
                    DeltaCase{"Paused", 1.f / 60, 0, 0, 1.f / 60},
                    DeltaCase{"LongFrameCapped", 2.f, 1, 1.f / 3, 1.f / 3},
                    DeltaCase{"CapBeforeScale", 2.f, 2, 2.f / 3, 1.f / 3},
                    DeltaCase{"NegativeIsZero", -1.f, 1, 0, 0}),
    [](const testing::TestParamInfo<DeltaCase>& i) { return std::string(i.param.name); });

TEST(TimeScaleTest, NegativeScaleIsClampedToZero) {
  engine::Engine e;
  Time::SetTimeScale(-3);
  EXPECT_EQ(Time::timeScale(), 0.f);
}

// Counts fixed steps and what time reads inside them.
struct FixedProbe : engine::Component {
  int steps = 0;
  // No step reads a negative delta or time here, so -1 means that no step has run.
  float lastDelta = -1, lastTime = -1;
  void FixedUpdate() override {
    ++steps;
    lastDelta = Time::deltaTime();
    lastTime = Time::time();
  }
};

struct FixedCase {
  const char* name;
  float raw, scale;
  int frames, expectedSteps;
};
class FixedStepTest : public EngineTest, public testing::WithParamInterface<FixedCase> {};

TEST_P(FixedStepTest, RunsOneStepPerFixedDeltaOfGameTime) {
  const FixedCase& c = GetParam();
  auto* probe = Make("p")->AddComponent<FixedProbe>();
  Time::SetTimeScale(c.scale);
  Frame(c.frames, c.raw);
  EXPECT_EQ(probe->steps, c.expectedSteps);
  // With no steps the probe still holds -1, so there is no delta to compare.
  if (c.expectedSteps > 0) {
    EXPECT_FLOAT_EQ(probe->lastDelta, 0.02f);
  }
}

// The counts are game time divided by 0.02. Sixty frames of 1/60 make 1 s and 50 steps. The 5 s
// frame is capped to 1/3 s, which holds 16 whole steps. Ten frames of 0.02 at double speed make
// 0.4 s and 20 steps. TwoShortFramesMakeAStep shows that time left over from one frame carries
// into the next.
INSTANTIATE_TEST_SUITE_P(
    Cases, FixedStepTest,
    testing::Values(FixedCase{"SixtyFramesAtSixtyHz", 1.f / 60, 1, 60, 50},
                    FixedCase{"OneFrameShorterThanAStep", 0.01f, 1, 1, 0},
                    FixedCase{"TwoShortFramesMakeAStep", 0.01f, 1, 2, 1},
                    FixedCase{"FiveStepsInATenthOfASecond", 0.1f, 1, 1, 5},
                    FixedCase{"CappedFrame", 5.f, 1, 1, 16},
                    FixedCase{"DoubleSpeed", 0.02f, 2, 10, 20},
                    FixedCase{"Paused", 0.02f, 0, 10, 0}),
    [](const testing::TestParamInfo<FixedCase>& i) { return std::string(i.param.name); });

TEST_F(EngineTest, DeltaTimeReadsTheFrameDeltaOutsideFixedSteps) {
  struct Probe : engine::Component {
    float inUpdate = -1, inLate = -1;
    void Update() override { inUpdate = Time::deltaTime(); }
    void LateUpdate() override { inLate = Time::deltaTime(); }
  };
  auto* p = Make("p")->AddComponent<Probe>();
  Frame(1, 0.05f);
  EXPECT_FLOAT_EQ(p->inUpdate, 0.05f);
  EXPECT_FLOAT_EQ(p->inLate, 0.05f);
  EXPECT_FLOAT_EQ(Time::fixedDeltaTime(), 0.02f);
}

// The frame's last 0.01 s is too short for a third step. The step clock therefore ends at 0.04,
// while the frame clock, read after the frame, must show the full 0.05.
TEST_F(EngineTest, TimeInsideAFixedStepIsTheStepsOwnTime) {
  auto* probe = Make("p")->AddComponent<FixedProbe>();
  Frame(1, 0.05f);  // steps at 0.02 and 0.04
  EXPECT_EQ(probe->steps, 2);
  EXPECT_NEAR(probe->lastTime, 0.04f, 1e-6f);
  EXPECT_NEAR(Time::time(), 0.05f, 1e-6f);
}

// Each 0.1 s frame is below the 1/3 s cap, so nothing is cut: ten of them give 1.0 s unscaled and
// 0.5 s at half speed.
TEST_F(EngineTest, FrameCountAndClocksAdvance) {
  Time::SetTimeScale(0.5f);
  Frame(10, 0.1f);
  EXPECT_EQ(Time::frameCount(), 10);
  EXPECT_NEAR(Time::time(), 0.5f, 1e-5f);
  EXPECT_NEAR(Time::unscaledTime(), 1.0f, 1e-5f);
  EXPECT_NEAR(Time::unscaledTimeAsDouble(), 1.0, 1e-5);
}

}  // namespace
}  // namespace core_test
