#pragma once
// Lets the tap-to-upgrade board raise a saveable variable: the level is the variable's value, the
// maximum its maximum, and every raise is stored and announced by the variable.
#include "engine/core/object.h"
#include "game/machines/upgreadable.h"

namespace IdleByTovrin::GameLogic {

class SaveableVariable;

class SaveableVariableUpgreadable : public engine::Component, public IUpgreadable {
 public:
  engine::Ref<SaveableVariable> _variable;

  // Read before the variable's own Start may have run, so each read makes sure it has loaded.
  int MaxLevel() const override;
  int Level() const override;
  void SetLevel(int level) override;
};

}  // namespace IdleByTovrin::GameLogic
