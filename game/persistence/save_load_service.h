#pragma once
// The common save cycle: participants register themselves when constructed; all of them load once at
// start-up and save together when asked (one minute after start-up, on parking changes, on leaving the
// game-loop state).
#include <vector>

#include "engine/reactive/reactive.h"
#include "game/infrastructure/services/all_services.h"

namespace Assets::Core::Infrastructure::Services {

class ISaveLoad {
 public:
  virtual ~ISaveLoad() = default;
  virtual void Save() = 0;
  virtual void Load() = 0;
};

class SaveLoadService final : public IService {
 public:
  static constexpr float AutoSaveDelaySeconds = 60.f;

  SaveLoadService();
  ~SaveLoadService() override;

  void Register(ISaveLoad* saveLoad);
  void Load();
  void Save();
  // Save, then ask the store for a flush at once (without waiting for the disk): for changes a crash
  // must not lose, such as a car parked or taken away.
  void SaveNow();
  size_t ParticipantCount() const { return _saveLoadList.size(); }

 private:
  std::vector<ISaveLoad*> _saveLoadList;  // not owned; participants are services that live as long
  engine::CompositeDisposable _disposables;
};

}  // namespace Assets::Core::Infrastructure::Services
