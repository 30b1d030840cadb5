#pragma once
// Puts this object at the local position that belongs to the player's level (a carry point that has
// to follow the bigger models, for instance).
#include <vector>

#include "engine/core/event.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "game/persistence/saveable_variable.h"

namespace IdleByTovrin::GameLogic {

class PositionChanger : public engine::Component {
 public:
  engine::Ref<SaveableVariable> _playerLevelSaveableVariable;
  std::vector<int> _posIdByLevelValues;
  std::vector<engine::Vector3> _positions;

  void Start() override;
  void OnDestroy() override;

  int CurrentModelId() const { return _currentModelId; }

 private:
  void Refresh(int level);
  void OnLevelChanged(int level);

  int _currentModelId = 0;
  engine::ScopedConnection _levelChanged;
};

}  // namespace IdleByTovrin::GameLogic
