/*
 * Forwards level reads and writes to a saveable variable, with a missing one reading as level 0 of
 * 0. Initialize() precedes both Value() and SetValue(), so neither depends on start order.
 */
#include "game/machines/saveable_variable_upgreadable.h"

#include "game/persistence/saveable_variable.h"

namespace IdleByTovrin::GameLogic {

int SaveableVariableUpgreadable::MaxLevel() const {
  const SaveableVariable* v = _variable.get();
  return v ? v->MaxValue() : 0;
}

int SaveableVariableUpgreadable::Level() const {
  SaveableVariable* v = _variable.get();
  if (!v) return 0;
  v->Initialize();
  return v->Value();
}

void SaveableVariableUpgreadable::SetLevel(int level) {
  if (SaveableVariable* v = _variable.get()) {
    v->Initialize();
    v->SetValue(level);
  }
}

}  // namespace IdleByTovrin::GameLogic
