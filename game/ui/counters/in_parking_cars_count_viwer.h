#pragma once
// How many cars wait in the parking lot, on the garage button: the button works only with at least one
// car, pulses when the count changes and shrinks away at none.
#include "engine/core/animator.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/tween/tween.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"

namespace Assets::Core::Cars {
class Parking;
}

namespace IdleByTovrin::GameLogic {

class InParkingCarsCountViwer final : public engine::Component {
 public:
  static constexpr float kStep = 0.25f;   // seconds per scale step
  static constexpr float kPulseScale = 1.1f;

  engine::TransformRef _body;  // grows and shrinks
  engine::Ref<engine::Button> _garageButton;
  engine::Ref<engine::Text> _text;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

  int CurrentCount() const { return _currentCount; }

 private:
  void Refresh();
  void Pulse();
  void Hide();

  engine::Ref<engine::Animator> _animButton;  // the button's own animation
  Assets::Core::Cars::Parking* _parking = nullptr;
  int _currentCount = 0;
  engine::Sequence _sequenceAnim;
  engine::ScopedConnection _countChanged;
};

}  // namespace IdleByTovrin::GameLogic
