// The HUD's resource counters: each follows its own MoneyService counter, counts toward a new value
// over its duration in rounded-up steps, fires "Add" or "Spend", and jumps without animating when it
// was hidden during the change.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/animator.h"
#include "engine/reactive/frame_streams.h"
#include "engine/ui/ui.h"
#include "fixture.h"
#include "game/persistence/money_service.h"
#include "game/persistence/save_load_service.h"
#include "game/ui/counters/res_count_viewer.h"
#include "game/util/abbrevation_utility.h"

namespace {

using Assets::Core::Infrastructure::Services::MoneyService;
using Assets::Core::Infrastructure::Services::ResType;
using Assets::Core::Infrastructure::Services::SaveLoadService;
using IdleByTovrin::GameLogic::ResCountViewer;
using Internal::Utils::AbbrevationUtility;

class ResCountViewerTest : public testing_support::GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    auto* saveLoad = services().RegisterSingle<SaveLoadService>(std::make_unique<SaveLoadService>());
    money = services().RegisterSingle<MoneyService>(std::make_unique<MoneyService>(saveLoad));
  }

  // Plain pointers into the world, which owns the objects. They are dead once the counter's object
  // is destroyed.
  struct Counter {
    ResCountViewer* viewer = nullptr;
    engine::Text* text = nullptr;
    engine::Animator* animator = nullptr;
  };
  // Builds one counter on its own canvas. Without an animator the pointer stays null, so Fired()
  // must not be called for that counter.
  Counter Make(ResType type, float duration = 0.5f, bool withAnimator = true) {
    world->BeginBuild();
    engine::Canvas* canvas = engine::CreateCanvas(*world, "Hud");
    engine::GameObject* go = engine::CreateUIObject(*world, "Counter", &canvas->transform());
    Counter c;
    c.text = go->AddComponent<engine::Text>();
    if (withAnimator) c.animator = go->AddComponent<engine::Animator>();
    c.viewer = go->AddComponent<ResCountViewer>();
    c.viewer->_resType = type;
    c.viewer->_textField = c.text;
    // The field is written only for a different duration, so a counter made with the default keeps
    // the component's own value and the first test can check it.
    if (duration != 0.5f) c.viewer->_refreshValueDuration = duration;
    world->EndBuild();
    return c;
  }
  // Which trigger the viewer fired since the last call: "Add", "Spend", "" or "both".
  static std::string Fired(Counter& c) {
    // Both triggers are consumed before the answer is chosen, so nothing is left over to show up
    // in the next call.
    const bool add = c.animator->ConsumeTrigger("Add");
    const bool spend = c.animator->ConsumeTrigger("Spend");
    return add && spend ? "both" : add ? "Add" : spend ? "Spend" : "";
  }
  // Uses the same abbreviation as the viewer, so the tests do not depend on how large numbers are
  // written.
  static std::string Shown(int v) { return AbbrevationUtility::AbbreviateNumber(static_cast<float>(v)); }

  MoneyService* money = nullptr;
};

TEST_F(ResCountViewerTest, CountingFromZeroToTenShowsRoundedUpStepsForHalfASecondAndEndsOnTen) {
  Counter c = Make(ResType::MONEY);
  EXPECT_EQ(c.viewer->_refreshValueDuration, 0.5f);
  EXPECT_EQ(c.text->text, "0");
  Step();
  // Throws away the trigger fired when the viewer subscribed, before the change under test.
  Fired(c);
  money->CountMoney.SetValue(10);
  std::vector<int> shown;
  // Forty frames are ten more than the count needs, so the list also shows that the value holds
  // after the end.
  for (int f = 0; f < 40; ++f) {
    Step();
    shown.push_back(c.viewer->ViewedResCount());
    EXPECT_EQ(c.text->text, Shown(shown.back()));
  }
  // The change is seen in the first frame; k frames into the count the exact value is 10 k / 30.
  std::vector<int> expected;
  // Adding 29 before dividing by 30 rounds up in whole numbers: k = 3 gives 59 / 30 = 1, k = 4
  // gives 69 / 30 = 2 and k = 30 gives 329 / 30 = 10.
  for (int k = 1; k <= 30; ++k) expected.push_back((10 * k + 29) / 30);
  // The last ten entries are filled with the final value 10.
  expected.resize(40, 10);
  EXPECT_EQ(shown, expected);
  EXPECT_FALSE(c.viewer->IsCounting());
  EXPECT_EQ(c.viewer->CurrentResCount(), 10);
}

