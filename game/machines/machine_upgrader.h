#pragma once
// A board in the yard that sells the next level of something upgradeable by a tap. It shows once its
// machine is built; its two state objects tell whether the price is affordable. A press held longer
// than half a second is no tap. At the top level the board hides itself.
#include <vector>

#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/reactive/disposable.h"

namespace engine {
class Text;
}
namespace Assets::Core::Infrastructure::Services {
class MoneyService;
}

namespace IdleByTovrin::GameLogic {

class IUpgreadable;
class Machine;

class MachineUpgrader : public engine::Component {
 public:
  static constexpr double MaxTapSeconds = 0.5;

  engine::Ref<Machine> _previousMachine;
  std::vector<int> _cost;  // price per level
  engine::Ref<engine::GameObject> _body;
  engine::Ref<engine::Text> _costTextField;
  engine::Ref<engine::GameObject> _activeState;
  engine::Ref<engine::GameObject> _deactiveState;
  // A component on some object that implements IUpgreadable.
  engine::Ref<engine::Component> _upgreadableObject;

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

  bool IsOn() const { return _isOn; }
  bool IsAffordable() const { return _isActive; }

  // The board's collider was pressed or released under the pointer; Update finds these by a ray from
  // the main camera, and anything else that knows may call them too.
  void OnMouseDown();
  void OnMouseUp();

 private:
  void SetIsOn(bool on);
  void RefreshAffordability();
  void ShowCost();
  IUpgreadable* Upgreadable() const;
  // The price of the next level; false without an upgradeable or past the end of the table.
  bool TryCost(int& cost) const;
  bool PointerHitsBoard() const;

  bool _isOn = false;
  bool _isActive = false;
  bool _isClicked = false;
  double _mouseDownTimeCode = 0;  // unscaled game time of the press
  Assets::Core::Infrastructure::Services::MoneyService* _moneyService = nullptr;
  engine::Disposable _money;
  engine::ScopedConnection _created;
};

}  // namespace IdleByTovrin::GameLogic
