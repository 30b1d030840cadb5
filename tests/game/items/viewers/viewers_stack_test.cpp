// The stack viewer: heights from item sizes, glides and their interruption, and what happens around
// it when items, slots, viewers and collections go away.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "viewers_fixture.h"

namespace viewers_testing {
namespace {

class StackViewerTest : public ViewersWorld {
 protected:
  // The slot count comes first here, while MakeSlotViewer takes the collection size first. The
  // default size of 10 leaves room for more items than these tests register.
  StackItemCollectionViewer* MakeStack(int slots, float duration, int size = 10) {
    return MakeSlotViewer<StackItemCollectionViewer>(
        rig, size, slots, [duration](StackItemCollectionViewer* v) { v->_refreshPositionsDuration = duration; },
        "Stack");
  }
  Rig rig;
};

// The three lists run in parallel and must have equal lengths, since the test indexes them all
// with the position of an item in `sizes`.
struct HeightCase {
  const char* name;
  std::vector<float> sizes;
  std::vector<bool> toTail;      // per registration
  std::vector<float> expected;  // settled slot height per item, in registration order
};

// "mixed ends" registers I0 at the tail, I1 at the head and I2 at the tail, so from the bottom the
// order is I1 (0.5), I0 (1), I2 (2). Their heights are 0, 0.5 and 1.5, listed in registration
// order as 0.5, 0, 1.5.
const HeightCase kHeights[] = {
    {"halves and a whole", {0.5f, 0.5f, 1.f}, {true, true, true}, {0.f, 0.5f, 1.f}},
    {"unit boxes", {1.f, 1.f, 1.f, 1.f}, {true, true, true, true}, {0.f, 1.f, 2.f, 3.f}},
    {"a flat item takes no room", {0.25f, 0.f, 2.f}, {true, true, true}, {0.f, 0.25f, 0.25f}},
    // The head is at the bottom: an item registered at the head lifts everything already there.
    {"registered at the head", {1.f, 0.5f, 2.f}, {true, false, false}, {2.5f, 2.f, 0.f}},
    {"mixed ends", {1.f, 0.5f, 2.f}, {true, false, true}, {0.5f, 0.f, 1.5f}},
};

TEST_F(StackViewerTest, SlotsSettleAtTheSumOfTheSizesBelowThemHeadAtTheBottom) {
  for (const HeightCase& c : kHeights) {
    SCOPED_TRACE(c.name);
    // The previous case destroyed its rig, so the old pointers must go before a new one is built.
    rig = {};
    MakeStack(6, 0.2f);
    Step();
    std::vector<Item*> items;
    for (size_t i = 0; i < c.sizes.size(); ++i) {
      items.push_back(Sized("I" + std::to_string(i), c.sizes[i]));
      ASSERT_TRUE(rig.collection->TryRegisterItem(items.back(), c.toTail[i]));
    }
    // A glide of 0.2 s takes 12 frames at 60 per second; 20 leave a margin.
    Step(20);
    for (size_t i = 0; i < items.size(); ++i) {
      SCOPED_TRACE(i);
      // The slot index follows the order of registration, while the height follows the order in
      // the collection. In "registered at the head" I2 sits in slot 2 and yet at height 0.
      ASSERT_EQ(SlotIndex(rig, items[i]), static_cast<int>(i)) << "slots go in array order";
      EXPECT_FLOAT_EQ(SlotHeight(rig, items[i]), c.expected[i]);
      // The base mover left it in its slot, so it stands where the slot does.
      EXPECT_TRUE(Near(items[i]->Transform().position(), rig.root->transform().position() + Vector3(0, c.expected[i], 0)));
      EXPECT_EQ(items[i]->Transform().parent(), &rig.slots[i]->Transform());
    }
    EXPECT_EQ(rig.collection->RegisteredCount(), 0) << "arrival is the mover's job, and it confirmed";
    EXPECT_EQ(LiveRoutines(), 0u) << "every glide ended";
    // The cases share one world, and the check for zero live routines counts the whole of it, so
    // nothing of this case may stay behind.
    world->Destroy(rig.root);
    for (Item* i : items) i->Dispose();
    Step();
  }
}

// With sizes 0.5, 0.5 and 1, C stands at 1. Once B is gone only A lies below it, so its slot has
// to come down to 0.5, and 0.5 s spreads that over 30 frames.
TEST_F(StackViewerTest, AfterARemovalTheSlotsAboveGlideDownLinearlyOverTheDuration) {
  auto* viewer = MakeStack(3, 0.5f);
  Step();
  Item* a = Sized("A", 0.5f);
  Item* b = Sized("B", 0.5f);
  Item* c = Sized("C", 1.f);
  for (Item* i : {a, b, c}) ASSERT_TRUE(rig.collection->TryRegisterItem(i, true));
  Step(40);
  ASSERT_FLOAT_EQ(SlotHeight(rig, c), 1.f);
  ItemSlot* top = rig.slots[2];

  rig.collection->RemoveItem(b);
  EXPECT_TRUE(rig.slots[1]->IsFree());
  // A gets a glide too, although its height is 0 before and after.
  EXPECT_EQ(viewer->GlideCount(), 2u) << "one glide per item still shown";
  // The first step runs at once with this frame's delta, then one step per frame.
  for (int k = 1; k <= 29; ++k) {
    SCOPED_TRACE(k);
    EXPECT_NEAR(top->Transform().localPosition().y, 1.f - 0.5f * static_cast<float>(k) / 30.f, 1e-4f);
    EXPECT_FLOAT_EQ(rig.slots[0]->Transform().localPosition().y, 0.f);
    Step();
  }
  // The loop has already brought the glide to its 30th step; two more frames allow for rounding in
  // the summed frame times.
  Step(2);
  EXPECT_FLOAT_EQ(top->Transform().localPosition().y, 0.5f);
  EXPECT_EQ(viewer->GlideCount(), 0u);
  EXPECT_TRUE(Near(c->Transform().position(), Vector3(0, 0.5f, 0)));
}

// Both glides are still running when C arrives. New glides must start from the present heights,
// because a start from the old targets would make the slots jump.
TEST_F(StackViewerTest, ARegistrationDuringAReStackRestartsTheGlidesFromWhereTheSlotsAre) {
  auto* viewer = MakeStack(3, 0.5f);
  Step();
  Item* a = Sized("A", 1.f);
  Item* b = Sized("B", 1.f);
  ASSERT_TRUE(rig.collection->TryRegisterItem(a, true));
  ASSERT_TRUE(rig.collection->TryRegisterItem(b, true));
  Step(10);
  ItemSlot* bSlot = rig.slots[1];
  // B's glide has made one step at registration and ten since, 11 of 30, so its slot is clearly
  // between start and target. The two asserts below make sure of that, as the rest would prove
  // little from an end point.
  const float midway = bSlot->Transform().localPosition().y;
  ASSERT_GT(midway, 0.2f);
  ASSERT_LT(midway, 0.8f);

  // At the head, so every target changes: C at the bottom, A at 1, B at 2.
  Item* c = Sized("C", 1.f);
  ASSERT_TRUE(rig.collection->TryRegisterItem(c, false));
  EXPECT_EQ(viewer->GlideCount(), 3u);
  EXPECT_EQ(LiveRoutines(), 3u) << "the earlier glides were stopped, not left to fight the new ones";
  // The share of the way covered per frame: (1/60) / 0.5 = 1/30.
  const float d = 1.f / 60.f / 0.5f;
  // The new glide has made its first step inside TryRegisterItem. From a midway of 0.4, for
  // example, the slot would now be at 0.4 + 1.6 / 30, about 0.453.
  EXPECT_NEAR(bSlot->Transform().localPosition().y, midway + (2.f - midway) * d, 1e-4f);
  Step(5);
  // One step at registration and five frames since make six steps.
  EXPECT_NEAR(bSlot->Transform().localPosition().y, midway + (2.f - midway) * 6.f * d, 1e-4f);
  Step(40);
  EXPECT_FLOAT_EQ(SlotHeight(rig, c), 0.f);
  EXPECT_FLOAT_EQ(SlotHeight(rig, a), 1.f);
  EXPECT_FLOAT_EQ(SlotHeight(rig, b), 2.f);
}

// The heights are read with no Step after the registrations, so they must be set inside
// TryRegisterItem itself and not by a routine on a later frame.
TEST_F(StackViewerTest, AZeroDurationPutsTheSlotsAtTheirHeightsAtOnce) {
  MakeStack(3, 0.f);
  Step();
  Item* a = Sized("A", 0.75f);
  Item* b = Sized("B", 1.f);
  ASSERT_TRUE(rig.collection->TryRegisterItem(a, true));
  ASSERT_TRUE(rig.collection->TryRegisterItem(b, true));
  EXPECT_FLOAT_EQ(SlotHeight(rig, b), 0.75f);
  EXPECT_EQ(LiveRoutines(), 0u);
}

TEST_F(StackViewerTest, InFlightItemsTakeTheirRoomFromTheMomentTheyAreRegistered) {
  // The holding mover keeps both items in the air until LandAll, and the zero duration lets slot
  // heights be read without stepping.
  MakeSlotViewer<StackItemCollectionViewer, HoldingMover>(
      rig, 5, 3, [](StackItemCollectionViewer* v) { v->_refreshPositionsDuration = 0.f; });
  auto* mover = static_cast<HoldingMover*>(rig.mover);
  Step();
  Item* a = Sized("A", 1.f);
  Item* b = Sized("B", 2.f);
  ASSERT_TRUE(rig.collection->TryRegisterItem(a, true));
  ASSERT_TRUE(rig.collection->TryRegisterItem(b, true));
  ASSERT_EQ(mover->flights.size(), 2u);
  EXPECT_EQ(mover->flights[1].slot.get(), &rig.slots[1]->Transform()) << "the mover is given the item's slot";
  // A is still flying, yet its size of 1 already lifts B's slot.
  EXPECT_FLOAT_EQ(SlotHeight(rig, b), 1.f);
  EXPECT_EQ(rig.collection->RegisteredCount(), 2);
  mover->LandAll();
  // Landing is what confirms an item: the count of items registered but not yet arrived drops from
  // 2 to 0.
  EXPECT_EQ(rig.collection->RegisteredCount(), 0);
  EXPECT_TRUE(Near(b->Transform().position(), Vector3(0, 1, 0)));
}

// The collection is filled before any viewer exists, with one item that has arrived and one still
// on its way, so the viewer has to pick up both kinds from the collection when it starts.
TEST_F(StackViewerTest, ItemsAlreadyThereAtStartArePlacedDirectlyWithoutConfirmingThem) {
  world->BeginBuild();
  rig.root = world->CreateGameObject("Stack");
  rig.collection = rig.root->AddComponent<ItemsCollection>();
  rig.collection->_size = 5;
  world->EndBuild();
  Item* landed = Sized("Landed", 1.f);
  Item* flying = Sized("Flying", 1.f);
  ASSERT_TRUE(rig.collection->TryRegisterItem(landed, true));
  // TryAddItem confirms the arrival that a mover would otherwise report, which leaves only Flying
  // in the registered state.
  ASSERT_TRUE(rig.collection->TryAddItem(landed));
  ASSERT_TRUE(rig.collection->TryRegisterItem(flying, false));  // head: comes first

  world->BeginBuild();
  auto* mover = rig.root->AddComponent<HoldingMover>();
  auto* viewer = rig.root->AddComponent<StackItemCollectionViewer>();
  viewer->_itemsCollection = rig.collection;
  viewer->_itemMover = mover;
  for (int i = 0; i < 3; ++i) {
    auto* s = world->CreateGameObject("Slot" + std::to_string(i), &rig.root->transform())->AddComponent<ItemSlot>();
    // Heights of 5, 6 and 7 are far from the stacked ones (0, 1, 2), so an early re-stack could
    // not go unnoticed.
    s->transform().SetLocalPosition({0, 5.f + static_cast<float>(i), 0});
    rig.slots.push_back(s);
    viewer->_slots.push_back(s);
  }
  world->EndBuild();
  EXPECT_EQ(SlotIndex(rig, flying), -1) << "nothing happens before Start";
  Step();

  // Slots are handed out from the head of the collection, so Flying gets slot 0 although it was
  // registered second.
  EXPECT_EQ(SlotIndex(rig, flying), 0);
  EXPECT_EQ(SlotIndex(rig, landed), 1);
  EXPECT_EQ(flying->Transform().parent(), &rig.slots[0]->Transform());
  EXPECT_TRUE(Near(flying->Transform().localPosition(), Vector3(0)));
  EXPECT_TRUE(mover->flights.empty());
  EXPECT_EQ(rig.collection->RegisteredCount(), 1) << "placing directly confirms nothing";
  EXPECT_FLOAT_EQ(rig.slots[0]->Transform().localPosition().y, 5.f) << "and does not re-stack";

  // The first registration after the start re-stacks everything: slots 0 and 1 come down from 5
  // and 6 to heights 0 and 1, and Next goes on top at 2.
  Item* next = Sized("Next", 1.f);
  ASSERT_TRUE(rig.collection->TryRegisterItem(next, true));
  Step(30);
  EXPECT_FLOAT_EQ(SlotHeight(rig, flying), 0.f);
  EXPECT_FLOAT_EQ(SlotHeight(rig, landed), 1.f);
  EXPECT_FLOAT_EQ(SlotHeight(rig, next), 2.f);
}

// The collection has room for three items and the viewer for two, so C is accepted by the one and
// turned away by the other.
TEST_F(StackViewerTest, WithNoFreeSlotARegistrationIsNotShownAndTakesNoRoom) {
  MakeSlotViewer<StackItemCollectionViewer, HoldingMover>(rig, 3, 2);
  auto* mover = static_cast<HoldingMover*>(rig.mover);
  Step();
  Item* a = Sized("A", 1.f);
  Item* b = Sized("B", 1.f);
  Item* c = Sized("C", 1.f);
  for (Item* i : {a, b, c}) ASSERT_TRUE(rig.collection->TryRegisterItem(i, true));
  EXPECT_EQ(mover->flights.size(), 2u) << "no slot, nothing to fly to";
  EXPECT_EQ(SlotIndex(rig, c), -1);
  EXPECT_TRUE(log.Contains("Viewer \"Viewer\" has no free slot for \"C\""));
  // The collection keeps C; a missing slot affects only what is shown.
  EXPECT_EQ(rig.collection->Count(), 3);

  // Removing A frees its slot; C stays unshown (it is not offered again) and B drops to the bottom.
  rig.collection->RemoveItem(a);
  Step();
  EXPECT_TRUE(rig.slots[0]->IsFree());
  EXPECT_EQ(SlotIndex(rig, c), -1);
  EXPECT_FLOAT_EQ(SlotHeight(rig, b), 0.f);
}

// --- Lifetimes ---------------------------------------------------------------------------------------

TEST_F(StackViewerTest, AnItemDestroyedInItsSlotFreesItAndTheStackCloses) {
  MakeStack(3, 0.f);
  Step();
  Item* a = Sized("A", 1.f);
  Item* b = Sized("B", 1.f);
  Item* c = Sized("C", 1.f);
  for (Item* i : {a, b, c}) ASSERT_TRUE(rig.collection->TryRegisterItem(i, true));
  ASSERT_FLOAT_EQ(SlotHeight(rig, c), 2.f);
  a->Dispose();
  Step();  // a leaves the collection in its OnDestroy, with the removal event
  EXPECT_TRUE(rig.slots[0]->IsFree());
  EXPECT_FLOAT_EQ(SlotHeight(rig, b), 0.f);
  EXPECT_FLOAT_EQ(SlotHeight(rig, c), 1.f);
  // D enters at the tail, so it takes slot 0 and still stands on top, above B and C at 1 + 1 = 2.
  Item* d = Sized("D", 1.f);
  ASSERT_TRUE(rig.collection->TryRegisterItem(d, true));
  EXPECT_EQ(SlotIndex(rig, d), 0) << "the freed slot is the first free one again";
  EXPECT_FLOAT_EQ(SlotHeight(rig, d), 2.f);
}

TEST_F(StackViewerTest, AnItemDestroyedWhereNobodyToldTheViewerStillLeavesItsSlotFree) {
  // The collection goes first, so the item's later destruction raises nothing the viewer hears.
  world->BeginBuild();
  rig.root = world->CreateGameObject("Stack");
  // The collection gets an object of its own so that it can be destroyed while the viewer, the
  // mover and the slots live on.
  auto* store = world->CreateGameObject("Store");
  rig.collection = store->AddComponent<ItemsCollection>();
  rig.collection->_size = 5;
  auto* viewer = rig.root->AddComponent<StackItemCollectionViewer>();
  rig.mover = rig.root->AddComponent<ItemMover>();
  rig.mover->_itemsCollection = rig.collection;
  viewer->_itemsCollection = rig.collection;
  viewer->_itemMover = rig.mover;
  for (int i = 0; i < 2; ++i) {
    auto* s = world->CreateGameObject("Slot", &rig.root->transform())->AddComponent<ItemSlot>();
    rig.slots.push_back(s);
    viewer->_slots.push_back(s);
  }
  world->EndBuild();
  Step();
  Item* a = Sized("A", 1.f);
  ASSERT_TRUE(rig.collection->TryRegisterItem(a, true));
  ASSERT_EQ(SlotIndex(rig, a), 0);
  world->Destroy(store);
  Step();
  // A sits in a slot under "Stack", so it outlived the store. Its destruction now has no
  // collection to pass through, and the slot must come free because its reference to the item
  // lapses.
  a->Dispose();
  Step();
  EXPECT_TRUE(rig.slots[0]->IsFree());
  EXPECT_EQ(viewer->FreeSlot(), rig.slots[0]);
  Step(3);  // a viewer whose collection is gone keeps running quietly
}

TEST_F(StackViewerTest, AViewerDestroyedWhileItsItemsFlyLetsTheFlightsLandAndHearsNothingMore) {
  auto* viewer = MakeSlotViewer<StackItemCollectionViewer, DirectionLerpItemMover>(
      rig, 5, 3, [](StackItemCollectionViewer* v) { v->_refreshPositionsDuration = 0.3f; });
  static_cast<DirectionLerpItemMover*>(rig.mover)->_moveDuration = 0.5f;
  Step();
  // Exactly one listener here means that the later zero shows the viewer itself letting go.
  const size_t listeners = rig.collection->ItemRegisteredEvent.SubscriberCount();
  ASSERT_EQ(listeners, 1u);
  Item* a = Sized("A", 1.f);
  Item* b = Sized("B", 1.f);
  a->Transform().SetPosition({5, 0, 0});
  b->Transform().SetPosition({-5, 0, 0});
  ASSERT_TRUE(rig.collection->TryRegisterItem(a, true));
  ASSERT_TRUE(rig.collection->TryRegisterItem(b, true));
  Step(5);
  world->Destroy(viewer);  // the viewer alone; its slots and the mover stay
  Step();
  EXPECT_EQ(rig.collection->ItemRegisteredEvent.SubscriberCount(), 0u);
  EXPECT_EQ(rig.collection->ItemRemoveEvent.SubscriberCount(), 0u);
  // A flight lasts 0.5 s, or 30 frames. With the 6 frames already gone, 40 more are enough for
  // both.
  Step(40);
  EXPECT_EQ(rig.collection->ContainedCount(), 2) << "the flights landed without the viewer";
  EXPECT_EQ(a->Transform().parent(), &rig.slots[0]->Transform());
  // Later changes reach nobody: the slot records stay as the viewer left them.
  rig.collection->RemoveItem(a);
  Item* c = Sized("C", 1.f);
  ASSERT_TRUE(rig.collection->TryRegisterItem(c, true));
  // Slot 0 still names A, which has left the collection, and C gets no slot: with the viewer gone
  // nobody updates the records.
  EXPECT_EQ(rig.slots[0]->Item.get(), a);
  EXPECT_EQ(SlotIndex(rig, c), -1);
}

TEST_F(StackViewerTest, AnItemDestroyedInFlightFreesItsSlotAndTheOthersLandWhereTheyBelong) {
  MakeSlotViewer<StackItemCollectionViewer, DirectionLerpItemMover>(
      rig, 5, 3, [](StackItemCollectionViewer* v) { v->_refreshPositionsDuration = 0.2f; });
  static_cast<DirectionLerpItemMover*>(rig.mover)->_moveDuration = 0.5f;
  Step();
  Item* a = Sized("A", 1.f);
  Item* b = Sized("B", 1.f);
  a->Transform().SetPosition({4, 0, 0});
  b->Transform().SetPosition({-4, 0, 0});
  ASSERT_TRUE(rig.collection->TryRegisterItem(a, true));
  ASSERT_TRUE(rig.collection->TryRegisterItem(b, true));
  // Ten of about 30 flight frames have passed, so both items are still in the air when A goes.
  Step(10);
  a->Dispose();
  Step();
  EXPECT_TRUE(rig.slots[0]->IsFree());
  // Enough for the rest of B's flight and for the 0.2 s (12 frame) glide of its slot.
  Step(40);
  EXPECT_EQ(rig.collection->ContainedCount(), 1);
  // B keeps slot 1 and is not moved into the freed slot 0; it is the slot that comes down to
  // height 0.
  EXPECT_EQ(b->Transform().parent(), &rig.slots[1]->Transform());
  EXPECT_TRUE(Near(b->Transform().position(), Vector3(0, 0, 0))) << "b is the bottom item now";
}

TEST_F(StackViewerTest, ACarrierDestroyedWithItemsInFlightTakesItsSlotsAndStackAlong) {
  MakeSlotViewer<StackItemCollectionViewer, DirectionLerpItemMover>(
      rig, 5, 3, [](StackItemCollectionViewer* v) { v->_refreshPositionsDuration = 0.3f; });
  static_cast<DirectionLerpItemMover*>(rig.mover)->_moveDuration = 0.5f;
  Step();
  Item* a = Sized("A", 1.f);
  Item* b = Sized("B", 1.f);
  a->Transform().SetPosition({5, 0, 0});
  ASSERT_TRUE(rig.collection->TryRegisterItem(a, true));
  ASSERT_TRUE(rig.collection->TryRegisterItem(b, true));
  Step(40);  // a landed in its slot, a child of the carrier now
  Item* c = Sized("C", 1.f);
  c->Transform().SetPosition({0, 0, 5});
  ASSERT_TRUE(rig.collection->TryRegisterItem(c, true));
  Step(3);
  // Refs are needed here, since one of the two items is about to be destroyed and a raw pointer
  // would not show it.
  engine::Ref<Item> landed = a, flying = c;
  world->Destroy(rig.root);
  Step();
  EXPECT_FALSE(landed) << "an item sitting in a slot goes with it";
  ASSERT_TRUE(flying) << "the one still in the air does not";
  EXPECT_EQ(flying->CollectionCount(), 0u);
  // The time of C's flight runs out with mover and slot gone, and the item must not end up
  // attached to anything.
  Step(40);
  EXPECT_EQ(flying->Transform().parent(), nullptr);
}

TEST_F(StackViewerTest, ASlotDestroyedOnItsOwnIsPassedOverAndTheViewerCarriesOn) {
  MakeStack(3, 0.f);
  Step();
  // Both pointers are taken before the erase below, which shifts the indices in rig.slots.
  ItemSlot* second = rig.slots[1];
  ItemSlot* third = rig.slots[2];
  world->Destroy(rig.slots[0]->gameObject());
  // Only the rig's list is tidied, for the helpers. The viewer's own list is left as it was, so it
  // has to step over the dead entry by itself.
  rig.slots.erase(rig.slots.begin());
  Step();
  Item* a = Sized("A", 1.f);
  Item* b = Sized("B", 1.f);
  ASSERT_TRUE(rig.collection->TryRegisterItem(a, true));
  ASSERT_TRUE(rig.collection->TryRegisterItem(b, true));
  EXPECT_EQ(a->Transform().parent(), &second->Transform());
  EXPECT_EQ(b->Transform().parent(), &third->Transform());
  EXPECT_FLOAT_EQ(third->Transform().localPosition().y, 1.f);
}

}  // namespace
}  // namespace viewers_testing
