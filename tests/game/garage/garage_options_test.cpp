/*
 * Runs the spoiler, wheel disk and glass stages through the same scenarios to pin down where they
 * agree and where they differ. Make builds a stage with its own row of two option cards over one
 * shared car; Tap then raises a card's click, and Carried reads back what the car holds. Stock
 * counters decide whether a stage is skipped on Enter and are charged on Exit, while money or a
 * video unlocks the second option. There is no stage machine here, so each test calls Enter and
 * Exit itself and a skip is only counted as a message.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/platform/haptics.h"
#include "engine/reactive/message_broker.h"
#include "game/garage/stages/option_tuning_states.h"
#include "game/ui/counters/car_cost_viewer.h"
#include "garage_cards_fixture.h"

namespace garage_testing {
namespace {

using Assets::Core::Cars::GlassColorProperty;
using Assets::Core::Cars::WheelSlot;
using Assets::Core::Cars::WheelsProperty;
using Assets::Core::TuningState::GlassTuningState;
using Assets::Core::TuningState::SpoilerTuningState;
using Assets::Core::TuningState::WheelDiskTuningState;
using Core::CollectableItems::Items::Factorys::GlassColorData;
using Core::CollectableItems::Items::Factorys::WheelData;
using engine::Haptics;
using engine::HapticPulse;

// The switches and conditionals below branch on this, so a new kind has to be added to Name, Make,
// Carried and Option alike.
enum class Kind { Spoiler, Disk, Glass };
const char* Name(Kind k) { return k == Kind::Spoiler ? "spoiler" : k == Kind::Disk ? "disk" : "glass"; }

// Two options of a kind: 0 open, 1 locked for 100 money (or a video).
template <class Data>
std::vector<std::shared_ptr<Data>> TwoOptions(int firstId) {
  std::vector<std::shared_ptr<Data>> out;
  for (int i = 0; i < 2; ++i) {
    auto d = std::make_shared<Data>();
    d->_id = firstId + i;
    // The first option costs 0 and the second 100, which is the price the payment test works with.
    d->_cost = 100 * i;
    d->_addedCost = 30 + i;
    d->SetAuthoredOpened(i == 0);
    out.push_back(d);
  }
  return out;
}

class OptionStages : public CardsWorld {
 protected:
  void SetUp() override {
    CardsWorld::SetUp();
    Haptics::SetEnabled(true);
    // The recorder is reached through a static call and is not part of the fixture, so pulses from
    // earlier tests are cleared here and again in TearDown.
    Haptics::Recorder().Reset();
    engine::IPublisherSdk::SetInstance(&sdk);
    // The prefab carries each property the three stages write to, and it must be registered before
    // Make parks a car from it.
    world->RegisterPrefab(Path(0), [](engine::Engine& e) {
      engine::GameObject* go = e.CreateGameObject("OptionModel");
      go->AddComponent<RarityProperty>();
      go->AddComponent<CarProperty>();
      auto* spoiler = go->AddComponent<SpoilerProperty>();
      spoiler->_spoilerSlot = &e.CreateGameObject("SpoilerSlot", &go->transform())->transform();
      auto* wheels = go->AddComponent<WheelsProperty>();
      for (int i = 0; i < 4; ++i)
        wheels->_wheelSlots.emplace_back(e.CreateGameObject("Wheel" + std::to_string(i), &go->transform())->AddComponent<WheelSlot>());
      go->AddComponent<GlassColorProperty>();
      go->AddComponent<CarCostProperty>();
      go->AddComponent<Item>();
      return go;
    });
    // A stage with too little stock asks to be passed over by sending NEXT_STATE. Nothing here
    // acts on the message, so the stage stays entered until the test exits it.
    messages = engine::MessageBroker::Default().Receive<Message>().Subscribe([this](const Message& m) {
      if (m.Type() == MessageType::NEXT_STATE) ++skips;
    });
  }
  // The subscription captures this and the SDK pointer refers to a member, so both are released
  // here, before the fixture is destroyed.
  void TearDown() override {
    messages.Dispose();
    engine::IPublisherSdk::SetInstance(nullptr);
    CardsWorld::TearDown();
    Haptics::Recorder().Reset();
  }

  // The stage of this kind over the first parked car, started; its row of two cards.
  TuningStateBase* Make(Kind kind) {
    // The car is parked once and kept, so what one stage put on it is still there when the next
    // stage is made.
    if (!car) car = Park({0})[0];
    engine::GameObject* go = world->CreateGameObject(Name(kind));
    engine::GameObject* ui = engine::CreateUIObject(*world, "Panel", &rowCanvas->transform());
    ui->SetActive(false);
    // Each stage gets a new row, and Card and Tap refer to the latest one. Make must not be called
    // for another stage while a test still needs the earlier cards.
    row = NewRow();
    TuningStateBase* stage = nullptr;
    if (kind == Kind::Spoiler) {
      auto* s = go->AddComponent<SpoilerTuningState>();
      s->_spoilerDatas = spoilerOptions;
      s->detailItemUiControlTemplate = kCardPrefab;
      s->_groupViewer = row;
      stage = s;
    } else if (kind == Kind::Disk) {
      auto* s = go->AddComponent<WheelDiskTuningState>();
      s->_wheelDatas = wheelOptions;
      s->detailItemUiControl = kCardPrefab;
      s->_groupViewer = row;
      stage = s;
    } else {
      auto* s = go->AddComponent<GlassTuningState>();
      s->_glassColorDatas = glassOptions;
      s->detailItemUiControlTemplate = kCardPrefab;
      s->_groupViewer = row;
      stage = s;
    }
    stage->canvas = ui;
    Step();
    return stage;
  }
  DetailItemUiControl* Card(size_t i) const { return row->Items()[i].get(); }
  // Raises the click event itself, with no pointer input involved.
  void Tap(size_t i) { Card(i)->Button()->onClick.Raise(); }
  // What the car carries of the kind (null: nothing chosen).
  const void* Carried(Kind kind) const {
    switch (kind) {
      case Kind::Spoiler: return car->GetProperty<SpoilerProperty>()->GetSpoilerData();
      case Kind::Disk: {
        // A disk choice must reach all four wheels. If any slot differs from the first, the
        // address of a text literal is returned, which matches neither an option nor null and so
        // fails the caller's comparison.
        const auto& slots = car->GetProperty<WheelsProperty>()->WheelSlots();
        for (const auto& s : slots)
          if (s->GetWheelData() != slots.front()->GetWheelData()) return "wheels differ";
        return slots.front()->GetWheelData();
      }
      case Kind::Glass: return car->GetProperty<GlassColorProperty>()->GetGlassColorData();
    }
    return nullptr;
  }
  const void* Option(Kind kind, size_t i) const {
    // The casts give the three branches one common type, which the conditional operator needs
    // because the option types differ.
    return kind == Kind::Spoiler ? static_cast<const void*>(spoilerOptions[i].get())
           : kind == Kind::Disk  ? static_cast<const void*>(wheelOptions[i].get())
                                 : static_cast<const void*>(glassOptions[i].get());
  }
  void Stock(int spoilers, int wheels) {
    money->CountSpoilers.SetValue(spoilers);
    money->CountWheels.SetValue(wheels);
  }

  // Stages reach this through the static instance set in SetUp. It holds back each video's result
  // until a test calls pending.
  HeldVideoSdk sdk;
  std::vector<std::shared_ptr<SpoilerData>> spoilerOptions = TwoOptions<SpoilerData>(700);
  std::vector<std::shared_ptr<WheelData>> wheelOptions = TwoOptions<WheelData>(710);
  std::vector<std::shared_ptr<GlassColorData>> glassOptions = TwoOptions<GlassColorData>(720);
  engine::Disposable messages;
  int skips = 0;
  Item* car = nullptr;
  GroupViewer* row = nullptr;
};

TEST_F(OptionStages, SkipRulesAndTheStockTakenWhenLeft) {
  struct Case {
    Kind kind;
    int spoilers, wheels;
    bool skipped;
    int spoilersAfter, wheelsAfter;
  };
  // Spoilers need one in stock and disks need four, while glass needs nothing. Leaving takes the
  // same amounts, so 9 wheels become 5 and 4 become 0. Leaving a skipped disk stage with 3 wheels
  // also ends at 0 rather than below it.
  const Case cases[] = {
      {Kind::Spoiler, 0, 9, true, 0, 9},  {Kind::Spoiler, 2, 9, false, 1, 9}, {Kind::Disk, 0, 3, true, 0, 0},
      {Kind::Disk, 0, 4, false, 0, 0},    {Kind::Disk, 0, 9, false, 0, 5},    {Kind::Glass, 0, 0, false, 0, 0},
      {Kind::Glass, 5, 5, false, 5, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << Name(c.kind) << " with " << c.spoilers << " spoilers, " << c.wheels << " wheels");
    Stock(c.spoilers, c.wheels);
    TuningStateBase* stage = Make(c.kind);
    // The count runs on over the whole fixture, so it is cleared before each Enter to cover that
    // call alone.
    skips = 0;
    stage->Enter();
    EXPECT_EQ(skips, c.skipped ? 1 : 0);
    EXPECT_EQ(stage->canvas->activeSelf(), !c.skipped);
    stage->Exit();  // the machine exits a skipped stage too
    EXPECT_EQ(money->CountSpoilers.Value(), c.spoilersAfter);
    EXPECT_EQ(money->CountWheels.Value(), c.wheelsAfter);
    EXPECT_FALSE(stage->canvas->activeSelf());
  }
}

TEST_F(OptionStages, ChoosingPutsTheOptionOnTheCarAndItStaysWhenTheStageIsLeft) {
  for (Kind kind : {Kind::Spoiler, Kind::Disk, Kind::Glass}) {
    SCOPED_TRACE(Name(kind));
    // Nine of each is more than any stage needs, so no stage is skipped here.
    Stock(9, 9);
    TuningStateBase* stage = Make(kind);
    stage->Enter();
    Tap(0);
    EXPECT_EQ(Carried(kind), Option(kind, 0));
    EXPECT_EQ(Card(0)->_bgImage->sprite, "selected");
    stage->Exit();
    EXPECT_EQ(Carried(kind), Option(kind, 0));
    EXPECT_EQ(Card(0)->_bgImage->sprite, "plain") << "the highlight does not outlive the visit";
  }
}

TEST_F(OptionStages, TappingTheSelectedCardAgainGivesATickOnlyOnTheSpoilers) {
  struct Case {
    Kind kind;
    size_t ticks;
  };
  for (const Case c : {Case{Kind::Spoiler, 1}, Case{Kind::Disk, 0}, Case{Kind::Glass, 0}}) {
    SCOPED_TRACE(Name(c.kind));
    Stock(9, 9);
    TuningStateBase* stage = Make(c.kind);
    stage->Enter();
    Tap(0);
    // Clearing the recorder after the first tap leaves only the pulses of the repeated tap to be
    // counted.
    Haptics::Recorder().Reset();
    Tap(0);
    // The total is checked along with the selection count, so a pulse of another sort would fail
    // the test too.
    EXPECT_EQ(Haptics::Recorder().total(), c.ticks);
    EXPECT_EQ(Haptics::Recorder().Count(HapticPulse::Selection), c.ticks);
    stage->Exit();
  }
}

TEST_F(OptionStages, ALockedOptionIsPaidOnceAndRefusedWhenTheMoneyIsShort) {
  for (Kind kind : {Kind::Spoiler, Kind::Disk, Kind::Glass}) {
    SCOPED_TRACE(Name(kind));
    Stock(9, 9);
    TuningStateBase* stage = Make(kind);
    stage->Enter();
    // One short of the price of 100, the closest amount that must still be refused.
    money->CountMoney.SetValue(99);
    Haptics::Recorder().Reset();
    Tap(1);
    EXPECT_EQ(Haptics::Recorder().Count(HapticPulse::Warning), 1u);
    EXPECT_EQ(Carried(kind), nullptr);
    EXPECT_TRUE(Card(1)->_lockForm->activeSelf());
    money->CountMoney.SetValue(250);
    Tap(1);
    // 250 less the price of 100. The refused tap took nothing, and the later taps must leave this
    // sum alone.
    EXPECT_EQ(Money(), 150);
    EXPECT_EQ(Carried(kind), Option(kind, 1));
    EXPECT_FALSE(Card(1)->_lockForm->activeSelf());
    // Choosing the open option in between makes the next tap a real new choice instead of a repeat
    // on the selected card.
    Tap(0);
    Tap(1);
    EXPECT_EQ(Money(), 150) << "an unlocked option is free however often it is picked";
    stage->Exit();
  }
}

TEST_F(OptionStages, AVideoSpoilerNeedsAReadyVideoWhileTheOtherKindsAskStraightAway) {
  // The stages share these option objects with the fixture, so the flag is set before Make builds
  // the cards from them.
  spoilerOptions[1]->_canAdsOpen = true;
  glassOptions[1]->_canAdsOpen = true;
  Stock(9, 9);
  sdk.ready = false;
  TuningStateBase* spoilers = Make(Kind::Spoiler);
  spoilers->Enter();
  Tap(1);
  EXPECT_EQ(sdk.shown, 0);
  EXPECT_EQ(Haptics::Recorder().Count(HapticPulse::Warning), 1u);
  EXPECT_EQ(Carried(Kind::Spoiler), nullptr);
  sdk.ready = true;
  Tap(1);
  ASSERT_EQ(sdk.shown, 1);
  // The result is still held back at this point, so the option reached the car before the video
  // ended.
  EXPECT_EQ(Carried(Kind::Spoiler), Option(Kind::Spoiler, 1)) << "applied without waiting";
  // Passing false reports a video that was not finished. Only the unlock depends on the result;
  // the option already on the car is not taken off.
  sdk.pending(false);
  EXPECT_FALSE(spoilerOptions[1]->IsOpened()) << "an unfinished video leaves it locked, the choice stays";
  EXPECT_EQ(Carried(Kind::Spoiler), Option(Kind::Spoiler, 1));
  spoilers->Exit();

  // With no video ready the spoiler stage only gave a warning. The glass stage must show one all
  // the same, which takes the running total to 2.
  sdk.ready = false;
  TuningStateBase* glass = Make(Kind::Glass);
  glass->Enter();
  Tap(1);
  ASSERT_EQ(sdk.shown, 2);
  sdk.pending(true);
  EXPECT_TRUE(glassOptions[1]->IsOpened());
  EXPECT_FALSE(Card(1)->_lockForm->activeSelf());
  // No money was set in this test, so a balance of zero shows that the video unlock charged
  // nothing.
  EXPECT_EQ(Money(), 0);
}

}  // namespace
}  // namespace garage_testing
