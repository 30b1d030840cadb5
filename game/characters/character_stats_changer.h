#pragma once
// Applies the player's level to the character: how many items its back stack holds and how fast it
// walks, from per-level tables, when the level is loaded and on every write of it.
#include <vector>

#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/navigation/nav_mesh_agent.h"
#include "game/items/items_collection.h"
#include "game/persistence/saveable_variable.h"

namespace IdleByTovrin::GameLogic {

class CharacterStatsChanger : public engine::Component {
 public:
  engine::Ref<engine::NavMeshAgent> _agent;
  engine::Ref<Core::CollectableItems::ItemsCollection> _itemsCollection;
  engine::Ref<SaveableVariable> _playerLevelSaveableVariable;
  std::vector<int> _powerByLevelValues;    // stack capacity per level
  std::vector<float> _speedByLevelValues;  // walking speed per level, units per second

  void Start() override;
  void OnDestroy() override;

 private:
  void ApplyPower(int level);
  void ApplySpeed(int level);

  engine::ScopedConnection _powerChanged;
  engine::ScopedConnection _speedChanged;
};

}  // namespace IdleByTovrin::GameLogic
