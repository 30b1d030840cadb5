#pragma once
// A bare engine world for the item tests: objects built the way a scene builds them (fields set inside
// a build scope, Awake at its end) and a log the test can read.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "game/items/item.h"
#include "game/items/item_filter.h"
#include "game/items/item_property.h"
#include "game/items/items_collection.h"

namespace items_testing {

using Core::CollectableItems::ItemsCollection;
using Core::CollectableItems::Items::Item;
using Core::CollectableItems::Items::Filters::ItemFilter;
using Core::CollectableItems::Items::Properties::DetailType;
using Core::CollectableItems::Items::Properties::DetailTypeProperty;
using Core::CollectableItems::Items::Properties::ItemProperty;
using Core::CollectableItems::Items::Properties::MoneyProperty;
using Core::CollectableItems::Items::Properties::RarityProperty;
using Core::CollectableItems::Items::Properties::ScrapCarProperty;

// A class that derives from a general property: a distinct property, never a match for its base.
class BonusMoneyProperty : public MoneyProperty {};

class ItemsWorld : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::AddLogSink(&log);
    world = std::make_unique<engine::Engine>();
  }
  void TearDown() override {
    world.reset();
    engine::RemoveLogSink(&log);
  }
  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) world->Tick(1.f / 60.f);
  }

  Item* MakeItem(const std::string& name, const std::function<void(engine::GameObject*)>& props = {},
                 engine::Transform* parent = nullptr) {
    world->BeginBuild();
    engine::GameObject* go = world->CreateGameObject(name, parent);
    if (props) props(go);
    Item* item = go->AddComponent<Item>();
    world->EndBuild();
    return item;
  }
  Item* MakeMoney(const std::string& name, int cost) {
    return MakeItem(name, [cost](engine::GameObject* go) { go->AddComponent<MoneyProperty>()->Cost = cost; });
  }
  Item* MakeDetail(const std::string& name, DetailType type) {
    return MakeItem(name, [type](engine::GameObject* go) { go->AddComponent<DetailTypeProperty>()->_type = type; });
  }
  ItemsCollection* MakeCollection(const std::string& name, int size, engine::Transform* parent = nullptr) {
    world->BeginBuild();
    engine::GameObject* go = world->CreateGameObject(name, parent);
    auto* c = go->AddComponent<ItemsCollection>();
    c->_size = size;
    world->EndBuild();
    return c;
  }

  engine::MemoryLogSink log;
  std::unique_ptr<engine::Engine> world;
};

}  // namespace items_testing
