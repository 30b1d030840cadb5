/*
 * Turns the saved player level into a collection size and an agent speed, once in Start and again
 * whenever the level changes.
 */
#include "game/characters/character_stats_changer.h"

#include "engine/navigation/nav_mesh_agent.h"
#include "game/characters/level_table.h"
#include "game/items/items_collection.h"
#include "game/persistence/saveable_variable.h"

namespace IdleByTovrin::GameLogic {

void CharacterStatsChanger::Start() {
  SaveableVariable* level = _playerLevelSaveableVariable.get();
  if (!level) return;
  level->Initialize();
  _powerChanged = level->ValueChangedEvent.Connect([this](int value) { ApplyPower(value); });
  _speedChanged = level->ValueChangedEvent.Connect([this](int value) { ApplySpeed(value); });
  // The handlers run on later changes, so the current level has to be applied by hand.
  ApplyPower(level->Value());
  ApplySpeed(level->Value());
}

void CharacterStatsChanger::ApplyPower(int level) {
  auto* collection = _itemsCollection.get();
  const int* power = EntryForLevel(_powerByLevelValues, level);
  // A missing collection or table entry leaves the size as it is.
  if (collection && power) collection->SetSize(*power);
}

void CharacterStatsChanger::ApplySpeed(int level) {
  engine::NavMeshAgent* agent = _agent.get();
  const float* speed = EntryForLevel(_speedByLevelValues, level);
  if (agent && speed) agent->SetSpeed(*speed);
}

void CharacterStatsChanger::OnDestroy() {
  // The callbacks capture this, and the level variable may outlive this component.
  _powerChanged.Reset();
  _speedChanged.Reset();
}

}  // namespace IdleByTovrin::GameLogic
