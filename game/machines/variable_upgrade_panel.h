#pragma once
// A button that buys the next level of one variable for the price in _costValues[level]. Its label
// shows that price, or "max" at the top; it is interactable only while there is a next level and the
// money for it.
#include <vector>

#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/reactive/disposable.h"

namespace engine {
class Text;
class Button;
}  // namespace engine
namespace Assets::Core::Infrastructure::Services {
class MoneyService;
}

namespace IdleByTovrin::GameLogic {

class SaveableVariable;

class VariableUpgradePanel : public engine::Component {
 public:
  static constexpr const char* MaxText = "max";

  engine::Ref<SaveableVariable> _variable;
  std::vector<int> _costValues;  // from level i to i + 1; needs MaxValue entries
  engine::Ref<engine::Text> _costText;
  engine::Ref<engine::Button> _upgreadButton;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  // The click handler: buys the next level if the money suffices.
  void Upgrade();

 private:
  void RefreshText();
  void RefreshButton();
  // The price of the next level; false at the maximum or past the end of the table.
  bool TryNextCost(int& cost) const;

  Assets::Core::Infrastructure::Services::MoneyService* _moneyService = nullptr;
  engine::Disposable _money;
  engine::ScopedConnection _valueChanged;
  engine::ScopedConnection _click;
};

}  // namespace IdleByTovrin::GameLogic
