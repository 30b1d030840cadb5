/*
 * Ties a slider to the wheel tilt of the current car. Enter() fetches the car's wheels, sets the
 * slider from the first slot and connects it; from then on each change goes through SetCollapse()
 * until Exit() disconnects it.
 */
#include "game/garage/stages/collapse_wheel_state.h"

#include "engine/core/log.h"
#include "game/cars/car_properties.h"
#include "game/infrastructure/services/all_services.h"
#include "game/items/item.h"
#include "game/parking/parking.h"
#include "game/ui/counters/car_cost_viewer.h"

namespace Assets::Core::TuningState {

void CollapseWheelState::Initialize() {
  parking = Infrastructure::Services::AllServices::Instance().Single<Cars::Parking>();
}

void CollapseWheelState::Enter() {
  engine::Log("Enter change collapse");
  car = parking ? parking->GetCurrentCar() : nullptr;
  _wheelsProperty = car ? car->GetProperty<Cars::WheelsProperty>() : nullptr;
  ShowStage(true);
  if (engine::Slider* slider = _slider.get()) {
    const Cars::WheelSlot* first = _wheelsProperty ? _wheelsProperty->FirstSlot() : nullptr;
    // Set before the handler is connected, so showing the current tilt is not taken for a player's
    // change. Without a first slot the slider starts at 0.
    slider->SetValue(first ? first->Collapse() : 0.f);
    _sliderChanged = slider->onValueChanged.Connect([this](float v) { SetCollapse(v); });
  }
  if (auto* cost = _carCostViewer.get()) cost->ActivateAddedMode();
}

void CollapseWheelState::SetCollapse(float value) {
  if (_wheelsProperty) _wheelsProperty->SetCollapse(value);
}

void CollapseWheelState::Exit() {
  ShowStage(false);
  _sliderChanged.Reset();
  if (auto* cost = _carCostViewer.get()) cost->DeactivateAddedMode();
}

}  // namespace Assets::Core::TuningState
