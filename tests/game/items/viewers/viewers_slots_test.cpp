// The slot rules every slot-based viewer shares (first free slot, reuse after removal), the fixed
// places viewer and the single-spot viewer.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "viewers_fixture.h"

namespace viewers_testing {
namespace {

// The same scripts run against several viewer types inside one world, so Run builds a rig of its
// own and clears it away before it returns.
class SlotRulesTest : public ViewersWorld {
 protected:
  // Runs "+X" (register X at the tail) and "-X" (remove X) in order; returns, per registration, the
  // slot index X got ("X0"), and checks each shown item sits in its slot.
  template <class T>
  std::vector<std::string> Run(const std::vector<std::string>& ops, int slotCount) {
    Rig rig;
    // The collection holds 10, more than any script registers, so TryRegisterItem succeeds even
    // when the slots have run out.
    MakeSlotViewer<T>(rig, 10, slotCount);
    Step();
    std::map<std::string, Item*> items;
    std::vector<std::string> got;
    for (const std::string& op : ops) {
      const std::string name = op.substr(1);
      if (op[0] == '+') {
        // An item is made at its first "+", so a second "+A" offers the same object again and not
        // a namesake.
        if (!items.count(name)) items[name] = MakeMoney(name, 1);
        EXPECT_TRUE(rig.collection->TryRegisterItem(items[name], true)) << op;
        // An item without a slot has index -1, which gives "C-1" in the expected lists:
        // registered, but not shown.
        const int slot = SlotIndex(rig, items[name]);
        got.push_back(name + std::to_string(slot));
        if (slot >= 0) {
          EXPECT_EQ(items[name]->Transform().parent(), &rig.slots[static_cast<size_t>(slot)]->Transform());
        }
      } else {
        // The slot is read before the removal, because afterwards no slot record leads back from
        // the item.
        const int before = SlotIndex(rig, items[name]);
        rig.collection->RemoveItem(items[name]);
        if (before >= 0) {
          EXPECT_TRUE(rig.slots[static_cast<size_t>(before)]->IsFree()) << op;
        }
      }
      Step();
    }
    // An item that got no slot is not a child of the rig, so the items are disposed of separately.
    // The Step lets both take effect before the next run uses the same names in this world.
    world->Destroy(rig.root);
    for (auto& [n, i] : items) i->Dispose();
    Step();
    return got;
  }
};

// `expected` has one entry per "+" and none for "-", in the order of the script.
struct ReuseCase {
  const char* name;
  std::vector<std::string> ops;
  int slots;
  std::vector<std::string> expected;
};

// In "the lowest free slot first", C frees 2 and then A frees 0. D takes 0 although 2 was freed
// earlier, and E, with B still in 1, takes 2. In "more items than slots", C finds 0 and 1 taken
// and gets -1; when A leaves, slot 0 goes to D, the next registration, and not to the waiting C.
const ReuseCase kReuse[] = {
    {"in array order", {"+A", "+B", "+C"}, 3, {"A0", "B1", "C2"}},
    {"a freed slot is taken next", {"+A", "+B", "+C", "-B", "+D"}, 3, {"A0", "B1", "C2", "D1"}},
    {"the lowest free slot first", {"+A", "+B", "+C", "-C", "-A", "+D", "+E"}, 4, {"A0", "B1", "C2", "D0", "E2"}},
    {"the same item back again", {"+A", "+B", "-A", "+A"}, 2, {"A0", "B1", "A0"}},
    {"everything out and in", {"+A", "+B", "-A", "-B", "+C", "+D"}, 2, {"A0", "B1", "C0", "D1"}},
    {"more items than slots", {"+A", "+B", "+C", "-A", "+D"}, 2, {"A0", "B1", "C-1", "D0"}},
};

TEST_F(SlotRulesTest, EverySlotViewerTakesTheFirstFreeSlotAndReusesFreedOnes) {
  for (const ReuseCase& c : kReuse) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Run<StackItemCollectionViewer>(c.ops, c.slots), c.expected) << "stack";
    EXPECT_EQ(Run<DynamicStackItemCollectionViewer>(c.ops, c.slots), c.expected) << "swaying stack";
    EXPECT_EQ(Run<FixPositionItemCollectionViewer>(c.ops, c.slots), c.expected) << "fixed places";
  }
}

