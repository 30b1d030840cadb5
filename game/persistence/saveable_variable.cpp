/*
 * Ties one integer to one key of the save service. Initialize builds the key and loads the value
 * once; SetValue then clamps, stores and announces each change, in that order. Without a save
 * service the value starts at its default and is not stored.
 */
#include "game/persistence/saveable_variable.h"

#include <algorithm>

#include "game/persistence/save_load_service_by_tovrin.h"

namespace IdleByTovrin::GameLogic {

using Assets::Core::Infrastructure::Services::AllServices;
using Internal::Infrastructure::Services::SaveLoad::ISaveLoadServiceByTovrin;

void SaveableVariable::Awake() { _saveLoadService = AllServices::Instance().Single<ISaveLoadServiceByTovrin>(); }

void SaveableVariable::Initialize() {
  if (_isInit) return;
  // Called from other components' Start, possibly before our own Awake ran in a build order quirk.
  if (!_saveLoadService) _saveLoadService = AllServices::Instance().Single<ISaveLoadServiceByTovrin>();
  GenerateKey();
  LoadValue();
  _isInit = true;
}

void SaveableVariable::GenerateKey() {
  engine::Transform* parent = transform().parent();
  if (_concatParentObjectNameToSaveKey && parent)
    _saveKey = parent->gameObject()->name() + "_" + _valueName;
  else
    _saveKey = _valueName;
}

void SaveableVariable::LoadValue() {
  int stored = _saveLoadService ? _saveLoadService->LoadInt(_saveKey, _defaultValue) : _defaultValue;
  // Through SetValue, so a loaded value is also clamped, written back and announced.
  SetValue(stored);
}

void SaveableVariable::SetValue(int value) {
  // The inner max keeps the upper bound from falling below 0, which std::clamp requires.
  _value = std::clamp(value, 0, std::max(0, _maxValue));
  Save();
  ValueChangedEvent.Raise(_value);
}

void SaveableVariable::Save() {
  if (_saveLoadService) _saveLoadService->SaveInt(_saveKey, _value);
}

}  // namespace IdleByTovrin::GameLogic
