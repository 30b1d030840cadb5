/*
 * Tests the player upgrades panel as a player meets it: rows are selected, prices and comments
 * shown, and levels bought by taps on named buttons. Stored levels and money are normally set
 * first, then Build creates panel, rows and variables, and Open shows the hidden body, which
 * selects the first row. Two tables of cases cover what is displayed for a given level, and the
 * other tests follow selection, purchases and levels changed from outside. A level change must
 * refresh the panel at once, while a change of money alone is picked up on the next frame.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "player_upgrades_fixture.h"

namespace player_upgrades_testing {
namespace {

// --- What the board shows for a stored level and a sum of money ---------------------------------------

struct ShowCase {
  // Becomes the suffix of the generated test's name, so it must be unique in the table and made of
  // letters and digits only.
  const char* name;
  int storedLevel;
  int money;
  bool buyShown;
  bool buyInteractable;  // read only while shown
  const char* price;     // read only while shown
  // The ads button stands in when the money falls short of the price. It is hidden when the price
  // can be paid and also at the maximum, where there is nothing left to offer.
  bool adsShown;
  bool rowInteractable;
  const char* comment;
};

class PanelShows : public PlayerUpgradesWorld, public ::testing::WithParamInterface<ShowCase> {};

// Level and money are in place before Build, so this checks the first display and not a later
// refresh.
TEST_P(PanelShows, ButtonsPriceAndCommentOfTheFirstRow) {
  const ShowCase& c = GetParam();
  store.SetInt("PlayerLevel", c.storedLevel);
  money->CountMoney.SetValue(c.money);
  Build();
  Open();

  ASSERT_EQ(panel->SelectedControl(), rows[0]);
  // The first row has 3 levels, so a stored 7 must come back as 3 and then look exactly like a row
  // stored at its maximum.
  EXPECT_EQ(variables[0]->Value(), std::min(c.storedLevel, 3));
  EXPECT_EQ(BuyShown(), c.buyShown);
  if (c.buyShown) {
    EXPECT_EQ(buyButton->interactable, c.buyInteractable);
    EXPECT_EQ(costText->text, c.price);
  }
  EXPECT_EQ(AdsShown(), c.adsShown);
  EXPECT_EQ(rows[0]->_button->interactable, c.rowInteractable);
  EXPECT_EQ(rows[0]->_commentTextField->text, c.comment);
  EXPECT_EQ(rows[0]->IsMaxLevel(), !c.rowInteractable);
}

// The first row's prices are 200, 500 and 1234567, picked by the current level: at level 1 the
// next step costs 500. There is one comment more than there are prices, because the maximum level
// has a comment but no price. Having exactly the price counts as enough, and long prices are
// written out in full.
INSTANTIATE_TEST_SUITE_P(
    Levels, PanelShows,
    ::testing::Values(ShowCase{"ShortOfMoney", 0, 150, true, false, "200", true, true, "Speed 1"},
                      ShowCase{"ExactlyEnough", 0, 200, true, true, "200", false, true, "Speed 1"},
                      ShowCase{"SecondLevel", 1, 5000, true, true, "500", false, true, "Speed 2"},
                      ShowCase{"SevenDigitPriceInFull", 2, 0, true, false, "1234567", true, true, "Speed 3"},
                      ShowCase{"SevenDigitPriceAffordable", 2, 1234567, true, true, "1234567", false, true, "Speed 3"},
                      ShowCase{"MaxWithoutMoney", 3, 0, false, false, "", false, false, "Top speed"},
                      ShowCase{"MaxWithMoney", 3, 100000000, false, false, "", false, false, "Top speed"},
                      ShowCase{"StoredAboveMax", 7, 100000000, false, false, "", false, false, "Top speed"}),
    [](const auto& info) { return std::string(info.param.name); });

class PlayerUpgradePanelTest : public PlayerUpgradesWorld {};

TEST_F(PlayerUpgradePanelTest, ButtonsFollowTheMoneyCounterOnTheNextPoll) {
  money->CountMoney.SetValue(150);
  Build();
  Open();
  // The price stays at 200, so 199 and 200 sit on either side of the limit. Neighbouring steps
  // give opposite results, so a button that stopped following would be caught.
  struct MoneyStep {
    int money;
    bool interactable, ads;
  } steps[] = {{250, true, false}, {199, false, true}, {200, true, false}, {0, false, true}};
  for (const auto& s : steps) {
    // Remembered before the money changes: going from 150 to 250, the button must still be off
    // until the Step and on after it.
    const bool wasInteractable = buyButton->interactable;
    money->CountMoney.SetValue(s.money);
    EXPECT_EQ(buyButton->interactable, wasInteractable) << "polled once a frame, not pushed";
    Step();
    EXPECT_EQ(buyButton->interactable, s.interactable) << s.money;
    EXPECT_EQ(AdsShown(), s.ads) << s.money;
    EXPECT_TRUE(BuyShown());
    EXPECT_EQ(costText->text, "200");
  }
}

// --- Selection --------------------------------------------------------------------------------------

TEST_F(PlayerUpgradePanelTest, FirstRowIsSelectedWhenThePanelFirstShows) {
  // Nothing may be selected while the body is hidden, however many frames pass. Opening selects
  // the first row and plays one medium pulse, which is why later tests start their pulse counts at
  // 1.
  Build();
  Step(3);
  EXPECT_EQ(panel->SelectedControl(), nullptr) << "the panel sits in the hidden body";
  EXPECT_EQ(Pulses(HapticPulse::Medium), 0u);
  Open();
  EXPECT_EQ(panel->SelectedControl(), rows[0]);
  EXPECT_EQ(Sprite(0), "RowSelected");
  EXPECT_EQ(Sprite(1), "RowUnselected");
  EXPECT_EQ(Pulses(HapticPulse::Medium), 1u);
}

TEST_F(PlayerUpgradePanelTest, TappingARowSelectsItShowsItsPriceAndPlaysTheMediumPulse) {
  // 60 lies between the two first prices, 200 for row 0 and 50 for row 1, so changing the row
  // alone flips both purchase buttons while the money stays the same.
  money->CountMoney.SetValue(60);
  Build();
  Open();
  ASSERT_TRUE(AdsShown()) << "60 < 200";

  ASSERT_TRUE(Tap("Row1"));
  EXPECT_EQ(panel->SelectedControl(), rows[1]);
  EXPECT_EQ(Sprite(0), "RowUnselected");
  EXPECT_EQ(Sprite(1), "RowSelected");
  EXPECT_EQ(Pulses(HapticPulse::Medium), 2u);
  EXPECT_EQ(costText->text, "50") << "refreshed by the selection: the money did not change";
  EXPECT_TRUE(buyButton->interactable);
  EXPECT_FALSE(AdsShown());

  ASSERT_TRUE(Tap("Row1"));
  EXPECT_EQ(Pulses(HapticPulse::Medium), 2u) << "the selected row again does nothing";
  EXPECT_EQ(Sprite(1), "RowSelected");

  ASSERT_TRUE(Tap("Row0"));
  EXPECT_EQ(panel->SelectedControl(), rows[0]);
  EXPECT_EQ(Pulses(HapticPulse::Medium), 3u);
  EXPECT_EQ(costText->text, "200");
  EXPECT_FALSE(buyButton->interactable);
  EXPECT_TRUE(AdsShown());
  EXPECT_EQ(Haptics::Recorder().total(), 3u) << "selection plays nothing but the medium pulse";
}

TEST_F(PlayerUpgradePanelTest, ARowAtItsMaximumCannotBeTappedButStillShowsItsComment) {
  store.SetInt("PlayerCapacity", 2);
  Build();
  Open();
  EXPECT_FALSE(rows[1]->_button->interactable);
  EXPECT_EQ(rows[1]->_commentTextField->text, "Bag 8");
  // Tap reports whether there was something on screen to hit, so it is true even for a row that is
  // not interactable. The selection staying on row 0 is what shows that the click was not taken.
  ASSERT_TRUE(Tap("Row1"));
  EXPECT_EQ(panel->SelectedControl(), rows[0]);
  EXPECT_EQ(Pulses(HapticPulse::Medium), 1u);
  // Selected anyway (a scene may route a click elsewhere), neither purchase button is offered.
  panel->Select(rows[1]);
  EXPECT_FALSE(BuyShown());
  EXPECT_FALSE(AdsShown());
}

// --- Buying -----------------------------------------------------------------------------------------

TEST_F(PlayerUpgradePanelTest, BuyingRaisesTheLevelByOneTakesThePriceAndSurvivesARestart) {
  // 700 pays for 200 and then for 500, ending at exactly 0 with level 2 and a next price of
  // 1234567. The checks come straight after each tap, so level, store, comment and price must all
  // be updated by the purchase itself.
  money->CountMoney.SetValue(700);
  Build();
  Open();

  EXPECT_FALSE(moneyAudio->isPlaying());
  ASSERT_TRUE(Tap("MoneyButton"));
  EXPECT_TRUE(moneyAudio->isPlaying()) << "the purchase sound";
  EXPECT_EQ(money->CountMoney.Value(), 500);
  EXPECT_EQ(variables[0]->Value(), 1);
  EXPECT_EQ(store.GetInt("PlayerLevel"), 1);
  EXPECT_EQ(store.PendingCount(), 0u) << "saved through the flushing store";
  EXPECT_EQ(rows[0]->_commentTextField->text, "Speed 2");
  EXPECT_EQ(costText->text, "500");
  EXPECT_TRUE(buyButton->interactable) << "500 left for a price of 500";
  EXPECT_EQ(variables[1]->Value(), 0) << "only the selected row";

  ASSERT_TRUE(Tap("MoneyButton"));
  EXPECT_EQ(money->CountMoney.Value(), 0);
  EXPECT_EQ(variables[0]->Value(), 2);
  EXPECT_EQ(costText->text, "1234567");
  EXPECT_FALSE(buyButton->interactable);
  EXPECT_TRUE(AdsShown());
  EXPECT_EQ(LogCount("TryBuy"), 2);
  EXPECT_EQ(LogCount("UpgradeComplete"), 2);
  EXPECT_EQ(LogCount("NoMoney"), 0);
  EXPECT_EQ(Pulses(HapticPulse::Warning), 0u);

  // Builds everything anew, so level 2 and its price can only come from what the purchase saved.
  Restart();
  Build();
  Open();
  EXPECT_EQ(variables[0]->Value(), 2);
  EXPECT_EQ(costText->text, "1234567");
  EXPECT_EQ(rows[0]->_commentTextField->text, "Speed 3");
}

TEST_F(PlayerUpgradePanelTest, BuyingTheLastLevelHidesBothButtonsAndDisablesTheRow) {
  store.SetInt("PlayerLevel", 2);
  money->CountMoney.SetValue(1234567);
  Build();
  Open();
  ASSERT_TRUE(Tap("MoneyButton"));
  EXPECT_EQ(variables[0]->Value(), 3);
  EXPECT_EQ(money->CountMoney.Value(), 0);
  Step();
  EXPECT_FALSE(BuyShown());
  EXPECT_FALSE(AdsShown());
  EXPECT_FALSE(rows[0]->_button->interactable);
  EXPECT_EQ(rows[0]->_commentTextField->text, "Top speed");
  EXPECT_FALSE(Tap("MoneyButton")) << "not on screen";

  // The log is emptied so that the counts below cover this call alone and not the purchase above.
  log.Clear();
  panel->TryBuy();  // nothing for sale: no withdrawal, no upgrade, no warning
  EXPECT_EQ(variables[0]->Value(), 3);
  EXPECT_EQ(LogCount("UpgradeComplete"), 0);
  EXPECT_EQ(LogCount("NoMoney"), 0);
  EXPECT_EQ(Pulses(HapticPulse::Warning), 0u);
}

TEST_F(PlayerUpgradePanelTest, BuyingWithoutEnoughMoneyChangesNothingButTheWarning) {
  // 150 is below the price of 200. The tap is stopped by the button, so TryBuy is then called
  // directly to reach the panel's own check: it logs the attempt, logs the lack of money, plays
  // the warning pulse and leaves money, level and store as they were.
  money->CountMoney.SetValue(150);
  Build();
  Open();
  ASSERT_TRUE(Tap("MoneyButton"));
  EXPECT_EQ(LogCount("TryBuy"), 0) << "a button that is not interactable takes no click";

  panel->TryBuy();
  EXPECT_EQ(LogCount("TryBuy"), 1);
  EXPECT_EQ(LogCount("NoMoney"), 1);
  EXPECT_EQ(LogCount("UpgradeComplete"), 0);
  EXPECT_EQ(Pulses(HapticPulse::Warning), 1u);
  EXPECT_FALSE(moneyAudio->isPlaying()) << "no purchase, no purchase sound";
  EXPECT_EQ(money->CountMoney.Value(), 150);
  EXPECT_EQ(variables[0]->Value(), 0);
  EXPECT_EQ(store.GetInt("PlayerLevel"), 0);
}

// --- Levels raised elsewhere and wake order ----------------------------------------------------------

TEST_F(PlayerUpgradePanelTest, ALevelRaisedElsewhereRefreshesThePriceAtOnce) {
  Build();
  Open();
  // Levels are set directly on the variables, with no purchase and no Step. Each row keeps its own
  // comment current, whether selected or not, but the price shown follows only the selected row.
  variables[1]->SetValue(1);
  EXPECT_EQ(costText->text, "200") << "not the selected row";
  EXPECT_EQ(rows[1]->_commentTextField->text, "Bag 6");
  variables[0]->SetValue(1);
  EXPECT_EQ(costText->text, "500");
  variables[0]->SetValue(3);
  EXPECT_FALSE(BuyShown());
  EXPECT_FALSE(AdsShown());
  EXPECT_FALSE(rows[0]->_button->interactable);

  // After a change of selection only the new row's level counts.
  panel->Select(rows[1]);
  // Row 0 drops from 3 back to 0, where its price would be 200. The display must stay at 80, the
  // price of row 1 at level 1.
  variables[0]->SetValue(0);
  EXPECT_TRUE(BuyShown());
  EXPECT_EQ(costText->text, "80");
}

TEST_F(PlayerUpgradePanelTest, PanelStartingBeforeItsVariablesShowsTheStoredLevel) {
  store.SetInt("PlayerLevel", 2);
  // Here the panel sits outside the hidden body, so it starts on the first Step without Open, and
  // the variables are made last, so it starts before them. It must still get the stored level 2;
  // reading too early would show 200, the price of level 0.
  Build(DefaultRows(), /*panelOnBody=*/false, /*variablesLast=*/true);
  Step();
  ASSERT_EQ(panel->SelectedControl(), rows[0]);
  EXPECT_EQ(costText->text, "1234567") << "not the price of level 0";
  Open();
  EXPECT_EQ(rows[0]->_commentTextField->text, "Speed 3");
  EXPECT_EQ(variables[0]->Value(), 2);
}

