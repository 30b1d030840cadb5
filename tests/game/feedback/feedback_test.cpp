// Collection feedback: one medium pulse per change of the item count, and the count/size label.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/platform/haptics.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "game/items/feedback/collection_change_vibrator.h"
#include "game/items/feedback/items_collection_monitor.h"
#include "items_fixture.h"

namespace items_testing {
namespace {

using Core::CollectableItems::Items::UI::CollectionChangeVibrator;
using Core::CollectableItems::Items::UI::ItemsCollectionMonitor;
using engine::HapticPulse;
using engine::Haptics;

// The haptics switch and recorder are static, so what one test leaves there would leak into the
// next. Set-up and tear-down therefore both bring them back to enabled and empty.
class FeedbackTest : public ItemsWorld {
 protected:
  void SetUp() override {
    ItemsWorld::SetUp();
    engine::IHaptics::SetInstance(nullptr);
    Haptics::SetEnabled(true);
    Haptics::Recorder().Reset();
  }
  void TearDown() override {
    Haptics::SetEnabled(true);
    Haptics::Recorder().Reset();
    ItemsWorld::TearDown();
  }
  // The collection is assigned between BeginBuild and EndBuild, so it is in place before the
  // component starts. The vibrator hears nothing until a Step has started it, so callers step
  // before they expect a pulse.
  CollectionChangeVibrator* MakeVibrator(ItemsCollection* c) {
    world->BeginBuild();
    auto* v = world->CreateGameObject("Vibrator")->AddComponent<CollectionChangeVibrator>();
    v->itemsCollection = c;
    world->EndBuild();
    return v;
  }
  // Also points the text field at the newest label, so after a second call the tests read the
  // second monitor's label. A preset makes it visible whether the monitor has written yet.
  ItemsCollectionMonitor* MakeMonitor(ItemsCollection* c, const std::string& preset = "") {
    world->BeginBuild();
    auto* label = engine::CreateUIObject(*world, "Label")->AddComponent<engine::Text>();
    label->text = preset;
    auto* m = world->CreateGameObject("Monitor")->AddComponent<ItemsCollectionMonitor>();
    m->itemsCollection = c;
    m->_monitorTextField = label;
    world->EndBuild();
    text = label;
    return m;
  }
  // Counts pulses of every kind. Compared with the medium count, an equal number proves that no
  // other kind was played.
  static size_t Pulses() { return Haptics::Recorder().pulses().size(); }

