/*
 * Runs the save cycle over the registered participants in registration order. Save only has them
 * write their values; SaveNow then also asks the preference store for a flush, which the timed
 * Save does not.
 */
#include "game/persistence/save_load_service.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/prefs/preference_store.h"

namespace Assets::Core::Infrastructure::Services {

SaveLoadService::SaveLoadService() {
  _disposables.Add(engine::Timer(AutoSaveDelaySeconds).Subscribe([this](int64_t) { Save(); }));
}

// The timer's callback captures this, so its subscription must end here.
SaveLoadService::~SaveLoadService() { _disposables.Dispose(); }

void SaveLoadService::Register(ISaveLoad* saveLoad) {
  // Null and repeated registrations are ignored, so a participant is called once per walk.
  if (!saveLoad || std::find(_saveLoadList.begin(), _saveLoadList.end(), saveLoad) != _saveLoadList.end()) return;
  _saveLoadList.push_back(saveLoad);
}

void SaveLoadService::Load() {
  engine::Log("LOADING....");
  // By index, re-reading the size: a participant registered during the walk is reached in it.
  for (size_t i = 0; i < _saveLoadList.size(); ++i) _saveLoadList[i]->Load();
}

void SaveLoadService::Save() {
  engine::Log("SAVING....");
  for (size_t i = 0; i < _saveLoadList.size(); ++i) _saveLoadList[i]->Save();
}

}  // namespace Assets::Core::Infrastructure::Services

namespace Assets::Core::Infrastructure::Services {

void SaveLoadService::SaveNow() {
  Save();
  engine::PreferenceStore::Current()->RequestFlush();
}

}  // namespace Assets::Core::Infrastructure::Services
