/*
 * Builds garage cards and a card row through the Cards fixture and reads their widgets directly
 * after each call. A card is filled in one of two ways: Construct makes a card that can be locked,
 * and ConstructUseForm makes a pay-per-use card tied to a counter in the fixture's money object.
 * Most checks follow a call at once, but a counter change made after construction is read only
 * after a Step. The row test adds cards one at a time and derives each position and width from the
 * row's current count.
 */
#include <gtest/gtest.h>

#include "garage_cards_fixture.h"

namespace garage_testing {
namespace {

using Assets::Core::Infrastructure::Services::ResType;
using Core::CollectableItems::Items::Factorys::OptionIcon;

using Cards = CardsWorld;

TEST_F(Cards, TheUnlockFormShowsTheLockAndTheRightBadgeUntilOpened) {
  struct Case {
    bool opened, ads;
  };
  // The four pairs show that the flags do not affect each other: the lock follows opened alone,
  // and the choice between the ads and cost panels follows ads alone. An opened card with ads set
  // still shows the ads panel.
  for (const Case c : {Case{false, false}, Case{false, true}, Case{true, false}, Case{true, true}}) {
    SCOPED_TRACE(testing::Message() << "opened " << c.opened << " ads " << c.ads);
    DetailItemUiControl* card = NewCard();
    // Starting from scale 3 means the later check for 1 can pass only if Construct resets the
    // scale.
    card->transform().SetLocalScale({3, 3, 3});
    card->Construct(OptionIcon{"paint", {0, 1, 0, 1}}, 12500, c.opened, c.ads);
    EXPECT_EQ(card->_priceText->text, "12500") << "the plain price, not abbreviated";
    EXPECT_EQ(card->_iconImage->sprite, "paint");
    EXPECT_EQ(card->transform().localScale(), engine::Vector3(1, 1, 1));
    EXPECT_EQ(card->_lockForm->activeSelf(), !c.opened);
    EXPECT_EQ(card->_adsPanel->activeSelf(), c.ads);
    EXPECT_EQ(card->_costPanel->activeSelf(), !c.ads);
    // For the two cases that start opened this repeats the current state, and the lock must stay
    // hidden.
    card->SetOpenStatus(true);
    EXPECT_FALSE(card->_lockForm->activeSelf());
  }
}

TEST_F(Cards, OnlyAnOpenCardChangesItsBackgroundWhenSelected) {
  DetailItemUiControl* locked = NewCard();
  locked->Construct({}, 10, false, false);
  // The marker sprite differs from both "selected" and "plain", so finding it unchanged proves
  // that a locked card ignores SetSelect.
  locked->_bgImage->sprite = "authored";
  locked->SetSelect();
  EXPECT_EQ(locked->_bgImage->sprite, "authored");
  locked->SetOpenStatus(true);
  locked->SetSelect();
  EXPECT_EQ(locked->_bgImage->sprite, "selected");
  locked->SetUnselect();
  EXPECT_EQ(locked->_bgImage->sprite, "plain");
}

TEST_F(Cards, APayPerUseCardShowsItsCostAndGreysOutWhileTheCounterIsShort) {
  struct Case {
    ResType type;
    int cost;
    int have;
    std::string text;
    bool clickable;
  };
  // A zero cost shows dashes and stays clickable with an empty counter. 1500 against 1499 is one
  // short, and its text is shortened to 1.5k. 4 against 4 shows that an exact match is enough.
  const Case cases[] = {
      {ResType::MONEY, 0, 0, "---", true},
      {ResType::MONEY, 1500, 1499, "1.5k", false},
      {ResType::WHEEL, 4, 4, "4", true},
      {ResType::SPOILER, 2, 1, "2", false},
      {ResType::DETAIL, 3, 9, "3", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "cost " << c.cost << " have " << c.have);
    money->Counter(c.type).SetValue(c.have);
    DetailItemUiControl* card = NewCard();
    card->ConstructUseForm(OptionIcon{"disk"}, OptionIcon{"coin"}, c.type, c.cost, false, money);
    EXPECT_EQ(card->_useCostText->text, c.text);
    EXPECT_TRUE(card->_useCostPanel->activeSelf());
    EXPECT_FALSE(card->_useAdsPanel->activeSelf());
    EXPECT_FALSE(card->_lockForm->activeSelf()) << "never locked";
    EXPECT_EQ(card->_resTypeIcon->sprite, "coin");
    EXPECT_EQ(card->Button()->interactable, c.clickable);
    EXPECT_EQ(card->_useCostText->color, c.clickable ? DetailItemUiControl::AffordableColor : DetailItemUiControl::UnaffordableColor);
    // The counters belong to the fixture, so each case puts its own back to zero and hands no
    // stock to the next one.
    money->Counter(c.type).SetValue(0);
  }
}

TEST_F(Cards, APayPerUseCardFollowsItsCounterEveryFrameAndAVideoCardWatchesNothing) {
  money->CountWheels.SetValue(5);
  DetailItemUiControl* wheels = NewCard();
  wheels->ConstructUseForm({}, {}, ResType::WHEEL, 4, false, money);
  DetailItemUiControl* video = NewCard();
  video->ConstructUseForm({}, {}, ResType::WHEEL, 4, true, money);
  EXPECT_TRUE(video->_useAdsPanel->activeSelf());
  EXPECT_FALSE(video->_useCostPanel->activeSelf());
  Step();
  ASSERT_TRUE(wheels->Button()->interactable);

  // The cost is 4, so going from 5 to 3 must disable the card and coming back to exactly 4 must
  // enable it again.
  money->CountWheels.SetValue(3);
  Step();
  EXPECT_FALSE(wheels->Button()->interactable);
  EXPECT_EQ(wheels->_useCostText->color, DetailItemUiControl::UnaffordableColor);
  EXPECT_TRUE(video->Button()->interactable) << "a video card does not follow the counter";
  money->CountWheels.SetValue(4);
  Step();
  EXPECT_TRUE(wheels->Button()->interactable);
  EXPECT_EQ(wheels->_useCostText->color, DetailItemUiControl::AffordableColor);
}

TEST_F(Cards, TheRowKeepsItsWidthForThreeCardsAndWidensByAStepForEachMore) {
  GroupViewer* row = NewRow(700);
  row->_step = 212;
  // The first three cards fit in the starting 700. The fourth gives 700 + 212 = 912 and the fifth
  // 912 + 212 = 1124.
  const float widths[] = {700, 700, 700, 912, 1124};
  for (float expected : widths) {
    DetailItemUiControl* card = NewCard();
    row->Add(card);
    EXPECT_EQ(card->transform().parent(), &row->_content->transform());
    const float x = card->GetComponent<engine::RectTransform>()->anchoredPosition.x;
    // Count already includes the card just added, hence the minus one: the first card sits at the
    // padding and the third at the padding plus 424.
    EXPECT_FLOAT_EQ(x, row->_padding + row->_step * static_cast<float>(row->Count() - 1)) << "side by side";
    EXPECT_FLOAT_EQ(row->_content->sizeDelta.x, expected) << "card " << row->Count();
    EXPECT_FLOAT_EQ(row->_content->sizeDelta.y, 240);
    if (row->Count() > 3) EXPECT_EQ(row->_content->anchoredPosition, engine::Vector2(expected, 0));
  }
  ASSERT_EQ(row->Items().size(), 5u);
  EXPECT_EQ(row->_content->anchoredPosition, engine::Vector2(1124, 0));
}

}  // namespace
}  // namespace garage_testing