  engine::Text* text = nullptr;
};

// One row: act receives a new collection of size 5 and an item that is not in it yet, and pulses
// is the total expected afterwards.
struct PulseCase {
  const char* name;
  std::function<void(ItemsCollection*, Item*)> act;
  size_t pulses;
};

TEST_F(FeedbackTest, EveryChangeOfTheItemCountIsOneMediumPulse) {
  const PulseCase cases[] = {
      {"registered (picked, still in flight)", [](ItemsCollection* c, Item* i) { c->TryRegisterItem(i, true); }, 1},
      {"registered and arrived",
       [](ItemsCollection* c, Item* i) {
         c->TryRegisterItem(i, true);
         // Arrival raises a second count change although the item was already counted at
         // registration, hence two pulses for one item.
         c->TryAddItem(i);
       },
       2},
      {"registered, arrived, removed",
       [](ItemsCollection* c, Item* i) {
         c->TryRegisterItem(i, true);
         c->TryAddItem(i);
         c->RemoveItem(i);
       },
       3},
      {"removed in flight",
       [](ItemsCollection* c, Item* i) {
         c->TryRegisterItem(i, true);
         c->RemoveItem(i);
       },
       2},
      {"a refused registration",
       [](ItemsCollection* c, Item* i) {
         // With size 0 there is no room, so the registration is refused. The size change itself
         // must not pulse either, or the total would not be 0.
         c->SetSize(0);
         c->TryRegisterItem(i, true);
       },
       0},
      {"a refused arrival", [](ItemsCollection* c, Item* i) { c->TryAddItem(i); }, 0},
      {"a size change", [](ItemsCollection* c, Item*) { c->SetSize(12); }, 0},
      {"removing what is not there", [](ItemsCollection* c, Item* i) { c->RemoveItem(i); }, 0},
  };
  for (const PulseCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto* col = MakeCollection("Stack", 5);
    auto* vibrator = MakeVibrator(col);
    Item* item = MakeMoney("A", 1);
    // The step starts the vibrator, and the reset after it makes the count cover the action alone.
    Step();
    Haptics::Recorder().Reset();
    c.act(col, item);
    EXPECT_EQ(Pulses(), c.pulses);
    EXPECT_EQ(Haptics::Recorder().Count(HapticPulse::Medium), c.pulses) << "medium, nothing else";
    // Each row tears down its own objects, so a vibrator from an earlier row cannot add pulses to
    // a later one.
    world->Destroy(vibrator->gameObject());
    world->Destroy(col->gameObject());
    item->Dispose();
    Step();
  }
}

// The tally runs through the whole test: 0 before the start, 1 for the arrival of a, still 1 while
// switched off, 2 once a is destroyed, and 2 for good after the vibrator is gone.
TEST_F(FeedbackTest, TheVibratorListensFromStartUntilItIsDestroyed) {
  auto* col = MakeCollection("Stack", 5);
  auto* vibrator = MakeVibrator(col);
  Item* a = MakeMoney("A", 1);
  Item* b = MakeMoney("B", 1);
  col->TryRegisterItem(a, true);
  EXPECT_EQ(Pulses(), 0u) << "not started yet";
  Step();
  col->TryAddItem(a);
  EXPECT_EQ(Pulses(), 1u);
  Haptics::SetEnabled(false);
  col->TryRegisterItem(b, true);
  EXPECT_EQ(Pulses(), 1u) << "vibration switched off";
  // A pulse missed while switched off is dropped, not saved up: the next check finds 2, which is
  // the loss of a alone.
  Haptics::SetEnabled(true);
  a->Dispose();
  Step();
  EXPECT_EQ(Pulses(), 2u) << "an item destroyed leaves the collection: one more change";
  world->Destroy(vibrator);
  Step();
  EXPECT_EQ(col->ChangeItemsCountEvent.SubscriberCount(), 0u);
  // b is still registered here, so its removal does change the count. The unchanged tally shows
  // that nobody is listening any more.
  col->RemoveItem(b);
  EXPECT_EQ(Pulses(), 2u);
}

TEST_F(FeedbackTest, AVibratorOutlivingItsCollectionIsHarmless) {
  auto* col = MakeCollection("Stack", 5);
  // The Ref turns false once its component is destroyed, so the test can ask whether the vibrator
  // still exists, which a raw pointer could not tell.
  engine::Ref<CollectionChangeVibrator> vibrator = MakeVibrator(col);
  Step();
  world->Destroy(col->gameObject());
  Step(2);
  ASSERT_TRUE(vibrator);
  world->Destroy(vibrator.get());
  Step();
  EXPECT_FALSE(vibrator);
  EXPECT_EQ(Pulses(), 0u);
}

TEST_F(FeedbackTest, TheLabelShowsCountSlashSizeFromTheFirstFrame) {
  struct LabelCase {
    int size;
    int items;
    const char* text;
  };
  // The 0/0 row would keep its placeholder if the monitor took zeros as already shown. Large sizes
  // are shortened to one decimal: 1500 / 1000 gives 1.5k and 2000000 / 1000000 gives 2.0m.
  const LabelCase cases[] = {{5, 0, "0/5"}, {10, 3, "3/10"}, {0, 0, "0/0"}, {1500, 2, "2/1.5k"}, {2000000, 1, "1/2.0m"}};
  for (const LabelCase& c : cases) {
    SCOPED_TRACE(c.text);
    auto* col = MakeCollection("Stack", c.size);
    std::vector<Item*> items;
    for (int i = 0; i < c.items; ++i) {
      items.push_back(MakeMoney("I" + std::to_string(i), 1));
      // The items go in before the monitor exists, so it can only learn their number by reading
      // the collection at its start, not from events.
      ASSERT_TRUE(col->TryRegisterItem(items.back(), true));
    }
    auto* monitor = MakeMonitor(col, "placeholder");
    EXPECT_EQ(text->text, "placeholder") << "nothing before Start";
    Step();
    EXPECT_EQ(text->text, c.text) << "the first refresh always writes";
    EXPECT_EQ(monitor->ShownCount(), c.items);
    EXPECT_EQ(monitor->ShownSize(), c.size);
    world->Destroy(monitor->gameObject());
    world->Destroy(text->gameObject());
    world->Destroy(col->gameObject());
    for (Item* i : items) i->Dispose();
    Step();
  }
}

TEST_F(FeedbackTest, TheLabelFollowsPicksArrivalsRemovalsAndUpgrades) {
  auto* col = MakeCollection("Stack", 10);
  MakeMonitor(col);
  Item* a = MakeMoney("A", 1);
  Item* b = MakeMoney("B", 1);
  Item* c = MakeMoney("C", 1);
  Step();
  std::vector<std::string> shown;
  // No Step lies between a change and its note, so the label has to be updated within the call
  // that changes the collection.
  auto note = [&] { shown.push_back(text->text); };
  col->TryRegisterItem(a, true);  // picked: it counts before it lands
  note();
  col->TryRegisterItem(b, true);
  note();
  col->TryRegisterItem(c, true);
  note();
  col->TryAddItem(a);
  note();
  col->SetSize(12);
  note();
  col->RemoveItem(b);
  note();
  // The fourth entry repeats 3/10 because the arriving item was counted when it was picked.
  // SetSize moves only the right-hand number, and removing b, still in flight, lowers the left
  // one.
  EXPECT_EQ(shown, (std::vector<std::string>{"1/10", "2/10", "3/10", "3/10", "3/12", "2/12"}));
}

TEST_F(FeedbackTest, TheLabelIsOnlyRewrittenWhenCountOrSizeDiffer) {
  auto* col = MakeCollection("Stack", 10);
  auto* monitor = MakeMonitor(col);
  Item* a = MakeMoney("A", 1);
  Step();
  ASSERT_EQ(text->text, "0/10");
  // A marker the monitor would never write: it survives only as long as the label is left alone.
  text->text = "touched";
  col->SetSize(10);  // raised even though the size stays
  EXPECT_EQ(text->text, "touched");
  col->TryRegisterItem(a, true);
  col->TryAddItem(a);  // raises a count change, but the count stays 1
  EXPECT_EQ(text->text, "1/10");
  text->text = "touched";
  // A direct call with 1 and 10 already shown must not write either, so the check lies in Refresh
  // and not only in the event handlers.
  monitor->Refresh();
  EXPECT_EQ(text->text, "touched");
}

TEST_F(FeedbackTest, AMonitorStopsListeningWhenDestroyedAndOutlivesItsCollection) {
  auto* col = MakeCollection("Stack", 10);
  auto* monitor = MakeMonitor(col);
  Step();
  // Only the component goes. Its label stays, so the test can see that the later change to size 4
  // no longer reaches it.
  world->Destroy(monitor);
  Step();
  EXPECT_EQ(col->ChangeSizeEvent.SubscriberCount(), 0u);
  EXPECT_EQ(col->ChangeItemsCountEvent.SubscriberCount(), 0u);
  col->SetSize(4);
  EXPECT_EQ(text->text, "0/10");

  auto* other = MakeMonitor(col);
  Step();
  ASSERT_EQ(text->text, "0/4");
  world->Destroy(col->gameObject());
  Step();
  other->Refresh();
  EXPECT_EQ(text->text, "0/4") << "no collection, nothing to show anew";
  // A label that went first is simply not written.
  auto* store = MakeCollection("Store", 3);
  auto* third = MakeMonitor(store);
  // text now means the third monitor's label. It is destroyed before the step that starts the
  // monitor, so even the first refresh has no label to write to, yet the shown size still follows
  // to 5.
  world->Destroy(text->gameObject());
  Step();
  store->SetSize(5);
  EXPECT_EQ(third->ShownSize(), 5);
}

}  // namespace
}  // namespace items_testing
