/*
 * Forwards each prefab request to the current engine, looked up per call rather than stored.
 */
#include "game/infrastructure/asset_management/asset_provider.h"

namespace Assets::Core::AssetManagament {

engine::GameObject* AssetProvider::Instantiate(std::string_view path) { return engine::Engine::Current().Instantiate(path); }

engine::GameObject* AssetProvider::Instantiate(std::string_view path, engine::Transform* parent) {
  return engine::Engine::Current().Instantiate(path, parent);
}

// The public typed Instantiate is a template and so cannot be virtual; it reaches the
// implementation through this method.
engine::GameObject* AssetProvider::InstantiateAt(std::string_view path, const engine::Vector3& point) {
  return engine::Engine::Current().Instantiate(path, point, engine::QuatIdentity());
}

}  // namespace Assets::Core::AssetManagament
