/*
 * Turns the spawn settings into items. Construction flattens each settings list into an array of
 * weights and its sum; a create call then draws a number up to that sum, maps it to an index and
 * instantiates the template at that index. The arrays and the settings lists share their indices,
 * so they must stay in step. Creating by id skips the draw.
 */
#include "game/items/create/items_factory.h"

#include <algorithm>
#include <string>
#include <utility>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "game/infrastructure/asset_management/asset_path.h"
#include "game/items/item.h"

namespace Core::CollectableItems::Items::Factorys {

using Assets::Core::AssetManagament::IAssetProvider;

namespace {
// Negative weights are refused by the asset's loader; settings made in code count them as 0.
float BuildList(const std::vector<ItemSpawnData>& data, std::vector<float>& chances) {
  chances.clear();
  chances.reserve(data.size());
  float sum = 0.f;
  for (const ItemSpawnData& d : data) {
    const float w = std::max(d.Chance, 0.f);
    // Zero weights are stored too, so an index into chances is also valid in data.
    chances.push_back(w);
    sum += w;
  }
  return sum;
}
}  // namespace

ItemsFactory::ItemsFactory(IAssetProvider* assetProvider) : _assetProvider(assetProvider) {
  const auto* settings =
      _assetProvider->GetDataAsset<ItemsSpawnSettings>(Assets::Core::AssetManagament::AssetPath::ItemSpawnSettings);
  if (settings)
    _itemsSpawnSettings = *settings;
  else
    engine::Log(std::string("ItemsFactory: no spawn settings at ") +
                Assets::Core::AssetManagament::AssetPath::ItemSpawnSettings + ", no items can be created");
  BuildChances();
}

ItemsFactory::ItemsFactory(IAssetProvider* assetProvider, ItemsSpawnSettings settings)
    : _assetProvider(assetProvider), _itemsSpawnSettings(std::move(settings)) {
  BuildChances();
}

// Runs at the end of both constructors, once the settings are in place. Changing the settings
// lists afterwards would leave weights and sums stale.
void ItemsFactory::BuildChances() {
  _carsChancesSum = BuildList(_itemsSpawnSettings._carsSpawnData, _carsChances);
  _scrapCarsChancesSum = BuildList(_itemsSpawnSettings._scrapCarsSpawnData, _scrapCarsChances);
  _detailsChancesSum = BuildList(_itemsSpawnSettings._detailsSpawnData, _detailsChances);
}

// With weights {2, 0, 3} and sum 5, r = 1.9 gives index 0, r = 2 gives index 2 because 2 < 2
// fails, and r = 5 passes the whole loop and returns the last positive index, 2.
int ItemsFactory::PickIndex(const std::vector<float>& chances, float sum, float r) {
  float running = 0.f;
  int lastPositive = -1;
  for (size_t i = 0; i < chances.size(); ++i) {
    if (!(chances[i] > 0.f)) continue;
    running += chances[i];
    lastPositive = static_cast<int>(i);
    if (r < running) return lastPositive;
  }
  // Only a draw at the very top of [0, sum] gets here (or a sum that does not match the list).
  return sum > 0.f ? lastPositive : -1;
}

Item* ItemsFactory::CreateWeighted(const std::vector<ItemSpawnData>& data, const std::vector<float>& chances,
                                   float sum, const engine::Vector3& at, const char* kind, bool& reported) {
  // Written as a negation so that a NaN sum is refused as well.
  if (!(sum > 0.f)) {
    if (!reported) {
      reported = true;
      engine::Log(std::string("ItemsFactory: no ") + kind + " to create, their weights in " +
                  Assets::Core::AssetManagament::AssetPath::ItemSpawnSettings + " sum to 0");
    }
    return nullptr;
  }
  const int index = PickIndex(chances, sum, engine::Random::Range(0.f, sum));
  if (index < 0) return nullptr;
  return _assetProvider->Instantiate<Item>(data[static_cast<size_t>(index)].Template, at);
}

Item* ItemsFactory::CreateCarItem(const engine::Vector3& at) {
  return CreateWeighted(_itemsSpawnSettings._carsSpawnData, _carsChances, _carsChancesSum, at, "cars",
                        _carsReported);
}

// Weights play no part here: a car with Chance 0, which no draw picks, can still be created by its
// id.
Item* ItemsFactory::CreateCarItem(int id) {
  const auto& cars = _itemsSpawnSettings._carsSpawnData;
  if (id < 0 || static_cast<size_t>(id) >= cars.size()) {
    engine::Log("ItemsFactory: no car with id " + std::to_string(id));
    return nullptr;
  }
  engine::GameObject* go = _assetProvider->Instantiate(cars[static_cast<size_t>(id)].Template);
  return go ? go->GetComponent<Item>() : nullptr;
}

Item* ItemsFactory::CreateResourceItem(const engine::Vector3& at) {
  return CreateWeighted(_itemsSpawnSettings._detailsSpawnData, _detailsChances, _detailsChancesSum, at, "details",
                        _detailsReported);
}

Item* ItemsFactory::CreateScrapCarItem(const engine::Vector3& at) {
  return CreateWeighted(_itemsSpawnSettings._scrapCarsSpawnData, _scrapCarsChances, _scrapCarsChancesSum, at,
                        "scrap cars", _scrapCarsReported);
}

Item* ItemsFactory::CreateCarLootItem(const engine::Vector3& at) {
  // A float draw includes 1, so a chance of 1 is made certain explicitly.
  const float r = engine::Random::Range(0.f, 1.f);
  const float chance = _itemsSpawnSettings._spawnCarChance;
  // With a chance of 0.25, r = 0.1 makes a whole car and r = 0.25 a scrap car; a chance of 0
  // always makes scrap. If the chosen kind has no weights the result is null, with no fallback to
  // the other kind.
  return r < chance || chance >= 1.f ? CreateCarItem(at) : CreateScrapCarItem(at);
}

}  // namespace Core::CollectableItems::Items::Factorys
