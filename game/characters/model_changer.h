#pragma once
// Shows the character model that belongs to the player's level. The models are child objects of the
// character, switched on and off; none is created or destroyed.
#include <vector>

#include "engine/core/event.h"
#include "engine/core/object.h"
#include "game/persistence/saveable_variable.h"

namespace IdleByTovrin::GameLogic {

class ModelChanger : public engine::Component {
 public:
  engine::Ref<SaveableVariable> _playerLevelSaveableVariable;
  std::vector<int> _modelIdByLevelValues;
  // Index 0 is the model shown before the first refresh.
  std::vector<engine::Ref<engine::GameObject>> _models;

  void Start() override;
  void OnDestroy() override;

  int CurrentModelId() const { return _currentModelId; }
  engine::GameObject* CurrentModel() const { return _currentModel.get(); }

 private:
  void Refresh(int level);
  void OnLevelChanged(int level);

  int _currentModelId = 0;
  engine::Ref<engine::GameObject> _currentModel;
  engine::ScopedConnection _levelChanged;
};

}  // namespace IdleByTovrin::GameLogic