TEST_F(ResCountViewerTest, AddForARiseSpendForAFallOrAnEqualValueAndEveryChangeCountsFromWhatIsShown) {
  money->CountMoney.SetValue(1000);
  Counter c = Make(ResType::MONEY);
  EXPECT_EQ(Fired(c), "Add") << "the value reported at subscription is higher than the 0 known before";
  EXPECT_EQ(c.text->text, Shown(1000)) << "shown at once when enabled";
  EXPECT_FALSE(c.viewer->IsCounting());

  Counter zero = [&] {
    money->CountDetails.SetValue(0);
    return Make(ResType::DETAIL);
  }();
  EXPECT_EQ(Fired(zero), "Spend") << "an equal value counts as spending";

  Step();
  money->CountMoney.SetValue(400);
  Step();
  EXPECT_EQ(Fired(c), "Spend");
  // With the frame above this makes 15 of 30, so the count from 1000 to 400 is near 700 and the
  // next change interrupts it.
  Step(14);
  const int midway = c.viewer->ViewedResCount();
  EXPECT_GT(midway, 400);
  EXPECT_LT(midway, 1000);
  money->CountMoney.SetValue(2000);
  Step();
  EXPECT_EQ(Fired(c), "Add");
  const int first = c.viewer->ViewedResCount();
  EXPECT_GT(first, midway) << "the new count starts from the value on screen";
  // One frame covers a thirtieth of the way, and the extra 1 allows for rounding up. From 700 the
  // limit is 700 + 43 + 1 = 744.
  EXPECT_LE(first, midway + (2000 - midway) / 30 + 1);
  Step(31);
  EXPECT_EQ(c.viewer->ViewedResCount(), 2000);
  EXPECT_EQ(c.text->text, Shown(2000));
}

// The counters get different values, 10 to 40, so a viewer bound to the wrong one shows a wrong
// number. After the second change the four viewers read 10, 20, 0 and 0.
TEST_F(ResCountViewerTest, EachTypeFollowsOnlyItsOwnCounter) {
  struct Case {
    ResType type;
    engine::ReactiveProperty<int>* counter;
  };
  const std::vector<Case> cases{{ResType::MONEY, &money->CountMoney},
                                {ResType::DETAIL, &money->CountDetails},
                                {ResType::WHEEL, &money->CountWheels},
                                {ResType::SPOILER, &money->CountSpoilers}};
  std::vector<Counter> counters;
  for (const Case& k : cases) counters.push_back(Make(k.type));
  Step();
  for (size_t i = 0; i < cases.size(); ++i) {
    cases[i].counter->SetValue(static_cast<int>(10 * (i + 1)));
    // Longer than the 30 frames of a count, so the value has settled before it is compared.
    Step(40);
    for (size_t j = 0; j < cases.size(); ++j)
      EXPECT_EQ(counters[j].viewer->ViewedResCount(), j <= i ? static_cast<int>(10 * (j + 1)) : 0)
          << "after setting counter " << i << ", viewer " << j;
  }
}

