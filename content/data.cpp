#include "content/content.h"
#include "content/garage_content.h"
#include "content/items_content.h"
#include "content/options_content.h"
#include "content/physics_content.h"
#include "content/settings.h"
#include "content/yard_camera.h"
#include "content/yard_settings.h"
#include "engine/data/data_assets.h"
#include "game/items/create/items_spawn_settings.h"

namespace content {

namespace {
void RegisterLoaders() {
  engine::DataAssets::RegisterLoader<BootstrapSettings>([](const engine::JsonNode& n) {
    BootstrapSettings s;
    s.curtainDuration = n.FloatIn("curtainDuration", 0.f, 10.f);
    s.sceneId = n.IntIn("sceneId", 0, 100);
    return s;
  });
}

// Every shipped asset, loaded once at start-up so a bad file is reported before the game runs.
template <class T>
const T& Require(const char* path) {
  const T* t = engine::DataAssets::Load<T>(path);
  if (!t) {
    std::string file = engine::DataAssets::Root() + "/" + path + ".json";
    throw engine::DataError(file, "", file + ": cannot open file");
  }
  return *t;
}
}  // namespace

void LoadDataAssets() {
  RegisterLoaders();
  RegisterItemDataLoaders();
  RegisterPhysicsDataLoaders();
  RegisterYardDataLoaders();
  RegisterYardCameraLoader();
  RegisterOptionDataLoaders();
  RegisterGarageDataLoaders();
  Require<BootstrapSettings>(BootstrapSettings::Path);
  Require<Core::CollectableItems::Items::Factorys::ItemsSpawnSettings>(
      Core::CollectableItems::Items::Factorys::ItemsSpawnSettings::Path);
  Require<PhysicsLayerSettings>(PhysicsLayerSettings::Path);
  RequireYardData();
  YardCamera();
  RequireOptionData();
  RequireGarageData();
}

const BootstrapSettings& Bootstrap() { return Require<BootstrapSettings>(BootstrapSettings::Path); }

}  // namespace content
