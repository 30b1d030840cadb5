#pragma once
// The price of the parking lot's current car (the one the garage shows), counting toward each new
// value. In added mode (switched on by a garage stage) the stable number keeps the price the car had
// when the stage began and the added number, shown as "+N", follows what the stage adds, plus a preview
// bonus.
#include "engine/core/animator.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/ui/graphic.h"

namespace Assets::Core::Cars {
class Parking;
class CarCostProperty;
}  // namespace Assets::Core::Cars
namespace Core::CollectableItems::Items {
class Item;
}

namespace IdleByTovrin::GameLogic {

class CarCostViewer final : public engine::Component {
 public:
  engine::Ref<engine::Text> _stableCostTextField;
  engine::Ref<engine::Text> _addedCostTextField;
  float _refreshValueDuration = 0.5f;

  void Awake() override;
  void OnEnable() override;
  void OnDestroy() override;

  void ActivateAddedMode();
  void DeactivateAddedMode();
  int BonusCost() const { return _bonusCost; }
  void SetBonusCost(int bonus);

  int CurrentStableResCount() const { return _currentStableResCount; }
  int ViewedStableResCount() const { return _viewedStableResCount; }
  int CurrentAddedResCount() const { return _currentAddedResCount; }
  int ViewedAddedResCount() const { return _viewedAddedResCount; }
  bool IsAddedMode() const { return _enableAddedMode; }

 private:
  void TakeCurrentCar();
  int CarCost() const;
  void SetCost(int count);
  void HardRefresh();
  void Show();
  engine::Routine CountUp();

  int _currentStableResCount = 0;
  int _viewedStableResCount = 0;
  int _currentAddedResCount = 0;
  int _viewedAddedResCount = 0;
  engine::RoutineHandle _refreshRoutine;
  engine::Ref<engine::Animator> _animator;
  Assets::Core::Cars::Parking* _parking = nullptr;
  engine::Ref<Assets::Core::Cars::CarCostProperty> _carCostProperty;
  engine::Ref<Core::CollectableItems::Items::Item> _car;
  bool _enableAddedMode = false;
  int _bonusCost = 0;
  engine::ScopedConnection _currentCarChanged;
  engine::ScopedConnection _costChanged;
};

}  // namespace IdleByTovrin::GameLogic