// --- A row's price table ----------------------------------------------------------------------------

struct RowCase {
  const char* name;
  int storedLevel;
  std::vector<int> costs;
  std::vector<std::string> comments;
  // Needed next to `cost`, because 0 stands both for a free level and for no price at all.
  bool hasCost;
  int cost;
  bool maxLevel;
  const char* comment;
};

class RowPrices : public PlayerUpgradesWorld, public ::testing::WithParamInterface<RowCase> {};

// Replaces the default rows with a single one of maximum 3. A level is for sale only when the
// table has an entry for it and the maximum is not reached, whatever the money.
TEST_P(RowPrices, CostIsThePriceOfTheCurrentLevel) {
  const RowCase& c = GetParam();
  store.SetInt("Stat", c.storedLevel);
  Build({{"Stat", 3, c.costs, c.comments}});
  Open();
  const PlayerStatUiControl* row = rows[0];
  EXPECT_EQ(row->HasCost(), c.hasCost);
  EXPECT_EQ(row->Cost(), c.cost);
  EXPECT_EQ(row->IsMaxLevel(), c.maxLevel);
  EXPECT_EQ(row->_commentTextField->text, c.comment);
  EXPECT_EQ(BuyShown(), c.hasCost && !c.maxLevel) << "a level without a price is not for sale";
  if (BuyShown()) {
    EXPECT_EQ(costText->text, std::to_string(c.cost));
  }
}

