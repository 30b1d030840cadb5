#pragma once
// One machine of the yard: hidden, open (its purchase zone shows) or created (bought and working).
// Both flags are stored under "Machine_" + the object's name + "IsOpen" / "IsCreated" and replayed in
// Start, raising the events again, so listeners that subscribed in Awake rebuild the unlock chain.
#include <string>

#include "engine/core/event.h"
#include "engine/core/object.h"

namespace Internal::Infrastructure::Services::SaveLoad {
class ISaveLoadServiceByTovrin;
}
namespace Internal::Utils {
class AnimatedActivator;
}

namespace IdleByTovrin::GameLogic {

class Machine : public engine::Component {
 public:
  static constexpr const char* SaveKeyPrefixBase = "Machine_";
  static constexpr const char* _isOpenSaveKey = "IsOpen";
  static constexpr const char* _isCreatedSaveKey = "IsCreated";

  engine::Event<Machine*> CreateMachineEvent;
  engine::Event<Machine*> OpenMachineEvent;

  engine::Ref<Internal::Utils::AnimatedActivator> _openForm;
  engine::Ref<Internal::Utils::AnimatedActivator> _createForm;
  bool _defaultOpen = false;
  bool _defaultCreated = false;

  void Awake() override;
  void Start() override { Initialize(); }

  // A created machine ignores OpenMachine; creating also opens.
  virtual void OpenMachine();
  virtual void CreateMachine();

  bool IsOpen() const { return _isOpen; }
  bool IsCreated() const { return _isCreated; }
  const std::string& SaveKeyPrefix() const { return _saveKeyPrefix; }

 protected:
  virtual void Initialize();
  virtual void LoadData();
  virtual void SaveData();

  Internal::Infrastructure::Services::SaveLoad::ISaveLoadServiceByTovrin* _saveLoadService = nullptr;
  std::string _saveKeyPrefix;
  bool _isOpen = false;
  bool _isCreated = false;
};

}  // namespace IdleByTovrin::GameLogic
