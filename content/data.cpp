/*
 * Ties data asset types to their JSON readers, then loads the shipped assets once, so that a
 * missing one stops start-up with an error naming its file. The two settings types with field
 * tables here register through a shared template; the others use functions from their own headers.
 * Loaders are registered before the first load, and the accessors at the end go through the same
 * checked load.
 */
#include "content/awards_content.h"
#include "content/content.h"
#include "content/garage_content.h"
#include "content/items_content.h"
#include "content/options_content.h"
#include "content/physics_content.h"
#include "content/settings.h"
#include "content/yard_camera.h"
#include "content/yard_settings.h"
#include "content/yard_tutor.h"
#include "engine/data/data_assets.h"
#include "engine/data/field_table.h"
#include "game/items/create/items_spawn_settings.h"

namespace content {

namespace {
constexpr engine::DataField<BootstrapSettings> kBootstrapFields[] = {
    {"curtainDuration", &BootstrapSettings::curtainDuration, 0.f, 10.f, "s"},
    {"sceneId", &BootstrapSettings::sceneId, 0, 100, "scene index"},
};
constexpr engine::DataField<SaveSettings> kSaveFields[] = {
    {"flushIntervalSeconds", &SaveSettings::flushIntervalSeconds, 0.1f, 60.f, "s"},
    {"backupIntervalSeconds", &SaveSettings::backupIntervalSeconds, 10.f, 86400.f, "s"},
    {"backupCount", &SaveSettings::backupCount, 0, 9, "count"},
};

// The loader captures the table by reference, so the array must outlive each later load; the
// constexpr tables above have static storage and do.
template <class T, size_t N>
void RegisterTableLoader(const engine::DataField<T> (&fields)[N]) {
  engine::DataAssets::RegisterLoader<T>([&fields](const engine::JsonNode& n) {
    T s;
    engine::ReadFields(n, s, fields);
    return s;
  });
}

void RegisterLoaders() {
  RegisterTableLoader(kBootstrapFields);
  RegisterTableLoader(kSaveFields);
}

// Every shipped asset, loaded once at start-up so a bad file is reported before the game runs.
template <class T>
const T& Require(const char* path) {
  // Load reports failure as null. It is turned into an exception here, so callers get a plain
  // reference and need no null check.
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
  RegisterYardTutorLoader();
  RegisterOptionDataLoaders();
  RegisterGarageDataLoaders();
  RegisterAwardsRollLoader();
  // The returned references are dropped; the calls are made only for the loading and checking
  // behind them.
  Require<BootstrapSettings>(BootstrapSettings::Path);
  Require<SaveSettings>(SaveSettings::Path);
  Require<Core::CollectableItems::Items::Factorys::ItemsSpawnSettings>(
      Core::CollectableItems::Items::Factorys::ItemsSpawnSettings::Path);
  Require<PhysicsLayerSettings>(PhysicsLayerSettings::Path);
  RequireYardData();
  YardCamera();
  YardTutor();
  RequireOptionData();
  RequireGarageData();
  AwardsRollTuning();
}

const BootstrapSettings& Bootstrap() { return Require<BootstrapSettings>(BootstrapSettings::Path); }

const SaveSettings& Saving() { return Require<SaveSettings>(SaveSettings::Path); }

}  // namespace content
