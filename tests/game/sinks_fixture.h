#pragma once
// End-point collections: items arrive the way a mover confirms them (registered, then added).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "create_fixture.h"
#include "game/items/sinks/items_destroyer.h"
#include "game/items/sinks/resources_collector.h"
#include "game/persistence/money_service.h"
#include "game/persistence/save_load_service.h"

namespace sinks_testing {

using namespace create_testing;
using Assets::Core::Infrastructure::Services::MoneyService;
using Assets::Core::Infrastructure::Services::SaveLoadService;
using Core::CollectableItems::Items::ItemsBehaviours::ItemsDestroyer;
using Core::CollectableItems::Items::ItemsBehaviours::ResourcesCollector;

// Counts how often its object is switched on: an effect that plays when enabled.
class PlayCounter final : public engine::Component {
 public:
  int plays = 0;
  void OnEnable() override { ++plays; }
};

class SinksWorld : public CreateWorld {
 protected:
  Item* Make(const char* path) { return assets->Instantiate<Item>(path, {0, 0, 0}); }
  Item* MakeMoneyWorth(int cost) {
    Item* item = Make(kMoney);
    item->GetProperty<MoneyProperty>()->Cost = cost;
    return item;
  }
  // A hand-made item carrying both a money value and a wheel type.
  Item* MoneyWheel(int cost) {
    world->BeginBuild();
    engine::GameObject* go = world->CreateGameObject("MoneyWheel");
    go->AddComponent<MoneyProperty>()->Cost = cost;
    go->AddComponent<DetailTypeProperty>()->_type = DetailType::WHEEL;
    Item* item = go->AddComponent<Item>();
    world->EndBuild();
    return item;
  }
  static void Arrive(ItemsCollection* c, Item* item) {
    ASSERT_TRUE(c->TryRegisterItem(item, true));
    ASSERT_TRUE(c->TryAddItem(item));
  }
};

}  // namespace sinks_testing
