/*
 * The level picks a model id from one table, the id picks a model from the other, and Refresh
 * swaps which of them is active. Start subscribes and makes the first swap; later level events
 * reach the same Refresh only when the id differs.
 */
#include "game/characters/model_changer.h"

#include "game/characters/level_table.h"
#include "game/persistence/saveable_variable.h"

namespace IdleByTovrin::GameLogic {

void ModelChanger::Start() {
  SaveableVariable* level = _playerLevelSaveableVariable.get();
  if (!level) return;
  level->Initialize();
  _levelChanged = level->ValueChangedEvent.Connect([this](int value) { OnLevelChanged(value); });
  // Model 0 is taken as the one showing, so the first Refresh has something to switch off.
  if (!_models.empty()) _currentModel = _models[0];
  _currentModelId = 0;
  Refresh(level->Value());
}

void ModelChanger::OnLevelChanged(int level) {
  const int* id = EntryForLevel(_modelIdByLevelValues, level);
  // The variable announces unchanged writes too; the shown model is left alone then.
  if (id && *id != _currentModelId) Refresh(level);
}

void ModelChanger::Refresh(int level) {
  const int* id = EntryForLevel(_modelIdByLevelValues, level);
  if (!id || *id < 0 || *id >= static_cast<int>(_models.size())) return;
  _currentModelId = *id;
  // Off comes before on: in Start, a level mapped to id 0 makes both the same object, and the
  // reverse order would leave it hidden.
  if (engine::GameObject* current = _currentModel.get()) current->SetActive(false);
  engine::GameObject* next = _models[static_cast<size_t>(*id)].get();
  if (next) next->SetActive(true);
  _currentModel = next;
}

void ModelChanger::OnDestroy() { _levelChanged.Reset(); }

}  // namespace IdleByTovrin::GameLogic
