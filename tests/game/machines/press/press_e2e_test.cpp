// A carrier walks its stack into the press's zone in a physics world: the press's take area pulls the
// scrap cars (and only those) into the line, the stages press them one after another and the press pays
// for each one.
#include <gtest/gtest.h>

#include <vector>

#include "engine/physics/physics.h"
#include "game/items/create/loot_item.h"
#include "game/machines/press/press_loot_spawner.h"
#include "press_fixture.h"

namespace press_testing {
namespace {

using Core::CollectableItems::Create::LootItem;
using IdleByTovrin::GameLogic::PressLootSpawner;

class PressEndToEnd : public PressWorld {
 protected:
  void SetUp() override {
    PressWorld::SetUp();
    RegisterFactory(YardSettings());
    services().RegisterSingle<IMoneyFactory>(std::make_unique<MoneyFactory>(assets));
    ItemFilter* scrapOnly = FilterFor<ScrapCarProperty>();
    line = MakeLine({.stages = 3, .workTime = 1.f, .travel = 0.2f, .inputSize = 10});

    world->BeginBuild();
    // The press's zone: a trigger whose take area fills the line's input.
    engine::GameObject* zone = world->CreateGameObject("PressZone");
    auto* observer = zone->AddComponent<TriggerObserver>();
    auto* trigger = zone->AddComponent<engine::SphereCollider>();
    trigger->SetRadius(1.5f);
    trigger->SetTrigger(true);
    auto* taker = zone->AddComponent<ItemTaker>();
    taker->_itemCollection = line.input;
    taker->_takeItemCoolDown = 0.3f;
    taker->_filter = scrapOnly;
    taker->_isTailAdd = true;
    area = zone->AddComponent<TakeItemArea>();
    area->_triggerObserver = observer;
    area->_itemTaker = taker;
    auto* loot = zone->AddComponent<PressLootSpawner>();
    loot->_itemsDestroyer = line.destroyer;
    loot->SetEnableDetailLoot(true);
    loot->_detailChanse = 1.f;

    // The carrier: a stack that gives, and a collider the zone can see.
    carrier = world->CreateGameObject("Carrier");
    carrier->transform().SetPosition({12, 0, 0});
    auto* body = carrier->AddComponent<engine::SphereCollider>();
    body->SetRadius(0.5f);
    body->SetTrigger(true);
    stack = carrier->AddComponent<ItemsCollection>();
    stack->_size = 10;
    auto* giver = carrier->AddComponent<ItemGiver>();
    giver->_itemsCollection = stack;
    world->EndBuild();

    cash = assets->Instantiate<Item>(kMoney, {12, 1, 0});
    for (Item* i : {ScrapCar({12, 1, 0}), cash, ScrapCar({12, 1, 0}), ScrapCar({12, 1, 0})}) {
      ASSERT_TRUE(stack->TryRegisterItem(i, true));
      ASSERT_TRUE(stack->TryAddItem(i));
    }
  }

  Line line;
  TakeItemArea* area = nullptr;
  engine::GameObject* carrier = nullptr;
  ItemsCollection* stack = nullptr;
  Item* cash = nullptr;
};

TEST_F(PressEndToEnd, WalkingIntoThePressZoneFeedsItTheScrapCarsAndEachPressedCarPays) {
  std::vector<int64_t> destroyed;
  engine::ScopedConnection c = line.destroyer->ItemDestroyEvent.Connect([&] { destroyed.push_back(Frame()); });
  money->CountMoney.SetValue(0);
  Step(30);
  EXPECT_EQ(stack->Count(), 4) << "out of reach";

  carrier->transform().SetPosition({0.8f, 0, 0});
  int64_t entered = -1;
  for (int f = 0; f < 3 && entered < 0; ++f) {
    Step();
    if (area->GiverCount() == 1) entered = Frame();
  }
  ASSERT_GT(entered, 0) << "the zone noticed the carrier within a fixed step";
  Step(60 * 14);

  EXPECT_EQ(destroyed.size(), 3u);
  EXPECT_EQ(money->CountMoney.Value(), 300) << "100 per car, straight into the counter";
  ASSERT_EQ(stack->Count(), 1);
  EXPECT_TRUE(stack->Contains(cash)) << "the press takes scrap cars only";
  EXPECT_TRUE(line.input->IsEmpty());
  int parts = 0;
  for (const auto& go : world->objects())
    if (go && !go->isDestroying() && go->GetComponent<LootItem>() && go->GetComponent<DetailTypeProperty>()) ++parts;
  EXPECT_EQ(parts, 3) << "a car part thrown out for each car";
  ASSERT_FALSE(destroyed.empty());
  // At the earliest: one take cooldown, seven flights, three presses, then the sink's frame.
  EXPECT_GE(destroyed.front() - entered, static_cast<int64_t>((0.3 + 7 * 0.2 + 3 * 1.0) * 60) - 2);
  for (size_t i = 1; i < destroyed.size(); ++i)
    EXPECT_GE(destroyed[i] - destroyed[i - 1], 60) << "the first press lets one car through per work time";
}

TEST_F(PressEndToEnd, TheCarrierLeavingOrBeingDestroyedMidFeedLeavesTheLineRunning) {
  carrier->transform().SetPosition({0.8f, 0, 0});
  Step(25);  // the first car is taken
  ASSERT_EQ(stack->Count(), 3);
  world->Destroy(carrier);
  Step(60 * 8);
  EXPECT_EQ(area->GiverCount(), 0u);
  EXPECT_TRUE(line.input->IsEmpty());
  for (ItemsCollection* slot : line.slots) EXPECT_TRUE(slot->IsEmpty());
  EXPECT_EQ(money->CountMoney.Value(), 100) << "the one car it got was pressed and paid";
}

}  // namespace
}  // namespace press_testing
