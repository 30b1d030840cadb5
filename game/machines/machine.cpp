#include "game/machines/machine.h"

#include "game/persistence/save_load_service_by_tovrin.h"
#include "game/ui/popup.h"

namespace IdleByTovrin::GameLogic {

using Assets::Core::Infrastructure::Services::AllServices;
using Internal::Infrastructure::Services::SaveLoad::ISaveLoadServiceByTovrin;

void Machine::Awake() {
  _saveLoadService = AllServices::Instance().Single<ISaveLoadServiceByTovrin>();
  // Both forms start hidden; Start shows the one the stored state asks for.
  if (_openForm) _openForm->gameObject()->SetActive(false);
  if (_createForm) _createForm->gameObject()->SetActive(false);
  _saveKeyPrefix = std::string(SaveKeyPrefixBase) + gameObject()->name();
  LoadData();
}

void Machine::Initialize() {
  if (_isCreated)
    CreateMachine();
  else if (_isOpen)
    OpenMachine();
}

void Machine::OpenMachine() {
  if (_isCreated) return;
  _isOpen = true;
  if (_openForm) _openForm->Activate();
  SaveData();
  OpenMachineEvent.Raise(this);
}

void Machine::CreateMachine() {
  _isOpen = true;
  _isCreated = true;
  if (_openForm) _openForm->Deactivate();
  if (_createForm) _createForm->Activate();
  SaveData();
  CreateMachineEvent.Raise(this);
}

void Machine::LoadData() {
  int stored = 0;
  _isOpen = _saveLoadService && _saveLoadService->TryLoadInt(_saveKeyPrefix + _isOpenSaveKey, stored) && stored == 1;
  stored = 0;
  _isCreated =
      _saveLoadService && _saveLoadService->TryLoadInt(_saveKeyPrefix + _isCreatedSaveKey, stored) && stored == 1;
  if (_defaultCreated) {
    _isOpen = true;
    _isCreated = true;
  } else if (_defaultOpen) {
    _isOpen = true;
  }
}

void Machine::SaveData() {
  if (!_saveLoadService) return;
  // A stored flag other than 0 or 1 reads as not set, but it is not the game's to erase: a false flag
  // leaves it as it is, and only the player setting the flag replaces it with 1.
  auto save = [this](const std::string& key, bool value) {
    int stored = 0;
    if (!value && _saveLoadService->TryLoadInt(key, stored) && stored != 0 && stored != 1) return;
    _saveLoadService->SaveInt(key, value ? 1 : 0);
  };
  save(_saveKeyPrefix + _isOpenSaveKey, _isOpen);
  save(_saveKeyPrefix + _isCreatedSaveKey, _isCreated);
}

}  // namespace IdleByTovrin::GameLogic
