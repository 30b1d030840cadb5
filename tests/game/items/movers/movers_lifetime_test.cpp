// Movers: placing at once, zero durations, and flights whose item, slot or mover goes away mid-way.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "movers_fixture.h"

namespace movers_testing {
namespace {

// The four factories share one signature so that they fit the table below and the tests can loop
// over them. The duration is in seconds.
ItemMover* Hop(MoversWorld& w, float d) {
  return w.MakeMover<BallisticLerpItemMover>([d](BallisticLerpItemMover* m) {
    m->SetMoveDuration(d);
    m->_high = 1;
    m->_hightCurve = Arc();
  });
}
// The finish scale of 0.5 has to agree with the final scale given for this kind in the table, or
// the scale checks fail.
ItemMover* HopAndScale(MoversWorld& w, float d) {
  return w.MakeMover<BallisticLerpAndScaleItemMover>([d](BallisticLerpAndScaleItemMover* m) {
    m->SetMoveDuration(d);
    m->_high = 1;
    m->_hightCurve = Arc();
    m->_finishScale = Vector3(0.5f);
  });
}
ItemMover* Glide(MoversWorld& w, float d) {
  return w.MakeMover<DirectionLerpItemMover>([d](DirectionLerpItemMover* m) { m->_moveDuration = d; });
}
// The duration here is the time of growing; the item does not travel.
ItemMover* Grow(MoversWorld& w, float d) {
  return w.MakeMover<ScaleCreateItemMover>([d](ScaleCreateItemMover* m) { m->_scaleDuration = d; });
}

// A row gives a name, a factory, whether the item flies to its slot, and the scale it ends with,
// left at the default where scaling is not the point. A kind that does not fly sits in its slot
// from the start, so the tests about losing a slot in mid-flight skip it.
const MoverKind kKinds[] = {
    {"ballistic hop", Hop, true},
    {"ballistic hop with scaling", HopAndScale, true, Vector3(0.5f)},
    {"straight glide", Glide, true},
    {"grow in place", Grow, false},
};
Vector3 FinalScale(const MoverKind& k) { return k.finalScale; }

class MoverLifetimeTest : public MoversWorld {};

// The base mover has no flight, so everything is checked straight after Move without a Step. The
// item starts under another parent, away from the slot and turned, so that each part of its
// placement has to be replaced.
TEST_F(MoverLifetimeTest, TheBaseMoverPutsTheItemInItsSlotAndConfirmsItAtOnce) {
  auto* mover = MakeMover<ItemMover>();
  engine::GameObject* oldParent = world->CreateGameObject("OldSlot");
  oldParent->transform().SetPosition(Vector3(9, 0, 0));
  Item* item = Registered("A", Vector3(3, 0, 0), engine::Euler(10, 20, 30));
  item->Transform().SetParent(&oldParent->transform(), true);
  engine::Transform* slot = MakeSlot(Vector3(1, 2, 3), engine::Euler(0, 90, 0));
  std::vector<std::string> added;
  auto c = collection->ItemAddedEvent.Connect([&](Item* i) { added.push_back(i->name()); });
  mover->Move(item, slot);
  EXPECT_TRUE(InSlot(item, slot));
  EXPECT_TRUE(Near(item->Transform().position(), Vector3(1, 2, 3)));
  EXPECT_TRUE(Arrived(item));
  EXPECT_EQ(collection->GetItem(false), item) << "can be handed on";
  EXPECT_EQ(added, std::vector<std::string>{"A"});

  Item* stray = MakeMoney("Stray", 1);  // never registered: placed, not announced
  engine::Transform* other = MakeSlot(Vector3(4, 0, 0));
  mover->Move(stray, other);
  EXPECT_TRUE(InSlot(stray, other));
  EXPECT_FALSE(collection->Contains(stray));
  EXPECT_EQ(added.size(), 1u);

  // Without a slot the item stays at (5, 0, 0) but is still confirmed; otherwise its registration
  // would remain open for good.
  Item* noSlot = Registered("B", Vector3(5, 0, 0));
  mover->Move(noSlot, nullptr);
  EXPECT_TRUE(Arrived(noSlot)) << "a registration must be able to arrive";
  EXPECT_TRUE(Near(noSlot->Transform().position(), Vector3(5, 0, 0)));
  // A null item must be ignored. The collection still holds just A and B, hence the count of 2.
  mover->Move(nullptr, slot);
  EXPECT_EQ(collection->Count(), 2);
}

// No Step comes between Move and the checks, so a flight that waits for its first frame before
// looking at the duration would fail here.
TEST_F(MoverLifetimeTest, ADurationOfZeroPlacesAndConfirmsInTheFirstStep) {
  for (const MoverKind& k : kKinds) {
    SCOPED_TRACE(k.name);
    ItemMover* mover = k.make(*this, 0.f);
    Item* item = Registered(std::string("Item of ") + k.name, Vector3(5, 0, 0), engine::Euler(0, 45, 0));
    engine::Transform* slot = MakeSlot(Vector3(1, 2, 3), engine::Euler(0, 90, 0));
    mover->Move(item, slot);  // no frame has passed
    EXPECT_TRUE(Arrived(item));
    EXPECT_TRUE(InSlot(item, slot));
    EXPECT_TRUE(Near(item->Transform().localScale(), FinalScale(k)));
    EXPECT_EQ(mover->FlightCount(), 0u);
  }
}

TEST_F(MoverLifetimeTest, FlightsEndOnTheirOwnAndSeveralRunAtOnce) {
  for (const MoverKind& k : kKinds) {
    SCOPED_TRACE(k.name);
    // A fresh collection for each kind keeps the items and events of the previous kind out of the
    // counts.
    collection = MakeCollection("Stack", 10);
    ItemMover* mover = k.make(*this, 0.2f);  // 12 frames
    std::vector<Item*> items;
    std::vector<engine::Transform*> slots;
    std::vector<std::string> added;
    auto c = collection->ItemAddedEvent.Connect([&](Item* i) { added.push_back(i->name()); });
    // The moves start one frame apart, so the flights overlap at different stages. By the third
    // Move the first has run for two of its 12 frames, which is why the count climbs to 3 and none
    // has arrived yet.
    for (int i = 0; i < 3; ++i) {
      items.push_back(Registered("I" + std::to_string(i), Vector3(0, 0, 5.f * i)));
      slots.push_back(MakeSlot(Vector3(i, 1, 0)));
      mover->Move(items.back(), slots.back());
      EXPECT_EQ(mover->FlightCount(), static_cast<size_t>(i + 1));
      EXPECT_FALSE(Arrived(items.back()));
      Step();
    }
    // The last item already had one step inside the loop, so these 12 take it one frame past its
    // duration.
    Step(12);
    EXPECT_EQ(mover->FlightCount(), 0u);
    // With equal durations the items arrive in the order they were sent, each announced once.
    EXPECT_EQ(added, (std::vector<std::string>{"I0", "I1", "I2"}));
    for (int i = 0; i < 3; ++i) {
      EXPECT_TRUE(InSlot(items[i], slots[i])) << i;
      EXPECT_TRUE(Near(items[i]->Transform().localScale(), FinalScale(k)));
    }
    // A finished flight must also leave no routine running in the world, not just drop out of the
    // mover's own count.
    EXPECT_EQ(world->routines().LiveCount(), 0u);
  }
}

TEST_F(MoverLifetimeTest, AnItemDestroyedInFlightEndsItsFlightWithNothingToAdd) {
  // The object may outlive the item: a flight must watch the item itself, not only its object.
  for (const bool wholeObject : {true, false}) {
    for (const MoverKind& k : kKinds) {
      SCOPED_TRACE(std::string(k.name) + (wholeObject ? ", whole object destroyed" : ", item component destroyed"));
      ItemMover* mover = k.make(*this, 0.5f);
      // Held by Ref because the item disappears during the test. The plain object pointer is used
      // later only in the case where the object survives.
      engine::Ref<Item> item = Registered("Doomed", Vector3(5, 0, 0));
      engine::GameObject* object = item->gameObject();
      engine::Transform* slot = MakeSlot(Vector3(0, 1, 0));
      int added = 0;
      auto c = collection->ItemAddedEvent.Connect([&](Item*) { ++added; });
      mover->Move(item.get(), slot);
      Step(5);
      if (wholeObject)
        item->Dispose();
      else
        world->Destroy(item.get());
      Step();
      EXPECT_FALSE(item);
      // With the whole object destroyed there is no position to read; the zero is a filler that is
      // not compared later.
      const Vector3 left = wholeObject ? Vector3(0) : object->transform().position();
      Step(40);
      EXPECT_EQ(mover->FlightCount(), 0u);
      // The registration goes away with the item, so the collection does not keep waiting for
      // something that can no longer arrive.
      EXPECT_EQ(collection->Count(), 0);
      EXPECT_EQ(added, 0);
      if (!wholeObject) {
        EXPECT_EQ(object->transform().position(), left) << "the object stays where the flight left it";
        // The growing kind is left out because it was put into the slot by Move itself.
        if (k.flies) EXPECT_EQ(object->transform().parent(), nullptr) << "and is never put into the slot";
        // The object outlived its item, so it is removed here rather than carried into the next
        // kind.
        world->Destroy(object);
        Step();
      }
    }
  }
}

// The slot is moved to (7, 1, 2) and destroyed between two steps. The item must end at that last
// pose, not at (0, 1, 0) where it was first heading, and without a parent, as there is no slot
// left to sit in.
TEST_F(MoverLifetimeTest, ASlotDestroyedInFlightIsLandedOnWhereItWasLastSeen) {
  for (const MoverKind& k : kKinds) {
    if (!k.flies) continue;
    SCOPED_TRACE(k.name);
    ItemMover* mover = k.make(*this, 0.5f);
    Item* item = Registered(std::string("Item of ") + k.name, Vector3(5, 0, 0));
    engine::Transform* slot = MakeSlot(Vector3(0, 1, 0));
    mover->Move(item, slot);
    Step(10);
    const Quaternion lastRotation = engine::Euler(0, 30, 0);
    slot->SetPositionAndRotation(Vector3(7, 1, 2), lastRotation);
    world->Destroy(slot->gameObject());
    // At 12 frames for 0.2 seconds the flight of 0.5 seconds takes 30 frames. Ten have passed, so
    // 40 more are well beyond its end.
    Step(40);
    EXPECT_EQ(mover->FlightCount(), 0u);
    EXPECT_EQ(item->Transform().parent(), nullptr);
    EXPECT_TRUE(Near(item->Transform().position(), Vector3(7, 1, 2)));
    EXPECT_TRUE(Near(item->Transform().rotation(), lastRotation));
    EXPECT_TRUE(Near(item->Transform().localScale(), FinalScale(k)));
    EXPECT_TRUE(Arrived(item)) << "the registration still resolves";
  }
}

TEST_F(MoverLifetimeTest, ASlotOnItsWayOutWhenTheItemLandsDoesNotTakeTheItemWithIt) {
  for (const MoverKind& k : kKinds) {
    if (!k.flies) continue;
    SCOPED_TRACE(k.name);
    ItemMover* mover = k.make(*this, 0.055f);  // lands in the fourth frame after Move
    engine::Ref<Item> item = Registered(std::string("Item of ") + k.name, Vector3(5, 0, 0));
    engine::Transform* slot = MakeSlot(Vector3(0, 1, 0));
    mover->Move(item.get(), slot);
    // Three frames of 1/60 second make 0.05, still short of 0.055; the fourth reaches about 0.067
    // and lands.
    Step(3);
    ASSERT_EQ(mover->FlightCount(), 1u);
    // Destroy only marks the slot, so in the next step it still exists when the item lands.
    // Parenting the item to it then would free both at the end of that frame, so the item has to
    // be left without a parent.
    world->Destroy(slot->gameObject());
    Step();
    EXPECT_EQ(mover->FlightCount(), 0u);
    ASSERT_TRUE(item) << "freed along with the slot";
    EXPECT_FALSE(item->gameObject()->isDestroying());
    EXPECT_EQ(item->Transform().parent(), nullptr);
    EXPECT_TRUE(Near(item->Transform().position(), Vector3(0, 1, 0)));
    EXPECT_TRUE(Arrived(item.get()));
  }
}

// This is the opposite of the flying kinds: the item is already a child of the slot, so destroying
// the slot takes the item along.
TEST_F(MoverLifetimeTest, AGrowingItemSharesTheFateOfTheSlotItSitsIn) {
  ItemMover* mover = Grow(*this, 0.5f);
  engine::Ref<Item> item = Registered("Growing");
  engine::Transform* slot = MakeSlot(Vector3(0, 1, 0));
  mover->Move(item.get(), slot);
  Step(5);
  world->Destroy(slot->gameObject());
  Step();
  EXPECT_FALSE(item);
  // The item went at the end of the previous frame; this step gives the flight a chance to notice
  // and end.
  Step();
  EXPECT_EQ(mover->FlightCount(), 0u);
  EXPECT_EQ(collection->Count(), 0);
}

// Flights belong to their mover and stop with it. The item stays registered but is not confirmed,
// so whoever destroys a mover in mid-flight has to deal with the open registration.
TEST_F(MoverLifetimeTest, AMoverDestroyedInFlightLeavesItsItemRegistered) {
  for (const MoverKind& k : kKinds) {
    SCOPED_TRACE(k.name);
    collection = MakeCollection("Stack", 10);
    ItemMover* mover = k.make(*this, 0.5f);
    Item* item = Registered("Stranded");
    mover->Move(item, MakeSlot(Vector3(0, 1, 0)));
    Step(5);
    world->Destroy(mover->gameObject());
    Step(40);
    // The world's routines are counted because the mover is gone and its FlightCount can no longer
    // be asked.
    EXPECT_EQ(world->routines().LiveCount(), 0u);
    EXPECT_TRUE(collection->Contains(item));
    EXPECT_FALSE(Arrived(item));
  }
}

// Removing the registration does not cancel the flight. The item still ends in its slot, but
// landing must not put it back into the collection.
TEST_F(MoverLifetimeTest, AnItemRemovedInFlightLandsButDoesNotArrive) {
  for (const MoverKind& k : kKinds) {
    SCOPED_TRACE(k.name);
    ItemMover* mover = k.make(*this, 0.5f);
    Item* item = Registered(std::string("Item of ") + k.name, Vector3(5, 0, 0));
    engine::Transform* slot = MakeSlot(Vector3(0, 1, 0));
    mover->Move(item, slot);
    Step(5);
    collection->RemoveItem(item);
    Step(40);
    EXPECT_EQ(mover->FlightCount(), 0u);
    EXPECT_TRUE(InSlot(item, slot));
    EXPECT_FALSE(collection->Contains(item));
  }
}

// A missing slot does not shorten the work: the item stays at (5, 0, 0) while its scale still runs
// to the final value, 0.5 for the scaling hop, and then it is confirmed.
TEST_F(MoverLifetimeTest, WithoutASlotTheItemArrivesWhereItIs) {
  for (const MoverKind& k : kKinds) {
    SCOPED_TRACE(k.name);
    ItemMover* mover = k.make(*this, 0.5f);
    Item* item = Registered(std::string("Item of ") + k.name, Vector3(5, 0, 0));
    mover->Move(item, nullptr);
    Step(40);
    EXPECT_TRUE(Arrived(item));
    EXPECT_TRUE(Near(item->Transform().position(), Vector3(5, 0, 0)));
    EXPECT_TRUE(Near(item->Transform().localScale(), FinalScale(k)));
  }
}

}  // namespace
}  // namespace movers_testing
