/*
 * Keeps the current level in memory and registers with the save service, whose cycle loads and
 * stores it.
 */
#pragma once
#include "game/persistence/save_load_service.h"

namespace Assets::Core::Infrastructure::Services {

class PersistentProgressService final : public IService, public ISaveLoad {
 public:
  static constexpr const char* LevelSaveKey = "Level";

  explicit PersistentProgressService(SaveLoadService* saveLoadService);
  int Level() const { return _level; }
  void SetLevel(int level) { _level = level; }
  void Save() override;
  void Load() override;

 private:
  // Stays 0 until Load or SetLevel; with nothing stored, Load gives 1.
  int _level = 0;
};

}  // namespace Assets::Core::Infrastructure::Services
