/*
 * Checks that the static pulse calls reach whichever IHaptics is current and that the on/off
 * switch in front of it drops them. With no instance set the shared RecordingHaptics is current,
 * so the tests play pulses and read back its ordered list and its counts. Instance, switch and
 * recorder are process-wide, which is why the fixture restores them before and after each test. A
 * table pairing call, kind and name drives the tests that go through the pulses.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/platform/haptics.h"

namespace {

using engine::HapticPulse;
using engine::Haptics;
using engine::IHaptics;
using engine::RecordingHaptics;

// Every test starts from the process defaults and leaves them behind.
class HapticsTest : public ::testing::Test {
 protected:
  void SetUp() override { Restore(); }
  void TearDown() override { Restore(); }
  static void Restore() {
    // A test may install a device that lives on its own stack and is gone by TearDown, so the
    // pointer must not outlast the test.
    IHaptics::SetInstance(nullptr);
    Haptics::SetEnabled(true);
    Haptics::Recorder().Reset();
  }
  static RecordingHaptics& rec() { return Haptics::Recorder(); }
};

struct PulseCase {
  void (*play)();
  HapticPulse kind;
  const char* name;
};

// The name must equal what engine::ToString gives for the kind, since the two are compared below.
const PulseCase kPulses[] = {
    {&Haptics::Light, HapticPulse::Light, "Light"},
    {&Haptics::Medium, HapticPulse::Medium, "Medium"},
    {&Haptics::Warning, HapticPulse::Warning, "Warning"},
    {&Haptics::Failure, HapticPulse::Failure, "Failure"},
    {&Haptics::Success, HapticPulse::Success, "Success"},
    {&Haptics::Selection, HapticPulse::Selection, "Selection"},
};

TEST_F(HapticsTest, EachPulseCallRecordsItsOwnKindOnce) {
  for (const PulseCase& c : kPulses) {
    SCOPED_TRACE(c.name);
    rec().Reset();
    c.play();
    ASSERT_EQ(rec().pulses().size(), 1u);
    EXPECT_EQ(rec().pulses()[0], c.kind);
    EXPECT_STREQ(engine::ToString(c.kind), c.name);
    // A pulse counted under a second kind as well would pass the checks above but not this one.
    for (const PulseCase& other : kPulses) EXPECT_EQ(rec().Count(other.kind), other.kind == c.kind ? 1u : 0u);
  }
}

TEST_F(HapticsTest, RecordsInOrderUntilReset) {
  Haptics::Medium();
  Haptics::Light();
  Haptics::Medium();
  EXPECT_EQ(rec().pulses(), (std::vector<HapticPulse>{HapticPulse::Medium, HapticPulse::Light, HapticPulse::Medium}));
  EXPECT_EQ(rec().Count(HapticPulse::Medium), 2u);
  EXPECT_EQ(rec().total(), 3u);
  rec().Reset();
  EXPECT_TRUE(rec().pulses().empty());
  EXPECT_EQ(rec().Count(HapticPulse::Medium), 0u);
  EXPECT_EQ(rec().total(), 0u);
  Haptics::Success();
  EXPECT_EQ(rec().pulses(), (std::vector<HapticPulse>{HapticPulse::Success}));
}

TEST_F(HapticsTest, SwitchedOffPulsesAreDroppedNotDeferred) {
  EXPECT_TRUE(Haptics::IsEnabled()) << "vibration is on at start";
  Haptics::SetEnabled(false);
  EXPECT_FALSE(Haptics::IsEnabled());
  for (const PulseCase& c : kPulses) c.play();
  // Play itself is behind the switch too, not just the named calls.
  Haptics::Play(HapticPulse::Warning);
  EXPECT_TRUE(rec().pulses().empty());
  EXPECT_EQ(rec().total(), 0u);
  Haptics::SetEnabled(true);
  EXPECT_TRUE(rec().pulses().empty()) << "switching back on replays nothing";
  Haptics::Failure();
  EXPECT_EQ(rec().pulses(), (std::vector<HapticPulse>{HapticPulse::Failure}));
}

class CountingHaptics : public IHaptics {
 public:
  void Play(HapticPulse pulse) override { played.push_back(pulse); }
  std::vector<HapticPulse> played;
};

TEST_F(HapticsTest, PulsesGoToTheCurrentImplementationAndTheSwitchGuardsIt) {
  CountingHaptics device;
  IHaptics::SetInstance(&device);
  EXPECT_EQ(&IHaptics::Instance(), &device);
  Haptics::Selection();
  Haptics::SetEnabled(false);
  Haptics::Light();
  Haptics::SetEnabled(true);
  Haptics::Warning();
  EXPECT_EQ(device.played, (std::vector<HapticPulse>{HapticPulse::Selection, HapticPulse::Warning}));
  EXPECT_TRUE(rec().pulses().empty()) << "the recorder is not current while a device is";

  IHaptics::SetInstance(nullptr);
  EXPECT_EQ(&IHaptics::Instance(), &rec());
  Haptics::Medium();
  EXPECT_EQ(device.played.size(), 2u);
  EXPECT_EQ(rec().pulses(), (std::vector<HapticPulse>{HapticPulse::Medium}));
}

TEST_F(HapticsTest, LongSessionsKeepCountingPastTheKeptList) {
  // The last ten pulses are past the list's limit and show up only in the counts.
  const size_t n = RecordingHaptics::kMaxKept + 10;
  // Taken before the first pulse: the same address at the end means the storage was there from the
  // start.
  const HapticPulse* before = rec().pulses().data();
  for (size_t i = 0; i < n; ++i) Haptics::Play(i % 2 ? HapticPulse::Light : HapticPulse::Medium);
  EXPECT_EQ(rec().pulses().size(), RecordingHaptics::kMaxKept);
  EXPECT_EQ(rec().pulses().data(), before) << "the kept list never reallocates";
  EXPECT_EQ(rec().total(), n);
  EXPECT_EQ(rec().Count(HapticPulse::Medium) + rec().Count(HapticPulse::Light), n);
  // Odd indices are Light, so of 0 to n - 1 there are n / 2, rounded down: with n = 5 they are 1
  // and 3.
  EXPECT_EQ(rec().Count(HapticPulse::Light), n / 2);
  EXPECT_EQ(rec().pulses().back(), (RecordingHaptics::kMaxKept - 1) % 2 ? HapticPulse::Light : HapticPulse::Medium)
      << "the first pulses are the ones kept";
}

}  // namespace
