#pragma once
// A thin front to the engine's prefabs (scene-object templates by resource path) and data assets.
// Data assets need their C++ type to be parsed, so the typed getters are the only data-asset calls.
#include <string_view>
#include <vector>

#include "engine/core/engine.h"
#include "engine/data/data_assets.h"
#include "game/infrastructure/services/all_services.h"

namespace Assets::Core::AssetManagament {

class IAssetProvider : public Infrastructure::Services::IService {
 public:
  // nullptr when nothing is registered under the path (the engine logs it).
  virtual engine::GameObject* Instantiate(std::string_view path) = 0;
  virtual engine::GameObject* Instantiate(std::string_view path, engine::Transform* parent) = 0;
  // At a world position, with no rotation; the T component of the new object (nullptr if it has none).
  template <class T>
  T* Instantiate(std::string_view path, const engine::Vector3& point) {
    engine::GameObject* go = InstantiateAt(path, point);
    return go ? go->GetComponent<T>() : nullptr;
  }
  // nullptr when there is no such asset; a malformed asset throws engine::DataError.
  template <class T>
  const T* GetDataAsset(std::string_view path) {
    return engine::DataAssets::Load<T>(path);
  }
  template <class T>
  std::vector<const T*> GetDataAssets(std::string_view folder) {
    return engine::DataAssets::LoadAll<T>(folder);
  }

 protected:
  virtual engine::GameObject* InstantiateAt(std::string_view path, const engine::Vector3& point) = 0;
};

class AssetProvider final : public IAssetProvider {
 public:
  engine::GameObject* Instantiate(std::string_view path) override;
  engine::GameObject* Instantiate(std::string_view path, engine::Transform* parent) override;
  using IAssetProvider::Instantiate;

 protected:
  engine::GameObject* InstantiateAt(std::string_view path, const engine::Vector3& point) override;
};

}  // namespace Assets::Core::AssetManagament
