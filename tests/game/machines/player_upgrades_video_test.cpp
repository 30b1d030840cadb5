/*
 * Drives the popup's ad button through a rewarded video and checks what each ending does to the
 * money, the log, the haptics and the buttons. The tests start from a player with 150, to whom the
 * popup offers the video instead of the purchase, and step the world frame by frame until the ad
 * is over. A video watched to the end adds 2000; one closed early or refused adds nothing, logs
 * one line and plays one failure pulse. The last suite destroys the popup while the ad runs and
 * expects the same outcomes.
 */
#include <gtest/gtest.h>

#include <string>

#include "player_upgrades_fixture.h"

namespace player_upgrades_testing {
namespace {

class PlayerUpgradeVideoTest : public PlayerUpgradesWorld {
 protected:
  // Steps until the ad panel has gone; false if it never does.
  bool WaitForAdEnd(int maxFrames = 600) {
    // The ad is checked before each step, so a call with no ad showing returns true without
    // advancing a frame.
    for (int i = 0; i < maxFrames && sdk->IsAdShowing(); ++i) Step();
    return !sdk->IsAdShowing();
  }
  void OpenShortOfMoney() {
    // The first level costs 200 (2150 drops to 1950 below), so 150 is too little.
    money->CountMoney.SetValue(150);
    Build();
    Open();
    ASSERT_TRUE(AdsShown());
    ASSERT_FALSE(buyButton->interactable);
  }
};

TEST_F(PlayerUpgradeVideoTest, AWatchedVideoAdds2000AndTheButtonsFollowOnTheNextFrame) {
  OpenShortOfMoney();
  ASSERT_TRUE(Tap("AdsButton"));
  EXPECT_EQ(LogCount("AddMoneyADS"), 1);
  EXPECT_TRUE(sdk->IsAdShowing());
  EXPECT_EQ(money->CountMoney.Value(), 150) << "nothing before the end of the video";

  // Stops on the very frame the money changes, so the single step after it is the frame in which
  // the buttons must follow.
  for (int i = 0; i < 600 && money->CountMoney.Value() == 150; ++i) Step();
  EXPECT_EQ(money->CountMoney.Value(), 2150);
  Step();
  EXPECT_FALSE(AdsShown());
  EXPECT_TRUE(BuyShown());
  EXPECT_TRUE(buyButton->interactable);
  EXPECT_EQ(LogCount("AddMoneyADS not watched"), 0);
  EXPECT_EQ(Pulses(HapticPulse::Failure), 0u);

  ASSERT_TRUE(Tap("MoneyButton"));
  EXPECT_EQ(money->CountMoney.Value(), 1950);
  EXPECT_EQ(variables[0]->Value(), 1);
}

// --- A video that pays nothing ----------------------------------------------------------------------

enum class Miss { ClosedEarly, NotReady };
struct MissCase {
  const char* name;
  Miss miss;
};

class UnwatchedVideo : public PlayerUpgradeVideoTest, public ::testing::WithParamInterface<MissCase> {};

TEST_P(UnwatchedVideo, GrantsNothingLogsTheLineAndPlaysTheFailurePulse) {
  OpenShortOfMoney();
  if (GetParam().miss == Miss::NotReady) {
    // Right after a watched video the SDK is cooling down and reports a miss at once.
    ASSERT_TRUE(Tap("AdsButton"));
    ASSERT_TRUE(WaitForAdEnd());
    // The first video has paid its 2000; going back to 150 makes the popup offer the ad again.
    money->CountMoney.SetValue(150);
    Step();
    ASSERT_TRUE(AdsShown());
    ASSERT_FALSE(sdk->IsRewardedVideoReady());
    ASSERT_TRUE(Tap("AdsButton"));
    EXPECT_FALSE(sdk->IsAdShowing());
  } else {
    ASSERT_TRUE(Tap("AdsButton"));
    Step(30);
    ASSERT_TRUE(Tap(engine::LocalPublisherSdk::kCloseButtonName));
    EXPECT_FALSE(sdk->IsAdShowing());
  }
  // Waits well past the miss, so a reward granted late would still show up in the checks.
  Step(300);
  EXPECT_EQ(money->CountMoney.Value(), 150);
  EXPECT_EQ(LogCount("AddMoneyADS not watched"), 1);
  EXPECT_EQ(Pulses(HapticPulse::Failure), 1u);
  EXPECT_TRUE(AdsShown()) << "still short, still offered";
  EXPECT_FALSE(buyButton->interactable);
  EXPECT_EQ(variables[0]->Value(), 0);
}

INSTANTIATE_TEST_SUITE_P(Misses, UnwatchedVideo,
                         ::testing::Values(MissCase{"ClosedEarly", Miss::ClosedEarly},
                                           MissCase{"NotReady", Miss::NotReady}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- The popup goes away while the video plays ------------------------------------------------------

struct GoneCase {
  const char* name;
  bool closeEarly;
  int money;
  // Expected number of failure pulses and also of "not watched" log lines.
  size_t failures;
};

class PanelGoneDuringVideo : public PlayerUpgradeVideoTest, public ::testing::WithParamInterface<GoneCase> {};

TEST_P(PanelGoneDuringVideo, TheOutcomeStillCountsAndNothingTouchesThePanel) {
  const GoneCase& c = GetParam();
  OpenShortOfMoney();
  ASSERT_TRUE(Tap("AdsButton"));
  world->Destroy(popup->gameObject());
  // Lets the popup's destruction finish before the ad ends.
  Step();
  if (c.closeEarly) {
    ASSERT_TRUE(Tap(engine::LocalPublisherSdk::kCloseButtonName));
  }
  ASSERT_TRUE(WaitForAdEnd());
  Step();
  EXPECT_EQ(money->CountMoney.Value(), c.money);
  EXPECT_EQ(Pulses(HapticPulse::Failure), c.failures);
  EXPECT_EQ(LogCount("AddMoneyADS not watched"), static_cast<int>(c.failures));
}

INSTANTIATE_TEST_SUITE_P(Outcomes, PanelGoneDuringVideo,
                         ::testing::Values(GoneCase{"Watched", false, 2150, 0}, GoneCase{"ClosedEarly", true, 150, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace player_upgrades_testing