class FixPositionTest : public ViewersWorld {
 protected:
  Rig rig;
};

TEST_F(FixPositionTest, ItemsFlyToTheirPlacesAndThePlacesNeverMove) {
  // The callback reads rig.slots, so the slots must already be in the rig when MakeSlotViewer
  // calls it. It puts the three places at x = 0, 2 and 4, all at z = 1.
  MakeSlotViewer<FixPositionItemCollectionViewer, HoldingMover>(rig, 4, 3, [this](FixPositionItemCollectionViewer*) {
    for (size_t i = 0; i < rig.slots.size(); ++i)
      rig.slots[i]->transform().SetLocalPosition({static_cast<float>(i) * 2.f, 0.f, 1.f});
  });
  auto* mover = static_cast<HoldingMover*>(rig.mover);
  Step();
  // The sizes differ from each other so that a layout by size would show up as moved places.
  Item* a = Sized("A", 1.f);
  Item* b = Sized("B", 3.f);
  ASSERT_TRUE(rig.collection->TryRegisterItem(a, true));
  ASSERT_TRUE(rig.collection->TryRegisterItem(b, false));
  ASSERT_EQ(mover->flights.size(), 2u);
  EXPECT_EQ(mover->flights[0].slot.get(), &rig.slots[0]->Transform());
  EXPECT_EQ(mover->flights[1].slot.get(), &rig.slots[1]->Transform()) << "head or tail, it takes the free slot";
  mover->LandAll();
  rig.collection->RemoveItem(a);
  // Ten frames would give a glide time to shift a place, if the removal had started one.
  Step(10);
  for (size_t i = 0; i < rig.slots.size(); ++i)
    EXPECT_TRUE(Near(rig.slots[i]->Transform().localPosition(), Vector3(static_cast<float>(i) * 2.f, 0, 1)));
  // B holds slot 1, so its x is 1 * 2 = 2, and it stays there although slot 0 is empty again.
  EXPECT_TRUE(Near(b->Transform().position(), Vector3(2, 0, 1)));
  EXPECT_EQ(LiveRoutines(), 0u);
}

class OnePointTest : public ViewersWorld {
 protected:
  // With `holding` the flights wait in a list until LandAll, so a test can look at the slot while
  // the items are still in the air.
  OnePointItemCollectionViewer* MakeOnePoint(bool holding) {
    world->BeginBuild();
    root = world->CreateGameObject("Spot");
    collection = root->AddComponent<ItemsCollection>();
    collection->_size = 5;
    mover = holding ? root->AddComponent<HoldingMover>() : root->AddComponent<ItemMover>();
    mover->_itemsCollection = collection;
    auto* viewer = root->AddComponent<OnePointItemCollectionViewer>();
    slot = world->CreateGameObject("Point", &root->transform())->AddComponent<ItemSlot>();
    // The raised point lets a landed item, expected at (0, 1, 0), be told from one left at the
    // origin.
    slot->transform().SetLocalPosition({0, 1, 0});
    viewer->_itemsCollection = collection;
    viewer->_itemMover = mover;
    viewer->_slot = slot;
    world->EndBuild();
    return viewer;
  }
  engine::GameObject* root = nullptr;
  ItemsCollection* collection = nullptr;
  ItemMover* mover = nullptr;
  ItemSlot* slot = nullptr;
};

