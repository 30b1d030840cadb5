#pragma once
// A persisted upgradeable integer with a maximum that announces every write (also of an unchanged
// value) to its listeners.
#include <string>

#include "engine/core/event.h"
#include "engine/core/object.h"

namespace Internal::Infrastructure::Services::SaveLoad {
class ISaveLoadServiceByTovrin;
}

namespace IdleByTovrin::GameLogic {

class SaveableVariable : public engine::Component {
 public:
  engine::Event<int> ValueChangedEvent;

  std::string _valueName;
  bool _concatParentObjectNameToSaveKey = false;
  int _maxValue = 10;
  int _defaultValue = 0;

  void Awake() override;
  void Start() override { Initialize(); }

  // Other components call this before reading Value in their own Start, which may come first.
  void Initialize();
  int Value() const { return _value; }
  // Clamped to 0..MaxValue, saved at once, announced.
  void SetValue(int value);
  int MaxValue() const { return _maxValue; }
  void Synchronize() { ValueChangedEvent.Raise(_value); }
  void Save();
  const std::string& SaveKey() const { return _saveKey; }
  bool IsInitialized() const { return _isInit; }

 private:
  void GenerateKey();
  void LoadValue();

  std::string _saveKey;
  int _value = 0;
  bool _isInit = false;
  Internal::Infrastructure::Services::SaveLoad::ISaveLoadServiceByTovrin* _saveLoadService = nullptr;
};

}  // namespace IdleByTovrin::GameLogic