// A table cut short, level 1 with the single price 10, has no cost and yet is not at its maximum,
// so it can't be bought. When comments run out the last one stays: level 3 with {"a", "b"} shows
// "b". A price of 0 still counts as a price.
INSTANTIATE_TEST_SUITE_P(
    Tables, RowPrices,
    ::testing::Values(RowCase{"First", 0, {10, 20, 30}, {"a", "b", "c", "d"}, true, 10, false, "a"},
                      RowCase{"Last", 2, {10, 20, 30}, {"a", "b", "c", "d"}, true, 30, false, "c"},
                      RowCase{"Max", 3, {10, 20, 30}, {"a", "b", "c", "d"}, false, 0, true, "d"},
                      RowCase{"TableCutShort", 1, {10}, {"a", "b", "c", "d"}, false, 0, false, "b"},
                      RowCase{"FewerComments", 3, {10, 20, 30}, {"a", "b"}, false, 0, true, "b"},
                      RowCase{"FreeLevel", 0, {0, 20, 30}, {"a", "b", "c", "d"}, true, 0, false, "a"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlayerUpgradePanelTest, AFreeLevelIsBoughtAndTheNextPriceShowsWithoutAMoneyChange) {
  // Paying 0 leaves the money counter as it was, so no change of money can prompt a refresh. The
  // new price of 20 and the swapped buttons must come from the level change, and without a Step.
  Build({{"Stat", 3, {0, 20, 30}, {"a", "b", "c", "d"}}});
  Open();
  ASSERT_TRUE(buyButton->interactable);
  ASSERT_TRUE(Tap("MoneyButton"));
  EXPECT_EQ(variables[0]->Value(), 1);
  EXPECT_EQ(costText->text, "20");
  EXPECT_FALSE(buyButton->interactable);
  EXPECT_TRUE(AdsShown());
}

}  // namespace
}  // namespace player_upgrades_testing
