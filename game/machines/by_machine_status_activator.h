#pragma once
// Shows an object (an upgrade hint, say) while its machine is built and can still be upgraded. Until the
// first change of that wish the object keeps its scene state.
#include <vector>

#include "engine/core/event.h"
#include "engine/core/object.h"

namespace IdleByTovrin::GameLogic {

class Machine;
class SaveableVariable;

class ByMachineStatusActivator : public engine::Component {
 public:
  engine::Ref<Machine> _machine;  // may be empty: then only the variables count
  engine::Ref<engine::GameObject> _activatedObject;
  std::vector<engine::Ref<SaveableVariable>> _saveableVariables;

  void Start() override;
  void OnDestroy() override;

  bool IsActive() const { return _isActive; }

 private:
  void Refresh();
  bool IsFullyUpgraded() const;

  bool _isActive = false;
  std::vector<engine::ScopedConnection> _connections;
};

}  // namespace IdleByTovrin::GameLogic
