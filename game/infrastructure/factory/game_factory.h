#pragma once
// Builds the few fixed scene objects that code creates by name, each from its fixed path. The pump
// joins with the wheel stages.
#include "engine/core/object.h"
#include "game/infrastructure/asset_management/asset_provider.h"

namespace Assets::Core::Cars {
class Spoiler;
}
namespace Assets::Core::Infrastructure {
class Garage;
}
namespace Core::CollectableItems::Items {
class Item;
}

namespace Assets::Core::Infrastructure::Factory {

class GameFactory final : public Services::IService {
 public:
  explicit GameFactory(AssetManagament::IAssetProvider* assetProvider) : _assetProvider(assetProvider) {}
  engine::GameObject* Create(std::string_view path) { return _assetProvider->Instantiate(path); }
  engine::GameObject* CreateHud();
  // The component of the new object; nullptr when the template is missing or lacks it.
  Garage* CreateGarage();
  ::Core::CollectableItems::Items::Item* CreateCar();
  Cars::Spoiler* CreateSpoiler();

 private:
  AssetManagament::IAssetProvider* _assetProvider;
};

}  // namespace Assets::Core::Infrastructure::Factory
