#include "game/persistence/persistent_progress_service.h"

#include "engine/prefs/preference_store.h"

namespace Assets::Core::Infrastructure::Services {

PersistentProgressService::PersistentProgressService(SaveLoadService* saveLoadService) {
  saveLoadService->Register(this);
}

// Written straight into the store; it reaches the disk with the next flush.
void PersistentProgressService::Save() { engine::PreferenceStore::Current()->SetInt(LevelSaveKey, _level); }

void PersistentProgressService::Load() {
  auto* store = engine::PreferenceStore::Current();
  _level = store->HasKey(LevelSaveKey) ? store->GetInt(LevelSaveKey, 1) : 1;
}

}  // namespace Assets::Core::Infrastructure::Services
