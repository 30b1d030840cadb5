/*
 * Turns changes of the parking's current car and of its cost into a counting price display. A car
 * change makes TakeCurrentCar rebind the cost subscription, and SetCost then writes a new target
 * into the "current" numbers. CountUp moves the "viewed" numbers toward them frame by frame, and
 * Show prints the viewed pair. SetCost ignores changes while the object is inactive, so OnEnable
 * reads the car again and jumps to its price.
 */
#include "game/ui/counters/car_cost_viewer.h"

#include "engine/core/time.h"
#include "game/cars/car_cost_property.h"
#include "game/infrastructure/services/all_services.h"
#include "game/items/item.h"
#include "game/parking/parking.h"
#include "game/ui/counters/res_count_viewer.h"
#include "game/util/abbrevation_utility.h"

namespace IdleByTovrin::GameLogic {

using Assets::Core::Cars::CarCostProperty;
using Assets::Core::Cars::Parking;
using Assets::Core::Infrastructure::Services::AllServices;

void CarCostViewer::Awake() {
  _parking = AllServices::Instance().Single<Parking>();
  _animator = GetComponent<engine::Animator>();
  if (_parking)
    _currentCarChanged = _parking->CurrentCarChangedEvent.Connect([this] {
      TakeCurrentCar();
      SetCost(CarCost());
    });
}

void CarCostViewer::OnDestroy() {
  _currentCarChanged.Reset();
  _costChanged.Reset();
}

void CarCostViewer::TakeCurrentCar() {
  // Dropped first so the previous car can no longer drive the display; with no car, or a car
  // without a cost component, nothing is connected and CarCost gives 0.
  _costChanged.Reset();
  Core::CollectableItems::Items::Item* car = _parking ? _parking->GetCurrentCar() : nullptr;
  _car = car;
  // The component itself, not the item's property map: a car parked before it ever woke has no map yet.
  CarCostProperty* cost = car ? car->gameObject()->GetComponent<CarCostProperty>() : nullptr;
  _carCostProperty = cost;
  if (cost) _costChanged = cost->CostChangedEvent.Connect([this] { SetCost(CarCost() + _bonusCost); });
}

int CarCostViewer::CarCost() const {
  const CarCostProperty* cost = _carCostProperty.get();
  return cost ? cost->Cost() : 0;
}

void CarCostViewer::OnEnable() {
  // Must run before CarCost, which reads the property picked up here.
  TakeCurrentCar();
  _currentStableResCount = CarCost();
  HardRefresh();
}

void CarCostViewer::ActivateAddedMode() {
  _enableAddedMode = true;
  if (engine::Text* t = _addedCostTextField.get()) t->gameObject()->SetActive(true);
  SetCost(CarCost());
}

void CarCostViewer::DeactivateAddedMode() {
  _enableAddedMode = false;
  if (engine::Text* t = _addedCostTextField.get()) t->gameObject()->SetActive(false);
  // Outside added mode SetCost leaves this number alone, so it has to be zeroed here for the count
  // to run down to an empty text.
  _currentAddedResCount = 0;
  SetCost(CarCost());
}

void CarCostViewer::SetBonusCost(int bonus) {
  _bonusCost = bonus;
  SetCost(CarCost() + _bonusCost);
}

void CarCostViewer::SetCost(int count) {
  if (!gameObject()->activeInHierarchy()) return;
  if (_enableAddedMode) {
    // With a stable price of 500, a count of 650 gives 150 here and shows "+150", while the stable
    // number stays at 500.
    _currentAddedResCount = count - _currentStableResCount;
  } else {
    // The comparison needs the old price, so it comes before the assignment below.
    if (engine::Animator* a = _animator.get())
      a->SetTrigger(_currentStableResCount < count ? ResCountViewer::AddAnimatorKey : ResCountViewer::SpendAnimatorKey);
    _currentStableResCount = count;
  }
  // The new count starts from the numbers on screen, so interrupting a running one causes no jump.
  _refreshRoutine.Stop();
  _refreshRoutine = StartRoutine(CountUp());
}

void CarCostViewer::HardRefresh() {
  _refreshRoutine.Stop();
  _viewedStableResCount = _currentStableResCount;
  _viewedAddedResCount = _currentAddedResCount;
  Show();
}

void CarCostViewer::Show() {
  using Internal::Utils::AbbrevationUtility;
  if (engine::Text* t = _stableCostTextField.get())
    t->text = AbbrevationUtility::AbbreviateNumber(static_cast<float>(_viewedStableResCount));
  if (engine::Text* t = _addedCostTextField.get())
    t->text = _viewedAddedResCount > 0 ? "+" + AbbrevationUtility::AbbreviateNumber(static_cast<float>(_viewedAddedResCount)) : "";
}

// Both pairs count together, the way the resource counters do.
engine::Routine CarCostViewer::CountUp() {
  // The ends are fixed for the whole run because the viewed fields change every frame; a new
  // target takes effect by SetCost starting another run.
  const int stableFrom = _viewedStableResCount, stableTo = _currentStableResCount;
  const int addedFrom = _viewedAddedResCount, addedTo = _currentAddedResCount;
  const float duration = _refreshValueDuration;
  float t = 0.f;
  for (;;) {
    // Tested before time advances, so a duration of zero lands on the target in the first pass.
    if (t >= duration) {
      HardRefresh();
      co_return;
    }
    t += engine::Time::deltaTime();
    _viewedStableResCount = ResCountViewer::CountAt(stableFrom, stableTo, t, duration);
    _viewedAddedResCount = ResCountViewer::CountAt(addedFrom, addedTo, t, duration);
    Show();
    co_await engine::NextFrame{};
  }
}

}  // namespace IdleByTovrin::GameLogic
