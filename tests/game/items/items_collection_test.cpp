/*
 * Tests ItemsCollection, an ordered pile of limited size that an item enters in two stages.
 * TryRegisterItem reserves a place at the head or the tail, and TryAddItem then marks the item as
 * arrived, after which GetItem may return it. GetItem only looks; RemoveItem takes an item out at
 * either stage. Record writes the events of one or more collections into a shared list of strings,
 * so that a test can compare their exact order. The later tests destroy items, collections or the
 * whole world, and check that neither side keeps a link to something that is gone.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "items_fixture.h"

namespace items_testing {
namespace {

class ItemsCollectionTest : public ItemsWorld {
 protected:
  void SetUp() override {
    ItemsWorld::SetUp();
    // The costs differ and follow the names, so a handler that reads both from a leaving item can
    // be checked against a text such as "A:1".
    a = MakeMoney("A", 1);
    b = MakeMoney("B", 2);
    c = MakeMoney("C", 3);
    d = MakeMoney("D", 4);
  }

  // Writes every event of a collection as one line, in the order raised.
  void Record(ItemsCollection* col, const std::string& tag = "") {
    // All handlers append to the one events list. Recording two collections under different tags
    // therefore shows how their events interleave, as in the hand-over test.
    col->ChangeSizeEvent.Subscribe([this, tag](int s) { events.push_back(tag + "size:" + std::to_string(s)); });
    // This event carries no number, so the handler asks the collection while the event is being
    // raised. The text shows the count that was already stored at that moment.
    col->ChangeItemsCountEvent.Subscribe([this, tag, col] {
      events.push_back(tag + "count:" + std::to_string(col->Count()));
    });
    col->ItemRegisteredEvent.Subscribe([this, tag](Item* i) { events.push_back(tag + "reg:" + i->name()); });
    col->ItemAddedEvent.Subscribe([this, tag](Item* i) { events.push_back(tag + "add:" + i->name()); });
    col->ItemRemoveEvent.Subscribe([this, tag](Item* i) { events.push_back(tag + "rem:" + i->name()); });
  }
  // Lists items in flight as well as arrived ones, from the head, or from the tail when back is
  // true.
  static std::vector<std::string> Order(ItemsCollection* col, bool back = false) {
    std::vector<std::string> out;
    for (Item* i : col->GetEnumerator(back)) out.push_back(i->name());
    return out;
  }
  // Looks through the four fixture items alone and gives null for any other name.
  Item* ByName(const std::string& n) const {
    for (Item* i : {a, b, c, d})
      if (i->name() == n) return i;
    return nullptr;
  }
  static std::string NameOf(const Item* i) { return i ? i->name() : "none"; }
  // Each item is registered and added before the next one starts. With toTail false the list ends
  // up reversed: a, b, c gives C, B, A from the head. A failed ASSERT here returns from this
  // helper, not from the test that called it.
  void Arrive(ItemsCollection* col, std::initializer_list<Item*> list, bool toTail = true) {
    for (Item* i : list) {
      ASSERT_TRUE(col->TryRegisterItem(i, toTail));
      ASSERT_TRUE(col->TryAddItem(i));
    }
  }

  // Made anew for each test. The objects live in the world, so once a Step has destroyed one, its
  // pointer here must not be followed.
  Item *a = nullptr, *b = nullptr, *c = nullptr, *d = nullptr;
  std::vector<std::string> events;
};

using Strings = std::vector<std::string>;

TEST_F(ItemsCollectionTest, RegistrationCountsAtOnceAndOnlyArrivedItemsAreHandedOut) {
  auto* col = MakeCollection("Stack", 3);
  EXPECT_TRUE(col->IsEmpty());
  for (Item* i : {a, b, c}) {
    EXPECT_TRUE(col->CanRegister(i));
    EXPECT_TRUE(col->TryRegisterItem(i, true));
  }
  EXPECT_EQ(col->Count(), 3);
  EXPECT_TRUE(col->IsFool());
  EXPECT_FALSE(col->IsEmpty());
  EXPECT_EQ(col->ContainedCount(), 0);
  EXPECT_EQ(col->RegisteredCount(), 3);
  // Connected after the three registrations, so the list is still empty when the refused fourth
  // one is tried.
  Record(col);
  EXPECT_FALSE(col->CanRegister(d));
  EXPECT_FALSE(col->TryRegisterItem(d, true));
  EXPECT_FALSE(col->Contains(d));
  EXPECT_TRUE(events.empty()) << "a refused registration raises nothing";
  EXPECT_EQ(col->GetItem(false), nullptr);
  EXPECT_EQ(col->GetItem(true), nullptr);

  // B sits between A and C and is the first to arrive. Both ends must then give B, because the
  // walk from either side passes over the items still in flight.
  ASSERT_TRUE(col->TryAddItem(b));
  EXPECT_EQ(col->GetItem(false), b);
  EXPECT_EQ(col->GetItem(true), b);
  EXPECT_EQ(col->ContainedCount(), 1);
  EXPECT_EQ(col->RegisteredCount(), 2);
  // The ones still in flight, in pile order, without B.
  EXPECT_EQ(col->RegisteredItems(), (std::vector<Item*>{a, c}));
  EXPECT_EQ(col->Count(), 3) << "arrival does not change the count";
}

TEST_F(ItemsCollectionTest, OrderOfRegistrationDecidesHeadAndTail) {
  // This local type hides the Step() that advances the world, so a plain Step() call will not work
  // inside this test.
  struct Step {
    Item* Item_;
    bool toTail;
  };
  struct Case {
    const char* what;
    std::vector<Step> steps;
    Strings order;
    std::string front, back;
  };
  const std::vector<Case> cases = {
      {"A at the tail, then B at the head", {{a, true}, {b, false}}, {"B", "A"}, "B", "A"},
      {"all at the tail", {{a, true}, {b, true}, {c, true}}, {"A", "B", "C"}, "A", "C"},
      {"all at the head", {{a, false}, {b, false}, {c, false}}, {"C", "B", "A"}, "C", "A"},
      {"mixed", {{a, true}, {b, false}, {c, true}, {d, false}}, {"D", "B", "A", "C"}, "D", "C"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    auto* col = MakeCollection("Col", 10);
    // Traced for the mixed case: A at the tail gives A, B at the head gives B A, C at the tail
    // gives B A C, and D at the head gives D B A C.
    for (const Step& s : k.steps) ASSERT_TRUE(col->TryRegisterItem(s.Item_, s.toTail));
    EXPECT_EQ(Order(col), k.order);
    Strings reversed(k.order.rbegin(), k.order.rend());
    EXPECT_EQ(Order(col, true), reversed);
    // The order is settled by now, but nothing has arrived, so there is nothing to hand out.
    EXPECT_EQ(col->GetItem(false), nullptr);
    for (const Step& s : k.steps) ASSERT_TRUE(col->TryAddItem(s.Item_));
    EXPECT_EQ(Order(col), k.order) << "arrival keeps the place";
    EXPECT_EQ(NameOf(col->GetItem(false)), k.front);
    EXPECT_EQ(NameOf(col->GetItem(true)), k.back);
    for (const Step& s : k.steps) col->RemoveItem(s.Item_);
    EXPECT_TRUE(col->IsEmpty());
  }
}

TEST_F(ItemsCollectionTest, TakerAndGiverEndsGiveLastInFirstOutOrFirstInFirstOut) {
  struct Case {
    const char* what;
    bool toTail, back;
    Strings handedOut;
  };
  const Case cases[] = {
      {"tail in, back out: LIFO", true, true, {"C", "B", "A"}},
      {"tail in, front out: FIFO", true, false, {"A", "B", "C"}},
      {"head in, front out: LIFO", false, false, {"C", "B", "A"}},
      {"head in, back out: FIFO", false, true, {"A", "B", "C"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    auto* col = MakeCollection("Col", 3);
    // The end an item enters by and the end it leaves by together decide the order. Head in builds
    // C, B, A, so taking from the front gives C first and taking from the back gives A first.
    Arrive(col, {a, b, c}, k.toTail);
    Strings out;
    // RemoveItem is what moves this loop on: GetItem leaves the item in place, so without the
    // removal it would return the same one forever. It gives null once the pile is empty, which
    // ends the loop.
    while (Item* i = col->GetItem(k.back)) {
      out.push_back(i->name());
      col->RemoveItem(i);
    }
    EXPECT_EQ(out, k.handedOut);
    EXPECT_TRUE(col->IsEmpty());
  }
}

TEST_F(ItemsCollectionTest, EachOperationRaisesItsOwnEventThenTheCountChange) {
  struct Case {
    const char* what;
    std::function<void(ItemsCollection*)> prepare, act;
    Strings expected;
  };
  // Expected lists cover the act step alone. Adding raises the count event although the count
  // stays at 1, and removing A from A and B also ends at 1. A refused or repeated call leaves no
  // line, while SetSize raises its event even for an unchanged value, so two calls give two lines.
  const std::vector<Case> cases = {
      {"register", {}, [&](ItemsCollection* k) { k->TryRegisterItem(a, true); }, {"reg:A", "count:1"}},
      {"add", [&](ItemsCollection* k) { k->TryRegisterItem(a, true); }, [&](ItemsCollection* k) { k->TryAddItem(a); },
       {"add:A", "count:1"}},
      {"remove an arrived item", [&](ItemsCollection* k) { Arrive(k, {a, b}); },
       [&](ItemsCollection* k) { k->RemoveItem(a); }, {"rem:A", "count:1"}},
      {"remove an item still in flight", [&](ItemsCollection* k) { k->TryRegisterItem(a, true); },
       [&](ItemsCollection* k) { k->RemoveItem(a); }, {"rem:A", "count:0"}},
      {"add of an item never registered", {}, [&](ItemsCollection* k) { EXPECT_FALSE(k->TryAddItem(a)); }, {}},
      {"add twice", [&](ItemsCollection* k) { Arrive(k, {a}); }, [&](ItemsCollection* k) { EXPECT_FALSE(k->TryAddItem(a)); },
       {}},
      {"remove of an item not in it", [&](ItemsCollection* k) { Arrive(k, {b}); },
       [&](ItemsCollection* k) { k->RemoveItem(a); }, {}},
      {"remove twice", [&](ItemsCollection* k) { Arrive(k, {a}); },
       [&](ItemsCollection* k) {
         k->RemoveItem(a);
         k->RemoveItem(a);
       },
       {"rem:A", "count:0"}},
      {"size written with the value it has", {}, [&](ItemsCollection* k) {
         k->SetSize(k->Size());
         k->SetSize(k->Size());
       },
       {"size:3", "size:3"}},
      {"register the same item twice", [&](ItemsCollection* k) { k->TryRegisterItem(a, true); },
       [&](ItemsCollection* k) { EXPECT_FALSE(k->TryRegisterItem(a, false)); }, {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    auto* col = MakeCollection("Col", 3);
    // Cases that need no preparation leave this function empty, and calling an empty std::function
    // throws.
    if (k.prepare) k.prepare(col);
    events.clear();
    // Recording starts after the preparation, which keeps its events out of the comparison.
    Record(col);
    k.act(col);
    EXPECT_EQ(events, k.expected);
    // Destroy takes effect in the Step that follows. The same items are used by the next case, so
    // they must have left this collection by then.
    world->Destroy(col->gameObject());
    Step();
  }
}

TEST_F(ItemsCollectionTest, SubscribersRunInSubscriptionOrderWithTheNewStateStored) {
  auto* col = MakeCollection("Col", 3);
  Strings seen;
  // Queries the collection from inside the event. The answer "in" with a registered count of 1
  // shows that the item was stored before anyone was told.
  col->ItemRegisteredEvent.Subscribe([&](Item* i) {
    seen.push_back("first:" + i->name() + (col->Contains(i) ? ":in" : ":out") + ":" + std::to_string(col->RegisteredCount()));
  });
  col->ItemRegisteredEvent.Subscribe([&](Item* i) { seen.push_back("second:" + i->name()); });
  // The mirror case: by the time subscribers hear of a removal, the item is no longer in the
  // collection.
  col->ItemRemoveEvent.Subscribe([&](Item* i) { seen.push_back(std::string("removed:") + (col->Contains(i) ? "in" : "out")); });
  col->TryRegisterItem(a, true);
  col->RemoveItem(a);
  EXPECT_EQ(seen, (Strings{"first:A:in:1", "second:A", "removed:out"}));
}

TEST_F(ItemsCollectionTest, RemovingAnItemInFlightFreesItsPlace) {
  auto* col = MakeCollection("Col", 2);
  ASSERT_TRUE(col->TryRegisterItem(a, true));
  ASSERT_TRUE(col->TryRegisterItem(b, true));
  ASSERT_FALSE(col->TryRegisterItem(c, true));
  // A never arrived, yet it held one of the two places. Its removal also cancels the pending
  // arrival, so CanAdd turns false and C can take the free place.
  col->RemoveItem(a);
  EXPECT_EQ(col->RegisteredCount(), 1);
  EXPECT_FALSE(col->CanAdd(a));
  EXPECT_TRUE(col->TryRegisterItem(c, true));
  EXPECT_EQ(Order(col), (Strings{"B", "C"}));
}

TEST_F(ItemsCollectionTest, LoweringTheSizeBelowTheCountKeepsEveryItem) {
  auto* col = MakeCollection("Col", 4);
  Arrive(col, {a, b, c});
  // Now the count is 3 and the size 2. IsFool compares for equality, so it is false here even
  // though there is no room; code that asks whether an item fits must use CanRegister or
  // TryRegisterItem. Removing A makes both 2, which is full and still refuses D. Removing B leaves
  // 1, and D gets in.
  col->SetSize(2);
  EXPECT_EQ(col->Count(), 3);
  EXPECT_FALSE(col->IsFool()) << "count and size differ";
  EXPECT_FALSE(col->TryRegisterItem(d, true));
  col->RemoveItem(a);
  EXPECT_TRUE(col->IsFool());
  EXPECT_FALSE(col->TryRegisterItem(d, true));
  col->RemoveItem(b);
  EXPECT_TRUE(col->TryRegisterItem(d, true));
  EXPECT_EQ(Order(col), (Strings{"C", "D"}));
}

TEST_F(ItemsCollectionTest, FilteredGetItemSkipsItemsInFlightBeforeAskingTheFilter) {
  // A property that counts how often it is compared. The counter is mutable because Compare is
  // const, and the test reads it on the filter's template.
  struct CountingProperty : ItemProperty {
    bool Compare(const ItemProperty& p) const override {
      ++asked;
      return CompareType(p);
    }
    mutable int asked = 0;
  };
  auto* filter = world->CreateGameObject("Filter")->AddComponent<ItemFilter>();
  auto* spy = world->CreateGameObject("Template")->AddComponent<CountingProperty>();
  filter->_compareProps = {spy};
  Item* flying = MakeItem("Flying", [](engine::GameObject* go) { go->AddComponent<CountingProperty>(); });
  Item* landed = MakeItem("Landed", [](engine::GameObject* go) { go->AddComponent<CountingProperty>(); });
  auto* col = MakeCollection("Col", 5);
  Arrive(col, {a, landed});
  // The walk from the head now meets Flying, A, Landed. Flying would pass the filter, so returning
  // it or comparing it would show up as a wrong item or a count of 2.
  ASSERT_TRUE(col->TryRegisterItem(flying, false));  // head: first in the forward walk
  EXPECT_EQ(col->GetItem(*filter, false), landed);
  EXPECT_EQ(spy->asked, 1) << "the item in flight was not shown to the filter";
}

TEST_F(ItemsCollectionTest, FilteredGetItemReturnsTheFirstPassingItemInWalkOrder) {
  auto* templates = world->CreateGameObject("Templates");
  auto* tMoney = templates->AddComponent<MoneyProperty>();
  auto* tWheel = templates->AddComponent<DetailTypeProperty>();
  tWheel->_type = DetailType::WHEEL;
  auto* moneyOnly = world->CreateGameObject("MoneyFilter")->AddComponent<ItemFilter>();
  // Tests for the presence of a property, not its value: A costs 1 and B costs 2, and both pass
  // against the same template.
  moneyOnly->_containingProps = {tMoney};
  auto* wheels = world->CreateGameObject("WheelFilter")->AddComponent<ItemFilter>();
  // Here the value matters as well: S1 has a DetailTypeProperty too, but its type is SPOILER and
  // it is skipped.
  wheels->_compareProps = {tWheel};
  auto* empty = world->CreateGameObject("EmptyFilter")->AddComponent<ItemFilter>();

  Item* w1 = MakeDetail("W1", DetailType::WHEEL);
  Item* s1 = MakeDetail("S1", DetailType::SPOILER);
  Item* w2 = MakeDetail("W2", DetailType::WHEEL);
  auto* col = MakeCollection("Col", 10);
  // The pile reads S1, W1, A, W2, B from the head, which gives the expected names below. An empty
  // filter or a null one lets everything pass, so those cases simply give the item at the chosen
  // end.
  Arrive(col, {s1, w1, a, w2, b});
  struct Case {
    const char* what;
    const ItemFilter* filter;
    bool back;
    std::string expected;
  };
  const Case cases[] = {
      {"money from the head", moneyOnly, false, "A"},
      {"money from the tail", moneyOnly, true, "B"},
      {"wheel from the head", wheels, false, "W1"},
      {"wheel from the tail", wheels, true, "W2"},
      {"empty filter from the head", empty, false, "S1"},
      {"no filter from the tail", nullptr, true, "B"},
  };
  for (const Case& k : cases) EXPECT_EQ(NameOf(col->GetItem(k.filter, k.back)), k.expected) << k.what;
  col->RemoveItem(w1);
  col->RemoveItem(w2);
  // S1, A and B are left, and none of them is a wheel, so both directions run to the end and give
  // null.
  EXPECT_EQ(col->GetItem(*wheels, false), nullptr);
  EXPECT_EQ(col->GetItem(*wheels, true), nullptr);
  EXPECT_EQ(col->Count(), 3) << "GetItem takes nothing out";
}

TEST_F(ItemsCollectionTest, ContainsCoversRegisteredAndArrivedItems) {
  auto* col = MakeCollection("Col", 5);
  col->TryRegisterItem(a, true);
  Arrive(col, {b});
  EXPECT_TRUE(col->Contains(a));
  EXPECT_TRUE(col->Contains(b));
  EXPECT_FALSE(col->Contains(c));
  EXPECT_FALSE(col->Contains(nullptr));
  // CanAdd is true just for an item that is registered and has not arrived: B has arrived already
  // and C was never registered.
  EXPECT_TRUE(col->CanAdd(a));
  EXPECT_FALSE(col->CanAdd(b));
  EXPECT_FALSE(col->CanAdd(c));
  col->RemoveItem(b);
  EXPECT_FALSE(col->Contains(b));
}

TEST_F(ItemsCollectionTest, HandOverFromGiverToTaker) {
  auto* giver = MakeCollection("Pile", 5);
  auto* taker = MakeCollection("Stack", 5);
  Arrive(giver, {a, b});
  Record(giver, "g.");
  Record(taker, "t.");
  // The sequence for moving an item: look at it, remove it from the giver, register it with the
  // taker, and add it on arrival. Removing first means the item is never in both, and it ends with
  // a collection count of 1.
  Item* item = giver->GetItem(true);
  giver->RemoveItem(item);
  ASSERT_TRUE(taker->TryRegisterItem(item, true));
  ASSERT_TRUE(taker->TryAddItem(item));
  EXPECT_EQ(events, (Strings{"g.rem:B", "g.count:1", "t.reg:B", "t.count:1", "t.add:B", "t.count:1"}));
  EXPECT_EQ(Order(giver), (Strings{"A"}));
  EXPECT_EQ(Order(taker), (Strings{"B"}));
  EXPECT_EQ(item->CollectionCount(), 1u);
}

TEST_F(ItemsCollectionTest, AnItemMayBeInTwoCollectionsAndLeavesThemSeparately) {
  auto* one = MakeCollection("One", 5);
  auto* two = MakeCollection("Two", 5);
  Arrive(one, {a, b});
  // A has arrived in the first collection and is merely in flight in the second. Leaving the first
  // must change neither its membership nor its stage in the second.
  ASSERT_TRUE(two->TryRegisterItem(a, false));
  one->RemoveItem(a);
  EXPECT_FALSE(one->Contains(a));
  EXPECT_TRUE(two->Contains(a));
  EXPECT_TRUE(two->CanAdd(a)) << "registered state is per collection";
  EXPECT_EQ(Order(one), (Strings{"B"}));
}

TEST_F(ItemsCollectionTest, RemovingDuringAWalkOfTheCollection) {
  struct Case {
    const char* what;
    bool back;
    // The removal happens while the walk stands on the item named by at; remove names the item
    // taken out, which may be another one.
    std::string at;
    std::string remove;
    Strings walked, after;
  };
  // An item removed ahead of the walk is not visited: with C taken out at B, the forward walk
  // gives A, B, D. Removing the current item or one already passed must not skip or repeat a
  // neighbour, so all four names still appear.
  const Case cases[] = {
      {"forward, yielded head", false, "A", "A", {"A", "B", "C", "D"}, {"B", "C", "D"}},
      {"forward, yielded middle", false, "B", "B", {"A", "B", "C", "D"}, {"A", "C", "D"}},
      {"forward, yielded tail", false, "D", "D", {"A", "B", "C", "D"}, {"A", "B", "C"}},
      {"back, yielded tail", true, "D", "D", {"D", "C", "B", "A"}, {"A", "B", "C"}},
      {"back, yielded middle", true, "C", "C", {"D", "C", "B", "A"}, {"A", "B", "D"}},
      {"back, yielded head", true, "A", "A", {"D", "C", "B", "A"}, {"B", "C", "D"}},
      {"forward, the one ahead", false, "B", "C", {"A", "B", "D"}, {"A", "B", "D"}},
      {"back, the one ahead", true, "C", "B", {"D", "C", "A"}, {"A", "C", "D"}},
      {"forward, one passed", false, "C", "A", {"A", "B", "C", "D"}, {"B", "C", "D"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    auto* col = MakeCollection("Col", 4);
    Arrive(col, {a, b, c, d});
    Strings walked;
    for (Item* i : col->GetEnumerator(k.back)) {
      walked.push_back(i->name());
      if (i->name() == k.at) col->RemoveItem(ByName(k.remove));
    }
    EXPECT_EQ(walked, k.walked);
    EXPECT_EQ(Order(col), k.after);
    Strings reversed(k.after.rbegin(), k.after.rend());
    // Walked in both directions, since a removal that mended the links one way only would still
    // pass the forward check.
    EXPECT_EQ(Order(col, true), reversed);
    world->Destroy(col->gameObject());
    Step();
  }
}

TEST_F(ItemsCollectionTest, GivingOutEverythingDuringAWalk) {
  auto* giver = MakeCollection("Giver", 4);
  auto* taker = MakeCollection("Taker", 4);
  Arrive(giver, {a, b, c, d});
  // Each pass removes the very item the walk stands on. The walk from the tail visits D, C, B, A,
  // and registering at the taker's tail keeps that order. Nothing is added there, so all four stay
  // in flight.
  for (Item* i : giver->GetEnumerator(true)) {
    giver->RemoveItem(i);
    taker->TryRegisterItem(i, true);
  }
  EXPECT_TRUE(giver->IsEmpty());
  EXPECT_EQ(Order(taker), (Strings{"D", "C", "B", "A"}));
  EXPECT_EQ(taker->RegisteredCount(), 4);
}

// --- Destruction --------------------------------------------------------------------------------------

TEST_F(ItemsCollectionTest, ItemQueuedForDestructionIsNotHandedOutAndLeavesWhenDestroyed) {
  auto* col = MakeCollection("Col", 4);
  Arrive(col, {a, b, c});
  // A Ref tests false once its object is destroyed, which makes it the means to check that; the
  // raw pointer a cannot tell.
  engine::Ref<Item> gone(a);
  Strings names;
  col->ItemRemoveEvent.Subscribe([&](Item* i) {
    // Still readable while it leaves.
    names.push_back(i->name() + ":" + std::to_string(i->GetProperty<MoneyProperty>()->Cost));
  });
  Record(col);
  // Dispose just queues the destruction. Until the next Step the item keeps its place and counts
  // towards the size, but GetItem passes over it at once, so it can't be handed to a new holder
  // that would soon lose it.
  a->Dispose();
  EXPECT_EQ(col->GetItem(false), b) << "A is queued for destruction";
  EXPECT_EQ(col->GetItem(true), c);
  EXPECT_TRUE(col->Contains(a)) << "still in until it is destroyed";
  EXPECT_EQ(col->Count(), 3);
  EXPECT_TRUE(events.empty());

  Step();
  EXPECT_FALSE(gone);
  EXPECT_EQ(names, (Strings{"A:1"}));
  EXPECT_EQ(events, (Strings{"rem:A", "count:2"}));
  EXPECT_EQ(Order(col), (Strings{"B", "C"}));
  EXPECT_EQ(Order(col, true), (Strings{"C", "B"}));
  EXPECT_EQ(col->GetItem(false), b);
  EXPECT_TRUE(col->TryRegisterItem(d, true));
}

TEST_F(ItemsCollectionTest, DestroyingEveryItemIncludingOnesInFlight) {
  auto* col = MakeCollection("Col", 4);
  Arrive(col, {a, b});
  // C goes to the head without arriving, so the pile holds both stages when all three are
  // destroyed.
  col->TryRegisterItem(c, false);
  for (Item* i : {a, b, c}) world->Destroy(i->gameObject());
  EXPECT_EQ(col->GetItem(false), nullptr);
  EXPECT_EQ(col->GetItem(true), nullptr);
  Step();
  EXPECT_TRUE(col->IsEmpty());
  EXPECT_EQ(col->RegisteredCount(), 0);
  EXPECT_TRUE(col->RegisteredItems().empty());
  EXPECT_EQ(col->GetItem(false), nullptr);
  EXPECT_TRUE(col->TryRegisterItem(d, true));
}

TEST_F(ItemsCollectionTest, ItemThatNeverWokeStillLeavesBeforeItsMemoryGoes) {
  engine::GameObject* shelf = world->CreateGameObject("Shelf");
  shelf->SetActive(false);
  Item* never = MakeItem("Never", {}, &shelf->transform());  // created inactive: no Awake, no OnDestroy
  auto* col = MakeCollection("Col", 4);
  Arrive(col, {a, never});
  Record(col);
  // The item hangs under the shelf and goes with it. As it gets no OnDestroy, its departure from
  // the collection can't depend on that callback.
  world->Destroy(shelf);
  Step();
  EXPECT_EQ(events, (Strings{"rem:Never", "count:1"}));
  EXPECT_EQ(Order(col), (Strings{"A"}));
  EXPECT_EQ(col->GetItem(true), a);
}

TEST_F(ItemsCollectionTest, ItemBeingDestroyedCannotBeTakenInAgain) {
  auto* col = MakeCollection("Col", 4);
  auto* other = MakeCollection("Other", 4);
  Arrive(col, {a});
  // Starts as true, so the test also fails if the handler is never called.
  bool accepted = true;
  col->ItemRemoveEvent.Subscribe([&](Item* i) {
    // The handler runs while A is on its way out and tries to bring it back by both routes: the
    // checked call must refuse, and the unchecked one must leave nothing behind.
    accepted = other->TryRegisterItem(i, true);
    col->RegisterItem(i, true);  // even unchecked it must not stay where it would dangle
  });
  a->Dispose();
  Step();
  EXPECT_FALSE(accepted);
  EXPECT_TRUE(other->IsEmpty());
  EXPECT_TRUE(col->IsEmpty());
}

TEST_F(ItemsCollectionTest, ItemLeavesEveryCollectionItIsIn) {
  auto* one = MakeCollection("One", 4);
  auto* two = MakeCollection("Two", 4);
  Arrive(one, {a, b});
  two->TryRegisterItem(a, true);
  Record(one, "1.");
  Record(two, "2.");
  a->Dispose();
  Step();
  EXPECT_EQ(Order(one), (Strings{"B"}));
  EXPECT_TRUE(two->IsEmpty());
  // One removal and one count change from each collection. The checks below count lines instead of
  // comparing the list, which leaves open which collection is told first.
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(std::count(events.begin(), events.end(), "1.rem:A"), 1);
  EXPECT_EQ(std::count(events.begin(), events.end(), "2.rem:A"), 1);
}

TEST_F(ItemsCollectionTest, DestroyedCollectionLetsGoOfItsItemsWithoutEvents) {
  auto* col = MakeCollection("Col", 4);
  Arrive(col, {a, b});
  col->TryRegisterItem(c, true);
  Record(col);
  world->Destroy(col->gameObject());
  Step();
  EXPECT_TRUE(events.empty());
  // C was still in flight, and its link must be dropped just like those of the arrived items.
  for (Item* i : {a, b, c}) EXPECT_EQ(i->CollectionCount(), 0u) << i->name();
  auto* next = MakeCollection("Next", 4);
  EXPECT_TRUE(next->TryRegisterItem(a, true));
  // A has outlived its first collection. Destroying it now must reach the new one alone, with no
  // trace of the old link.
  a->Dispose();
  Step();
  EXPECT_TRUE(next->IsEmpty());
}

TEST_F(ItemsCollectionTest, StackDestroyedTogetherWithTheItemsOnIt) {
  // Carried items hang under the carrier, so both go in one destruction, in either order.
  for (bool itemsFirst : {false, true}) {
    SCOPED_TRACE(itemsFirst ? "items destroyed first" : "carrier destroyed first");
    engine::GameObject* carrier = world->CreateGameObject("Carrier");
    // The items will hang under the collection and the collection under the carrier, so destroying
    // the carrier takes all of them.
    auto* col = MakeCollection("Stack", 4, &carrier->transform());
    Item* x = MakeMoney("X", 1);
    Item* y = MakeMoney("Y", 2);
    x->Transform().SetParent(&col->transform());
    y->Transform().SetParent(&col->transform());
    Arrive(col, {x, y});
    engine::Ref<ItemsCollection> colRef(col);
    engine::Ref<Item> xRef(x), yRef(y);
    // The list is shared by both rounds, so lines from the first must not reach the second.
    events.clear();
    Record(col);
    if (itemsFirst) {
      world->Destroy(x->gameObject());
      world->Destroy(y->gameObject());
    }
    world->Destroy(carrier);
    Step();
    EXPECT_FALSE(colRef);
    EXPECT_FALSE(xRef);
    EXPECT_FALSE(yRef);
    // Holds even when the items were queued ahead of the carrier: a collection that goes in the
    // same step reports no removals.
    EXPECT_TRUE(events.empty());
  }
}

TEST_F(ItemsCollectionTest, TearingDownTheWorldWithFullCollections) {
  auto* one = MakeCollection("One", 4);
  auto* two = MakeCollection("Two", 4);
  Arrive(one, {a, b});
  Arrive(two, {c});
  // A is now in two collections, so whichever of the three objects goes first, links remain that
  // have to be undone.
  two->TryRegisterItem(a, true);
  // Lives outside the world, so it can still be read after the reset; the pointers to items and
  // collections can't be used any more.
  int removals = 0;
  two->ItemRemoveEvent.Subscribe([&](Item*) { ++removals; });
  world.reset();  // every object at once, in whatever order the engine chooses
  EXPECT_EQ(removals, 0) << "the collections go too: nobody is told";
}

}  // namespace
}  // namespace items_testing
