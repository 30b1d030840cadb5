#pragma once
// Creates money bundles of a given value for the machines that pay out.
#include "engine/core/math.h"
#include "game/infrastructure/asset_management/asset_provider.h"
#include "game/infrastructure/services/all_services.h"

namespace Core::CollectableItems::Items {
class Item;
}

namespace Core::CollectableItems::Items::Factorys {

class IMoneyFactory : public Assets::Core::Infrastructure::Services::IService {
 public:
  // A money item worth `cost` at `at` with no rotation; nullptr when the money template is missing.
  virtual Item* CreateMoneyItem(const engine::Vector3& at, int cost) = 0;
};

class MoneyFactory final : public IMoneyFactory {
 public:
  explicit MoneyFactory(Assets::Core::AssetManagament::IAssetProvider* assetProvider)
      : _assetProvider(assetProvider) {}

  Item* CreateMoneyItem(const engine::Vector3& at, int cost) override;

 private:
  Assets::Core::AssetManagament::IAssetProvider* _assetProvider;
};

}  // namespace Core::CollectableItems::Items::Factorys
