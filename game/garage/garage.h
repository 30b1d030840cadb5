#pragma once
// The garage: where the player works on one parked car at a time. It owns the garage canvas and its
// buttons, freezes the player's movement while open, turns the car point (the turntable) by drag, and
// walks its stages through the stage machine as the stages' broker messages ask.
#include <memory>
#include <vector>

#include "engine/core/camera.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/reactive/reactive.h"
#include "engine/ui/ui.h"
#include "game/garage/tuning_state_machine.h"

namespace Internal::Infrastructure::Services::Input {
class IInputService;
}
namespace Assets::Core::Cars {
class Parking;
}

namespace Assets::Core::Infrastructure {

class Garage final : public engine::Component {
 public:
  static constexpr float AdvanceDelay = 0.4f;      // after TUNING_DONE
  static constexpr float NextButtonGuard = 0.5f;   // presses of the next-stage button inside it are ignored
  static constexpr float ReturnDuration = 0.8f;    // the turntable's way back to rest

  engine::Event<> GarageOpenedEvent;
  engine::Event<> GarageClosedEvent;

  TuningState::TuningStateMachine::States _states;  // walked in this order; the first selects, the last sells
  engine::Ref<engine::GameObject> _canvas;
  engine::Ref<engine::Button> _enterGarageButton;  // may be bound later (the HUD comes after the scene)
  engine::Ref<engine::Button> _exitGarageButton;
  engine::Ref<engine::Button> _nextState;  // the next-stage button
  engine::TransformRef _carPoint;          // where the car stands; the turntable the drag turns
  float _speed = 10;                       // how fast the turntable follows the drag, per second
  float _offsetX = 360;                    // degrees per unit of horizontal drag in viewport units

  bool IsOpen() const { return _isOpen; }

  void Awake() override;
  void Construct(Cars::Parking* parking, ::Internal::Infrastructure::Services::Input::IInputService* inputService);
  // For an enter button made after the garage (the HUD's).
  void BindEnterButton(engine::Button* button);

  void EnterGarage();
  void ExitGarage();
  void NextState();
  void GoToState(int id);
  void Rotate(bool isUseRotate);

  TuningState::TuningStateMachine* Machine() { return _tuningStateMachine.get(); }

 private:
  void MouseDown();
  // Parked cars stay under the parking's holder; the shown one takes the turntable's rotation.
  void CarFollowsTable();
  void PressNextState();
  engine::Vector3 PointerViewport() const;
  engine::Routine TurnRoutine();
  engine::Routine ReturnRoutine();

  bool _isOpen = false;
  Cars::Parking* _parking = nullptr;
  std::unique_ptr<TuningState::TuningStateMachine> _tuningStateMachine;
  ::Internal::Infrastructure::Services::Input::IInputService* _inputService = nullptr;
  engine::Ref<engine::Camera> _camera;
  bool _canRotate = false;
  engine::Vector3 _touchPosition{0, 0, 0};
  engine::Vector3 _currentPosition{0, 0, 0};
  engine::Quaternion _touchRotation{1, 0, 0, 0};
  bool _canTouch = true;
  engine::CompositeDisposable _disposables;  // the two drag subscriptions
  engine::ScopedConnection _enterConnection;
  engine::ScopedConnection _exitConnection;
  engine::ScopedConnection _nextConnection;
  engine::RoutineHandle _turn;
  engine::RoutineHandle _return;
};

}  // namespace Assets::Core::Infrastructure