TEST_F(ResCountViewerTest, AChangeWhileHiddenIsNotAnimatedAndShowingAgainJumpsToTheValue) {
  Counter c = Make(ResType::WHEEL);
  Step();
  Fired(c);
  c.viewer->gameObject()->SetActive(false);
  money->CountWheels.SetValue(50);
  Step(3);
  EXPECT_EQ(c.viewer->ViewedResCount(), 0);
  EXPECT_EQ(Fired(c), "") << "ignored while hidden";
  c.viewer->gameObject()->SetActive(true);
  // No frame has passed since the object was shown, so enabling it sets the value directly.
  EXPECT_EQ(c.viewer->ViewedResCount(), 50);
  EXPECT_EQ(c.text->text, Shown(50));
  // A few more frames make sure the missed change does not start a late count or fire a trigger.
  Step(3);
  EXPECT_FALSE(c.viewer->IsCounting());
  EXPECT_EQ(Fired(c), "");

  money->CountWheels.SetValue(80);
  // Five of 30 frames leave the count from 50 to 80 unfinished, so hiding really does cut it
  // short.
  Step(5);
  ASSERT_TRUE(c.viewer->IsCounting());
  // Here the parent is switched off, so the viewer's own active flag stays set and it has to react
  // to its state in the hierarchy.
  c.viewer->gameObject()->transform().parent()->gameObject()->SetActive(false);  // the whole HUD hides
  money->CountWheels.SetValue(90);
  Step(2);
  c.viewer->gameObject()->transform().parent()->gameObject()->SetActive(true);
  EXPECT_EQ(c.viewer->ViewedResCount(), 90) << "a count cut short by hiding ends on the value";
  EXPECT_FALSE(c.viewer->IsCounting());
}

// Counting to 3 over 60 frames gives one unit per 20 frames, which puts the exact whole values at
// frames 20, 40 and 60.
TEST_F(ResCountViewerTest, ALongerDurationSpreadsTheCountAndNoAnimatorIsNeeded) {
  Counter c = Make(ResType::SPOILER, 1.f, false);
  Step();
  money->CountSpoilers.SetValue(3);
  std::vector<int> shown;
  for (int f = 0; f < 62; ++f) {
    Step();
    shown.push_back(c.viewer->ViewedResCount());
  }
  EXPECT_EQ(shown[0], 1) << "rounded up from the first frame";
  // Index 19 is frame 20, where the exact value is 1. Rounding up must not turn a tiny float error
  // into 2 here.
  EXPECT_EQ(shown[19], 1);
  EXPECT_EQ(shown[20], 2) << "21 of 60 frames is past a third";
  EXPECT_EQ(shown[39], 2);
  EXPECT_EQ(shown[40], 3);
  EXPECT_EQ(shown.back(), 3);
  EXPECT_FALSE(c.viewer->IsCounting());
}

TEST_F(ResCountViewerTest, ADestroyedViewerStopsPollingItsCounter) {
  Counter c = Make(ResType::MONEY);
  Step();
  // The baseline includes this viewer's own poll and perhaps others, so the check below expects
  // one fewer and not zero.
  const size_t polling = engine::ReactiveSystem::Get().Count(engine::ReactiveSystem::Phase::AfterUpdate);
  money->CountMoney.SetValue(5);
  Step(5);
  world->Destroy(c.viewer->gameObject());
  Step();
  EXPECT_EQ(engine::ReactiveSystem::Get().Count(engine::ReactiveSystem::Phase::AfterUpdate), polling - 1);
  // A poll left behind would now report to a destroyed viewer.
  money->CountMoney.SetValue(500);
  Step(40);  // nothing left to report to
}

// Tests the calculation alone, without frames. A hair above 3/60 s still gives 1, and falling
// values round up too: 100 to 40 at 0.26 s is 68.8, shown as 69. A time past the end gives the
// finish, and so does a duration of 0, which must not be divided by.
TEST_F(ResCountViewerTest, TheCountMathRoundsUpWithoutAFloatHairAndHoldsAtTheEnds) {
  struct Case {
    int start, finish;
    float t, duration;
    int expected;
  };
  for (const Case& k : {Case{0, 10, 3.f / 60.f * 1.0000001f, 0.5f, 1}, Case{0, 10, 1.f / 60.f, 0.5f, 1},
                        Case{100, 40, 0.25f, 0.5f, 70}, Case{100, 40, 0.26f, 0.5f, 69}, Case{0, 10, 2.f, 0.5f, 10},
                        Case{5, 5, 0.1f, 0.5f, 5}, Case{0, 7, 0.1f, 0.f, 7}}) {
    EXPECT_EQ(ResCountViewer::CountAt(k.start, k.finish, k.t, k.duration), k.expected)
        << k.start << " -> " << k.finish << " at " << k.t << " of " << k.duration;
  }
}

}  // namespace
