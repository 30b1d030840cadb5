/*
 * Checks that MoneyFactory turns a position and a cost into an unrotated item whose MoneyProperty
 * holds that cost, and that a template without the property is reported in the log while an item
 * still comes back.
 */
#include <gtest/gtest.h>

#include "create_fixture.h"

namespace create_testing {
namespace {

class MoneyFactoryTest : public CreateWorld {};

TEST_F(MoneyFactoryTest, CreatesMoneyOfTheGivenValueAtThePoint) {
  MoneyFactory factory(assets);
  struct Case {
    int cost;
    engine::Vector3 at;
  } cases[] = {{100, {1, 0, 2}}, {1, {0, 3, 0}}, {0, {-4, 0.5f, 7}}, {250000, {0, 0, 0}}};
  for (const Case& c : cases) {
    Item* item = factory.CreateMoneyItem(c.at, c.cost);
    // A fatal check, because the lines below dereference the item; a cost of 0 must give a real
    // item too.
    ASSERT_NE(item, nullptr) << c.cost;
    auto* money = item->GetProperty<MoneyProperty>();
    ASSERT_NE(money, nullptr);
    EXPECT_EQ(money->Cost, c.cost);
    EXPECT_TRUE(engine::Approximately(item->Transform().position(), c.at)) << c.cost;
    EXPECT_NEAR(engine::Angle(item->Transform().rotation(), engine::QuatIdentity()), 0.f, 1e-3f);
  }
  // Each bundle is its own object: setting one value leaves the others alone.
  Item* a = factory.CreateMoneyItem({0, 0, 0}, 5);
  Item* b = factory.CreateMoneyItem({0, 0, 0}, 9);
  EXPECT_EQ(a->GetProperty<MoneyProperty>()->Cost, 5);
  EXPECT_EQ(b->GetProperty<MoneyProperty>()->Cost, 9);
}

TEST_F(MoneyFactoryTest, ATemplateWithoutAMoneyPropertyIsReported) {
  // This prefab has an Item but no MoneyProperty, so the factory can instantiate it yet finds
  // nowhere to store the cost of 10.
  world->RegisterPrefab(kMoney, [](engine::Engine& e) {
    engine::GameObject* go = e.CreateGameObject("NotMoney");
    go->AddComponent<Item>();
    return go;
  });
  MoneyFactory factory(assets);
  Item* item = factory.CreateMoneyItem({0, 0, 0}, 10);
  ASSERT_NE(item, nullptr);
  EXPECT_TRUE(log.Contains("MoneyFactory: the template at Items/Res/Money has no MoneyProperty"));
}

}  // namespace
}  // namespace create_testing
