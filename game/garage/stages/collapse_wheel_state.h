#pragma once
// The camber stage: a slider sets the tilt of all four wheels together (0 upright, 1 full tilt), which
// the price follows. Nothing to finish: the player leaves with the next-stage button.
#include "engine/core/event.h"
#include "engine/ui/ui.h"
#include "game/garage/tuning_state_base.h"

namespace IdleByTovrin::GameLogic {
class CarCostViewer;
}
namespace Assets::Core::Cars {
class WheelsProperty;
}

namespace Assets::Core::TuningState {

class CollapseWheelState final : public TuningStateBase {
 public:
  engine::Ref<IdleByTovrin::GameLogic::CarCostViewer> _carCostViewer;
  engine::Ref<engine::Slider> _slider;
  float _speed = 0;  // authored; nothing reads it

  void Initialize() override;
  void Enter() override;
  void Exit() override;
  // The same as moving the slider: every wheel of the car takes this collapse.
  void SetCollapse(float value);

 private:
  Cars::WheelsProperty* _wheelsProperty = nullptr;
  engine::ScopedConnection _sliderChanged;
};

}  // namespace Assets::Core::TuningState
