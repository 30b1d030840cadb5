#pragma once
// Builds the few fixed scene objects that code creates by name. The garage, car, pump and spoiler
// builders join when their content exists.
#include "engine/core/object.h"
#include "game/infrastructure/asset_management/asset_provider.h"

namespace Assets::Core::Infrastructure::Factory {

class GameFactory final : public Services::IService {
 public:
  explicit GameFactory(AssetManagament::IAssetProvider* assetProvider) : _assetProvider(assetProvider) {}
  engine::GameObject* Create(std::string_view path) { return _assetProvider->Instantiate(path); }
  engine::GameObject* CreateHud();

 private:
  AssetManagament::IAssetProvider* _assetProvider;
};

}  // namespace Assets::Core::Infrastructure::Factory
