/*
 * The level picks a position id, the id picks a local position, and the object is moved there. The
 * applied id is remembered so that level events that keep it do nothing; an id outside the list
 * changes neither the object nor the remembered id.
 */
#include "game/characters/position_changer.h"

#include "game/characters/level_table.h"
#include "game/persistence/saveable_variable.h"

namespace IdleByTovrin::GameLogic {

void PositionChanger::Start() {
  SaveableVariable* level = _playerLevelSaveableVariable.get();
  if (!level) return;
  level->Initialize();
  _levelChanged = level->ValueChangedEvent.Connect([this](int value) { OnLevelChanged(value); });
  _currentModelId = 0;
  // Position 0 goes with the remembered id 0: if the level's own id is unusable, the object still
  // stands where _currentModelId says.
  if (!_positions.empty()) transform().SetLocalPosition(_positions[0]);
  Refresh(level->Value());
}

void PositionChanger::OnLevelChanged(int level) {
  const int* id = EntryForLevel(_posIdByLevelValues, level);
  if (id && *id != _currentModelId) Refresh(level);
}

void PositionChanger::Refresh(int level) {
  const int* id = EntryForLevel(_posIdByLevelValues, level);
  if (!id || *id < 0 || *id >= static_cast<int>(_positions.size())) return;
  _currentModelId = *id;
  transform().SetLocalPosition(_positions[static_cast<size_t>(*id)]);
}

void PositionChanger::OnDestroy() { _levelChanged.Reset(); }

}  // namespace IdleByTovrin::GameLogic
