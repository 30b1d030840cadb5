/*
 * Gives item tests a seeded world and short ways to build what they act on. SetUp runs the base
 * fixture's set-up first, because the world, the services and the log come from there, and then
 * keeps the asset provider in assets. A test makes settings, hands them to RegisterFactory, which
 * passes assets on and so needs SetUp to have run, and adds collections with MakeCollection. The
 * counting helpers then read the outcome back from the world's objects and the log's lines.
 */
#pragma once
// A world with the item templates registered, an asset provider in the registry and helpers to put an
// items factory with chosen settings beside it, for the creation, loot and sink tests.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "content/items_content.h"
#include "engine/core/random.h"
#include "engine/physics/physics.h"
#include "fixture.h"
#include "game/infrastructure/asset_management/asset_provider.h"
#include "game/items/create/items_factory.h"
#include "game/items/create/items_spawn_settings.h"
#include "game/items/create/money_factory.h"
#include "game/items/item.h"
#include "game/items/item_property.h"
#include "game/items/items_collection.h"

namespace create_testing {

using Assets::Core::AssetManagament::AssetProvider;
using Assets::Core::AssetManagament::IAssetProvider;
using Core::CollectableItems::ItemsCollection;
using Core::CollectableItems::Items::Item;
using Core::CollectableItems::Items::Factorys::IItemsFactory;
using Core::CollectableItems::Items::Factorys::IMoneyFactory;
using Core::CollectableItems::Items::Factorys::ItemsFactory;
using Core::CollectableItems::Items::Factorys::ItemSpawnData;
using Core::CollectableItems::Items::Factorys::ItemsSpawnSettings;
using Core::CollectableItems::Items::Factorys::MoneyFactory;
using namespace Core::CollectableItems::Items::Properties;

inline constexpr const char* kCar = "Items/Cars/Car";
inline constexpr const char* kScrapCar = "Items/Cars/ScrapCar";
inline constexpr const char* kDetail = "Items/Details/Detail";
inline constexpr const char* kWheel = "Items/Details/Wheel";
inline constexpr const char* kSpoiler = "Items/Details/Spoiler";
inline constexpr const char* kMoney = "Items/Res/Money";

class CreateWorld : public testing_support::GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    // A fixed seed makes the random draws repeat from run to run, so a test may rely on their
    // outcome.
    engine::Random::InitState(20240611);
    content::RegisterItemPrefabs(*world);
    assets = services().RegisterSingle<IAssetProvider>(std::make_unique<AssetProvider>());
  }
  void TearDown() override {
    GameTest::TearDown();
  }

  static ItemsSpawnSettings Settings(float carChance, std::vector<ItemSpawnData> cars,
                                     std::vector<ItemSpawnData> scrapCars, std::vector<ItemSpawnData> details) {
    ItemsSpawnSettings s;
    s._spawnCarChance = carChance;
    s._carsSpawnData = std::move(cars);
    s._scrapCarsSpawnData = std::move(scrapCars);
    s._detailsSpawnData = std::move(details);
    return s;
  }
  // One template of each kind, as a yard has them.
  static ItemsSpawnSettings YardSettings(float carChance = 0.5f) {
    return Settings(carChance, {{kCar, 1}}, {{kScrapCar, 1}}, {{kDetail, 1}, {kWheel, 1}, {kSpoiler, 1}});
  }
  // The registry takes over the factory, so the returned pointer is for use and must not be
  // deleted by the test.
  ItemsFactory* RegisterFactory(ItemsSpawnSettings settings) {
    return services().RegisterSingle<IItemsFactory>(std::make_unique<ItemsFactory>(assets, std::move(settings)));
  }

  ItemsCollection* MakeCollection(const std::string& name, int size) {
    world->BeginBuild();
    auto* c = world->CreateGameObject(name)->AddComponent<ItemsCollection>();
    // Set before EndBuild, so whatever the end of the build starts already finds the final size.
    c->_size = size;
    world->EndBuild();
    return c;
  }

  // Live objects with this name (not queued for destruction).
  int CountObjects(const std::string& name) const {
    int n = 0;
    // Empty slots are skipped before their name is read; the whole condition adds 1 or 0.
    for (const auto& go : world->objects()) n += go && !go->isDestroying() && go->name() == name;
    return n;
  }
  int CountLog(const std::string& line) const {
    int n = 0;
    for (const std::string& l : log.lines()) n += l == line;
    return n;
  }
  int CountLogStartingWith(const std::string& prefix) const {
    int n = 0;
    // With a start position of 0, rfind can match at the very beginning only, so a line holding
    // the prefix further in is not counted.
    for (const std::string& l : log.lines()) n += l.rfind(prefix, 0) == 0;
    return n;
  }

  IAssetProvider* assets = nullptr;
};

}  // namespace create_testing
