/*
 * Checks the component that turns items arriving in an ItemsCollection into counters of the
 * MoneyService. An arrival is handled inside the Arrive call itself: the matching counter grows,
 * an effect object plays, and the item leaves the collection and is marked for destruction. The
 * object is freed only at the end of the frame, so the tests look at the item first and step the
 * world afterwards. Money is scaled by a bonus coefficient and rounded up, while a detail, wheel
 * or spoiler adds one to its own counter.
 */
#include <gtest/gtest.h>

#include <array>
#include <functional>

#include "sinks_fixture.h"

namespace sinks_testing {
namespace {

class ResourcesCollectorTest : public SinksWorld {
 protected:
  void SetUp() override {
    SinksWorld::SetUp();
    // The save service comes first because the MoneyService constructor takes a pointer to it.
    auto* saveLoad = services().RegisterSingle<SaveLoadService>(std::make_unique<SaveLoadService>());
    money = services().RegisterSingle<MoneyService>(std::make_unique<MoneyService>(saveLoad));
    world->BeginBuild();
    moneyFx = world->CreateGameObject("MoneyFx")->AddComponent<PlayCounter>();
    detailFx = world->CreateGameObject("DetailFx")->AddComponent<PlayCounter>();
    engine::GameObject* go = world->CreateGameObject("Counter");
    collection = go->AddComponent<ItemsCollection>();
    collection->_size = 10;
    collector = go->AddComponent<ResourcesCollector>();
    collector->_itemsCollection = collection;
    collector->_moneyFx = moneyFx->gameObject();
    collector->_detailFx = detailFx->gameObject();
    world->EndBuild();
    moneyFx->plays = detailFx->plays = 0;  // switched on once when the scene was built
  }
  // The order has to match Case::added, since the test compares the two arrays index by index.
  std::array<int, 4> Counters() const {
    return {money->CountMoney.Value(), money->CountDetails.Value(), money->CountWheels.Value(),
            money->CountSpoilers.Value()};
  }

  MoneyService* money = nullptr;
  PlayCounter* moneyFx = nullptr;
  PlayCounter* detailFx = nullptr;
  ItemsCollection* collection = nullptr;
  ResourcesCollector* collector = nullptr;
};

TEST_F(ResourcesCollectorTest, EachArrivalBecomesItsCounterPlaysItsEffectAndIsGoneThatFrame) {
  struct Case {
    const char* what;
    // A factory, not an item, so that each item is created in its own round of the loop.
    std::function<Item*()> make;
    float coefficient;
    std::array<int, 4> added;  // money, details, wheels, spoilers
    int moneyPlays, detailPlays;
  } cases[] = {
      {"money 7 at 1.5: 10.5 rounds up", [&] { return MakeMoneyWorth(7); }, 1.5f, {11, 0, 0, 0}, 1, 0},
      {"money 10 at 1.1: float noise is not money", [&] { return MakeMoneyWorth(10); }, 1.1f, {11, 0, 0, 0}, 1, 0},
      {"money 40 at the default", [&] { return MakeMoneyWorth(40); }, 1.f, {40, 0, 0, 0}, 1, 0},
      {"money worth 0", [&] { return MakeMoneyWorth(0); }, 1.f, {0, 0, 0, 0}, 1, 0},
      {"a detail", [&] { return Make(kDetail); }, 1.f, {0, 1, 0, 0}, 0, 1},
      {"a wheel", [&] { return Make(kWheel); }, 1.f, {0, 0, 1, 0}, 0, 1},
      {"a spoiler", [&] { return Make(kSpoiler); }, 1.f, {0, 0, 0, 1}, 0, 1},
      {"money that is also a wheel counts as money", [&] { return MoneyWheel(3); }, 1.f, {3, 0, 0, 0}, 1, 0},
      {"a scrap car: neither", [&] { return Make(kScrapCar); }, 1.f, {0, 0, 0, 0}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    collector->SetMoneyBonusCoefficient(c.coefficient);
    // The services live through the whole test and the counters keep adding up, so each case
    // compares differences.
    const std::array<int, 4> before = Counters();
    moneyFx->plays = detailFx->plays = 0;
    Item* item = c.make();
    engine::Ref<Item> ref(item);
    Arrive(collection, item);
    const std::array<int, 4> after = Counters();
    for (size_t k = 0; k < 4; ++k) EXPECT_EQ(after[k] - before[k], c.added[k]) << "counter " << k;
    EXPECT_EQ(moneyFx->plays, c.moneyPlays);
    EXPECT_EQ(detailFx->plays, c.detailPlays);
    EXPECT_FALSE(collection->Contains(item)) << "removed at once";
    // The raw pointer is still valid here, because destruction is only pending until the step
    // below.
    EXPECT_TRUE(item->gameObject()->isDestroying());
    Step();
    EXPECT_FALSE(ref) << "gone at the end of its arrival frame";
  }
}

TEST_F(ResourcesCollectorTest, RegistrationAloneCountsNothing) {
  Item* item = MakeMoneyWorth(50);
  ASSERT_TRUE(collection->TryRegisterItem(item, true));
  Step(3);
  EXPECT_EQ(money->CountMoney.Value(), 0);
  EXPECT_TRUE(collection->Contains(item));
  // The 50 is counted within this call, without a step.
  ASSERT_TRUE(collection->TryAddItem(item));
  EXPECT_EQ(money->CountMoney.Value(), 50);
}

// 1.25 x 3 = 3.75 gives 4, but 1.1 x 10 must stay 11. The float 1.1f lies slightly above 1.1, so a
// plain ceiling of the exact product would give 12; 0.3 x 10 has the same trap at 3.
TEST_F(ResourcesCollectorTest, BonusMoneyRoundsUp) {
  struct Case {
    float coefficient;
    int cost, expected;
  } cases[] = {{1.f, 7, 7}, {1.5f, 7, 11}, {1.1f, 10, 11}, {1.25f, 3, 4}, {2.f, 0, 0}, {0.3f, 10, 3}, {1.01f, 100, 101}};
  for (const Case& c : cases)
    EXPECT_EQ(ResourcesCollector::BonusMoney(c.coefficient, c.cost), c.expected) << c.coefficient << " x " << c.cost;
}

// The step lets the collector be freed before the item arrives, so the item stays in the
// collection and no money is added.
TEST_F(ResourcesCollectorTest, ACollectorGoneLeavesArrivalsUntouched) {
  world->Destroy(collector);
  Step();
  Item* item = MakeMoneyWorth(5);
  Arrive(collection, item);
  Step();
  EXPECT_EQ(money->CountMoney.Value(), 0);
  EXPECT_TRUE(collection->Contains(item));
}

}  // namespace
}  // namespace sinks_testing
