#pragma once
// Applies the press's two upgrade levels: power sets the capacity of one collection of the line, speed
// sets every stage's work time and the presses' animation pace ("WorkTime" = 1 / work time).
#include <vector>

#include "engine/core/animator.h"
#include "engine/core/event.h"
#include "engine/core/object.h"

namespace Core::CollectableItems {
class ItemsCollection;
}

namespace IdleByTovrin::GameLogic {

class ConveyorStage;
class SaveableVariable;

class CarPressStatsChanger : public engine::Component {
 public:
  static constexpr const char* WorkTimeAnimatorKey = "WorkTime";

  engine::Ref<Core::CollectableItems::ItemsCollection> _itemsCollection;
  std::vector<engine::Ref<ConveyorStage>> _stages;
  std::vector<engine::Ref<engine::Animator>> _animators;
  engine::Ref<SaveableVariable> _powerSaveableVariable;
  engine::Ref<SaveableVariable> _speedSaveableVariable;
  std::vector<int> _powerByLevelValues;     // capacity per power level
  std::vector<float> _speedByLevelValues;   // work time in seconds per speed level

  void Start() override;
  void OnDestroy() override;

 private:
  // A level past either end of its table takes the nearest entry; an empty table changes nothing.
  void ApplyPower(int level);
  void ApplySpeed(int level);

  engine::ScopedConnection _powerChanged;
  engine::ScopedConnection _speedChanged;
};

}  // namespace IdleByTovrin::GameLogic
