// A carrier's take area walking over a pile in a physics world: the trigger lists the pile, the items
// leave it at the cooldown rate and arrive in the carrier's slot through its mover.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/physics/physics.h"
#include "game/items/movers/item_mover.h"
#include "transfer_fixture.h"

namespace transfer_testing {
namespace {

using Core::CollectableItems::Items::Movers::ItemMover;

class TransferEndToEnd : public TransferWorld {
 protected:
  void SetUp() override {
    TransferWorld::SetUp();
    // The pile: three arrived items, handed out 0.35 times faster than the taker's pace.
    pile = MakeGiver("P", 3, 0.35f);
    world->BeginBuild();
    pile->gameObject()->transform().SetPosition(engine::Vector3(5, 0, 0));
    auto* pileTrigger = pile->gameObject()->AddComponent<engine::SphereCollider>();
    pileTrigger->SetRadius(0.5f);
    pileTrigger->SetTrigger(true);
    world->EndBuild();
    ASSERT_EQ(pile->gameObject()->layer(), engine::PhysicsLayers::kDefault);

    // The carrier: zone, taker, stack, mover and one slot on its back.
    world->BeginBuild();
    carrier = world->CreateGameObject("Carrier");
    auto* observer = carrier->AddComponent<TriggerObserver>();
    auto* zone = carrier->AddComponent<engine::SphereCollider>();
    zone->SetRadius(1.f);
    zone->SetTrigger(true);
    stack = carrier->AddComponent<ItemsCollection>();
    stack->_size = 10;
    auto* taker = carrier->AddComponent<ItemTaker>();
    taker->_itemCollection = stack;
    taker->_takeItemCoolDown = 0.5f;
    taker->_isTailAdd = true;
    area = carrier->AddComponent<TakeItemArea>();
    area->_triggerObserver = observer;
    area->_itemTaker = taker;
    mover = carrier->AddComponent<ItemMover>();
    mover->_itemsCollection = stack;
    slot = &world->CreateGameObject("Slot", &carrier->transform())->transform();
    slot->SetLocalPosition(engine::Vector3(0, 1, 0));
    world->EndBuild();

    // What the stack's viewer does: give each registration a slot and hand it to the mover.
    connections.push_back(stack->ItemRegisteredEvent.Connect([this](Item* i) { mover->Move(i, slot); }));
    connections.push_back(stack->ItemAddedEvent.Connect([this](Item* i) {
      arrivals.push_back(world->time().frameCount);
      arrived.push_back(i);
    }));
  }
  // Steps until the log has `line` once more than now; the frame it appeared in, or -1.
  int64_t StepUntilLogged(const std::string& line, int maxFrames = 10) {
    const int before = CountLog(line);
    for (int f = 0; f < maxFrames; ++f) {
      Step();
      if (CountLog(line) > before) return world->time().frameCount;
    }
    return -1;
  }

  ItemGiver* pile = nullptr;
  engine::GameObject* carrier = nullptr;
  ItemsCollection* stack = nullptr;
  TakeItemArea* area = nullptr;
  ItemMover* mover = nullptr;
  engine::Transform* slot = nullptr;
  std::vector<int64_t> arrivals;
  std::vector<Item*> arrived;
  std::vector<engine::ScopedConnection> connections;
};

TEST_F(TransferEndToEnd, WalkingOverAPileCollectsItAtTheCooldownRate) {
  Step(10);
  EXPECT_EQ(CountLog("Add Item Giver"), 0) << "5 units apart";

  carrier->transform().SetPosition(engine::Vector3(4.5f, 0, 0));
  const int64_t entered = StepUntilLogged("Add Item Giver", 3);
  ASSERT_GT(entered, 0) << "the zone noticed the pile within a fixed step";
  EXPECT_TRUE(area->ContainsGiver(pile));
  EXPECT_TRUE(area->IsCollecting());
  Step(40);

  // 0.5 s x 0.35 = 0.175 s = 10.5 frames: an item every 11 frames, the first counted from the entry.
  EXPECT_EQ(arrivals, (std::vector<int64_t>{entered + 10, entered + 21, entered + 32}));
  EXPECT_TRUE(PileOf(pile)->IsEmpty());
  EXPECT_EQ(stack->ContainedCount(), 3);
  for (Item* i : arrived) {
    EXPECT_EQ(i->Transform().parent(), slot);
    EXPECT_EQ(i->Transform().position(), engine::Vector3(4.5f, 1, 0));
  }
  EXPECT_FALSE(area->IsCollecting());
  EXPECT_EQ(TransferLines(),
            (std::vector<std::string>{"Add Item Giver", "TakeItem true", "TakeItem true", "TakeItem true"}));

  carrier->transform().SetPosition(engine::Vector3(20, 0, 0));
  EXPECT_GT(StepUntilLogged("Remove Item Giver", 3), 0);
  Item* late = MakeMoney("Late", 9);
  ASSERT_TRUE(PileOf(pile)->TryRegisterItem(late, true) && PileOf(pile)->TryAddItem(late));
  Step(30);
  EXPECT_EQ(stack->Count(), 3) << "out of reach";
  EXPECT_TRUE(PileOf(pile)->Contains(late));
}

TEST_F(TransferEndToEnd, APileDestroyedInTheZoneLeavesItCleanly) {
  carrier->transform().SetPosition(engine::Vector3(4.5f, 0, 0));
  ASSERT_GT(StepUntilLogged("Add Item Giver", 3), 0);
  Step(5);  // mid-countdown of the first item
  world->Destroy(pile->gameObject());
  Step();
  EXPECT_EQ(TransferLines(), (std::vector<std::string>{"Add Item Giver", "Remove Item Giver"}))
      << "the exit of a destroyed collider is heard";
  Step(20);
  EXPECT_FALSE(area->IsCollecting());
  EXPECT_EQ(area->GiverCount(), 0u);
  EXPECT_EQ(stack->Count(), 0);
}

TEST_F(TransferEndToEnd, TheCarrierDestroyedWhileCollectingTakesNothingDown) {
  carrier->transform().SetPosition(engine::Vector3(4.5f, 0, 0));
  ASSERT_GT(StepUntilLogged("Add Item Giver", 3), 0);
  Step(15);
  ASSERT_EQ(stack->Count(), 1);
  connections.clear();
  world->Destroy(carrier);
  Step(3);
  EXPECT_EQ(PileOf(pile)->Count(), 2) << "the pile keeps what was not taken";
  EXPECT_EQ(engine::PhysicsSystem::Of(*world).colliderCount(), 1u);
}

}  // namespace
}  // namespace transfer_testing
