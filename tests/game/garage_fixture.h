/*
 * Prepares a world that reads the real catalogue from the source tree and assembles cars from
 * chosen random seeds. SetUp points the data root at those assets, registers loaders and prefabs,
 * then chains the services: the provider feeds the factory, and both feed the detail service. A
 * test finds a seed with SeedWhere, which replays a car's draws, and passes it to MakeCar to get a
 * car with those draws. The data root, its cache and the random generator are shared static state,
 * so the root is restored and the cache cleared in TearDown.
 */
#pragma once
// A world with the garage's templates registered, the shipped catalogue loaded and a detail service in
// the registry, for the car model and catalogue tests.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "content/cars_content.h"
#include "content/garage_content.h"
#include "content/items_content.h"
#include "engine/core/random.h"
#include "engine/data/data_assets.h"
#include "fixture.h"
#include "game/garage/model/car.h"
#include "game/garage/model/detail_service.h"
#include "game/infrastructure/asset_management/asset_path.h"
#include "game/infrastructure/asset_management/asset_provider.h"
#include "game/infrastructure/factory/game_factory.h"

namespace garage_testing {

using Assets::Core::AssetManagament::AssetProvider;
using Assets::Core::AssetManagament::IAssetProvider;
using Assets::Core::Cars::Car;
using Assets::Core::Cars::DetailService;
using Assets::Core::Infrastructure::Factory::GameFactory;

class CatalogueWorld : public testing_support::GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    previousRoot = engine::DataAssets::Root();
    engine::DataAssets::SetRoot(std::string(SCRAPYARD_SOURCE_DIR) + "/assets");
    // Cleared after the root changes, so data cached under the previous root is not served as the
    // shipped catalogue.
    engine::DataAssets::ClearCache();
    content::RegisterGarageDataLoaders();
    content::RegisterGaragePrefabs(*world);
    content::RegisterItemPrefabs(*world);
    content::RegisterCarPrefabs(*world);
    // The order follows the constructors: the factory takes the provider, and the detail service
    // takes both. The registry receives ownership and the fixture keeps the returned pointers.
    assets = services().RegisterSingle<IAssetProvider>(std::make_unique<AssetProvider>());
    factory = services().RegisterSingle<GameFactory>(std::make_unique<GameFactory>(assets));
    details = services().RegisterSingle<DetailService>(std::make_unique<DetailService>(factory, assets));
  }
  void TearDown() override {
    // The world goes first, while the catalogue it was built from is still cached. The root is
    // restored last.
    GameTest::TearDown();
    engine::DataAssets::ClearCache();
    engine::DataAssets::SetRoot(previousRoot);
  }

  // The three draws a car makes while it assembles itself, in order: wheels 0..4, doors 0..2, hood 0..9.
  struct Draws {
    int wheels, doors, hood;
  };
  static Draws DrawsOf(uint64_t seed) {
    // This reseeds the shared generator, so earlier random state is lost. The ranges and their
    // order must match the car's own draws, or SeedWhere would pick seeds that give a different
    // car.
    engine::Random::InitState(seed);
    Draws d;
    d.wheels = engine::Random::Range(0, 5);
    d.doors = engine::Random::Range(0, 3);
    d.hood = engine::Random::Range(0, 10);
    return d;
  }
  // A seed whose draws satisfy pred.
  template <class Pred>
  static uint64_t SeedWhere(Pred pred) {
    // Seeds are tried upwards from 1, so a predicate gets the same seed on each run. There are 5 *
    // 3 * 10 = 150 combinations, far fewer than the seeds tried.
    for (uint64_t seed = 1; seed < 100000; ++seed)
      if (pred(DrawsOf(seed))) return seed;
    // The failure is recorded but does not stop the test, so a usable seed is still returned.
    ADD_FAILURE() << "no seed found";
    return 1;
  }
  Car* MakeCar(uint64_t seed) {
    // Seeding comes directly before Instantiate, because a draw in between would shift the wheels,
    // doors and hood.
    engine::Random::InitState(seed);
    engine::GameObject* go = world->Instantiate(Assets::Core::Infrastructure::AssetPath::GRANTA);
    return go ? go->GetComponent<Car>() : nullptr;
  }
  int LinesWith(const std::string& text) const {
    // Counts lines equal to the whole text; a line that merely contains it does not count.
    return static_cast<int>(std::count(log.lines().begin(), log.lines().end(), text));
  }

  std::string previousRoot;
  IAssetProvider* assets = nullptr;
  GameFactory* factory = nullptr;
  DetailService* details = nullptr;
};

}  // namespace garage_testing