TEST_F(OnePointTest, EveryItemFliesToTheOneSlotWhichRecordsOnlyTheLast) {
  MakeOnePoint(true);
  auto* holding = static_cast<HoldingMover*>(mover);
  Step();
  Item* a = MakeMoney("A", 1);
  Item* b = MakeMoney("B", 1);
  ASSERT_TRUE(collection->TryRegisterItem(a, true));
  EXPECT_EQ(slot->Item.get(), a);
  ASSERT_TRUE(collection->TryRegisterItem(b, true));
  EXPECT_EQ(slot->Item.get(), b);
  ASSERT_EQ(holding->flights.size(), 2u);
  for (const auto& f : holding->flights) EXPECT_EQ(f.slot.get(), &slot->Transform());
  holding->LandAll();
  EXPECT_TRUE(Near(a->Transform().position(), Vector3(0, 1, 0)));
  EXPECT_TRUE(Near(b->Transform().position(), Vector3(0, 1, 0)));
  // Both landings were confirmed to the collection, so it contains two items while the slot's
  // record names just B.
  EXPECT_EQ(collection->ContainedCount(), 2);
}

TEST_F(OnePointTest, RemovalsAreNotFollowedButADestroyedItemEmptiesTheRecord) {
  MakeOnePoint(false);
  Step();
  Item* a = MakeMoney("A", 1);
  ASSERT_TRUE(collection->TryRegisterItem(a, true));
  collection->RemoveItem(a);
  EXPECT_EQ(slot->Item.get(), a) << "the removal is not handled";
  EXPECT_EQ(collection->ItemRemoveEvent.SubscriberCount(), 0u);
  // A has already left the collection and the viewer does not listen for removals, so the record
  // can empty only because the slot's reference to A lapses with the item.
  a->Dispose();
  Step();
  EXPECT_TRUE(slot->IsFree());
}

TEST_F(OnePointTest, ItemsAlreadyThereAtStartAllGoIntoTheSlotTheLastOneRecorded) {
  auto* viewer = MakeOnePoint(true);
  auto* holding = static_cast<HoldingMover*>(mover);
  Item* a = MakeMoney("A", 1);
  Item* b = MakeMoney("B", 1);
  a->Transform().SetPosition({4, 0, 0});
  b->Transform().SetPosition({-4, 0, 0});
  ASSERT_TRUE(collection->TryRegisterItem(a, true));
  ASSERT_TRUE(collection->TryRegisterItem(b, true));
  EXPECT_TRUE(slot->IsFree()) << "a viewer that has not started sees nothing";
  // Clearing the list here means that any flight found after the Step was begun by the viewer's
  // start.
  holding->flights.clear();
  Step();
  EXPECT_EQ(slot->Item.get(), b);
  for (Item* i : {a, b}) {
    EXPECT_EQ(i->Transform().parent(), &slot->Transform());
    EXPECT_TRUE(Near(i->Transform().position(), Vector3(0, 1, 0)));
  }
  EXPECT_TRUE(holding->flights.empty());
  // Both items are in place but still count as registered: placing at start does not confirm an
  // arrival.
  EXPECT_EQ(collection->RegisteredCount(), 2);
  world->Destroy(viewer);
  Step();
  EXPECT_EQ(collection->ItemRegisteredEvent.SubscriberCount(), 0u);
}

TEST_F(OnePointTest, ACollectionDestroyedBeforeTheViewerLeavesItHarmless) {
  auto* viewer = MakeOnePoint(false);
  Step();
  // The viewer lives elsewhere: move it off the collection's object.
  world->BeginBuild();
  // The second viewer has its own object but shares the collection, mover and slot, so all three
  // can vanish under it.
  auto* other = world->CreateGameObject("Other")->AddComponent<OnePointItemCollectionViewer>();
  other->_itemsCollection = collection;
  other->_itemMover = mover;
  other->_slot = slot;
  world->EndBuild();
  Step();
  world->Destroy(viewer);
  Item* a = MakeMoney("A", 1);
  ASSERT_TRUE(collection->TryRegisterItem(a, true));
  // A raw pointer cannot tell whether its object still exists; the Ref turns false once the viewer
  // is destroyed.
  engine::Ref<OnePointItemCollectionViewer> survivor = other;
  // The root takes the collection, the mover and the slot with it, which leaves the second viewer
  // with none of the objects it was given.
  world->Destroy(root);
  Step(3);
  ASSERT_TRUE(survivor);
  world->Destroy(other->gameObject());
  Step();
  EXPECT_FALSE(survivor);
}

}  // namespace
}  // namespace viewers_testing
