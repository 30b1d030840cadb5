#pragma once
// One row of the player's upgrade board: a quantity of the player, the price of its next level, a
// comment for its current level and a selectable background. Its panel does the buying.
#include <string>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/object.h"

namespace engine {
class Button;
class Image;
class Text;
}  // namespace engine

namespace IdleByTovrin::GameLogic {

class SaveableVariable;

class PlayerStatUiControl : public engine::Component {
 public:
  engine::Event<PlayerStatUiControl*> OnButtonClickEvent;

  engine::Ref<SaveableVariable> _variable;
  std::vector<int> _costValues;                    // price of the next level at level i
  std::vector<std::string> _commentByVariableLevel;  // one per level 0..MaxValue
  engine::Ref<engine::Button> _button;
  engine::Ref<engine::Text> _commentTextField;
  engine::Ref<engine::Image> _bgImage;
  std::string _spriteSelect;
  std::string _spriteUnselect;

  void Awake() override;
  void OnDestroy() override;

  // Level + 1 through the variable, which clamps, saves and announces it.
  void Upgrade();
  void SetSelect();
  void SetUnselect();

  // _costValues[Value]. A row with no price for its level (at the top, or a table cut short) has
  // nothing for sale: HasCost is false and Cost reads 0.
  bool HasCost() const;
  int Cost() const;
  // Also true for a row without a variable: there is nothing to raise.
  bool IsMaxLevel() const;
  SaveableVariable* Variable() const { return _variable.get(); }

 private:
  void Refresh();

  engine::ScopedConnection _click;
  engine::ScopedConnection _valueChanged;
};

}  // namespace IdleByTovrin::GameLogic
