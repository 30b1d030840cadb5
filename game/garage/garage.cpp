/*
 * Opens and closes the garage, steps through its stages and turns the car point by drag. Construct
 * must run first, since it creates the state machine that the other methods use without a check;
 * it also wires the buttons and messages that drive it. Rotate(true) starts polling the pointer,
 * and a press then starts TurnRoutine. Rotate(false) ends the drag and starts ReturnRoutine. Both
 * routines write the same rotation, so starting one stops or ends the other.
 */
#include "game/garage/garage.h"

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "game/infrastructure/input/input_service.h"
#include "game/infrastructure/message.h"
#include "game/infrastructure/services/all_services.h"
#include "game/infrastructure/ui_raycast_blocking.h"
#include "game/items/item.h"
#include "game/parking/parking.h"

namespace Assets::Core::Infrastructure {

using ::Internal::Infrastructure::Services::Input::IInputService;

void Garage::Awake() {
  auto& services = Services::AllServices::Instance();
  Construct(services.Single<Cars::Parking>(), services.Single<IInputService>());
}

void Garage::Construct(Cars::Parking* parking, IInputService* inputService) {
  _parking = parking;
  _inputService = inputService;
  _camera = engine::Camera::main();
  for (const auto& state : _states)
    if (state) state->centrePoint = _carPoint;
  _tuningStateMachine = std::make_unique<TuningState::TuningStateMachine>(&_states);

  BindEnterButton(_enterGarageButton.get());
  if (engine::Button* b = _exitGarageButton.get()) _exitConnection = b->onClick.Connect([this] { ExitGarage(); });
  if (engine::Button* b = _nextState.get()) _nextConnection = b->onClick.Connect([this] { PressNextState(); });

  engine::MessageBroker::Default()
      .Receive<Message>()
      .Subscribe([this](const Message& m) {
        switch (m.Type()) {
          case MessageType::STATE_DONT_SKIP:
            // The button stays hidden until EnterGarage or NextState shows it again.
            if (engine::Button* b = _nextState.get()) b->gameObject()->SetActive(false);
            break;
          case MessageType::TUNING_DONE:
            engine::Timer(AdvanceDelay)
                .Subscribe([this](int64_t) {
                  // The garage may have closed in the meantime; a closed garage enters no stage.
                  if (_isOpen) NextState();
                })
                .AddTo(this);
            break;
          case MessageType::NEXT_STATE:
            NextState();
            break;
          case MessageType::EXIT_GARAGE:
            ExitGarage();
            break;
          case MessageType::CAR_ROTATE:
            // The pointer form of any_cast gives null for a payload that is not a bool, so such a
            // message is ignored.
            if (const bool* on = std::any_cast<bool>(&m.Obj())) Rotate(*on);
            break;
          default:
            break;
        }
      })
      .AddTo(this);
}

void Garage::BindEnterButton(engine::Button* button) {
  _enterGarageButton = button;
  _enterConnection = button ? button->onClick.Connect([this] { EnterGarage(); }) : engine::ScopedConnection();
}

void Garage::PressNextState() {
  if (!_canTouch) return;
  // The flag drops before the call and rises half a second later, so a quick double press advances
  // one stage. NEXT_STATE messages call NextState directly and are not held back by it.
  _canTouch = false;
  NextState();
  engine::Timer(NextButtonGuard).Subscribe([this](int64_t) { _canTouch = true; }).AddTo(this);
}

void Garage::EnterGarage() {
  if (!_parking || _parking->CountCars() == 0) return;
  if (engine::GameObject* c = _canvas.get()) c->SetActive(true);
  if (engine::Button* b = _nextState.get()) b->gameObject()->SetActive(true);
  _tuningStateMachine->Enter(0);
  if (_inputService) _inputService->SetIsInputOff(true);
  // Set before the event so that listeners asking IsOpen already get true.
  _isOpen = true;
  GarageOpenedEvent.Raise();
}

void Garage::ExitGarage() {
  if (engine::GameObject* c = _canvas.get()) c->SetActive(false);
  if (engine::Button* b = _nextState.get()) b->gameObject()->SetActive(false);
  _tuningStateMachine->Exit();
  if (_inputService) _inputService->SetIsInputOff(false);
  _isOpen = false;
  GarageClosedEvent.Raise();
}

void Garage::NextState() {
  // Shown before the machine moves on, so that a STATE_DONT_SKIP message handled while the new
  // stage is being entered can still hide it.
  if (engine::Button* b = _nextState.get()) b->gameObject()->SetActive(true);
  _tuningStateMachine->NextState();
}

void Garage::GoToState(int id) { _tuningStateMachine->Enter(id); }

void Garage::Rotate(bool isUseRotate) {
  if (isUseRotate) {
    UI::UIRaycastBlocking::isBlocked = false;
    _disposables.Clear();  // a second "on" must not double the subscriptions
    engine::EveryUpdate()
        .Subscribe([this](int64_t) {
          const engine::Input& input = engine::Input::Instance();
          if (input.GetPointerDown()) MouseDown();
          if (input.GetPointerUp()) _canRotate = false;
        })
        .AddTo(_disposables);
    return;
  }
  engine::Log("Stop rotate");
  // Dropping the flag makes TurnRoutine's loop end at its next test, so it does not pull against
  // the return.
  _canRotate = false;
  _disposables.Clear();
  StopRoutine(_return);
  _return = StartRoutine(ReturnRoutine());
}

engine::Vector3 Garage::PointerViewport() const {
  const engine::Input& input = engine::Input::Instance();
  const engine::Vector2 p = input.pointerPosition();
  const float w = static_cast<float>(std::max(1, input.screenWidth()));
  const float h = static_cast<float>(std::max(1, input.screenHeight()));
  return {p.x / w, p.y / h, 0.f};
}

void Garage::MouseDown() {
  if (UI::UIRaycastBlocking::isBlocked) return;
  engine::Transform* table = _carPoint.get();
  if (!table) return;
  _touchPosition = PointerViewport();
  // The drag is measured from the rotation and pointer position at the press, so the turntable
  // does not jump when touched while already turned.
  _touchRotation = table->rotation();
  _canRotate = true;
  StopRoutine(_return);  // the drag takes over from a return still under way
  StopRoutine(_turn);
  _turn = StartRoutine(TurnRoutine());
}

engine::Routine Garage::TurnRoutine() {
  while (_canRotate) {
    engine::Transform* table = _carPoint.get();
    if (!table) co_return;
    _currentPosition = PointerViewport() - _touchPosition;
    // With _offsetX at 360, dragging a quarter of the screen width gives a target 90 degrees from
    // the pressed rotation. Each frame covers a share of the remaining angle: at speed 10 and 0.02
    // s that is 0.2, and the cap at 1 stops a long frame from overshooting.
    const engine::Quaternion target = _touchRotation * engine::AngleAxis(_offsetX * _currentPosition.x, engine::Vec3::up);
    table->SetRotation(engine::Slerp(table->rotation(), target, std::min(1.f, _speed * engine::Time::deltaTime())));
    CarFollowsTable();
    co_await engine::NextFrame{};
  }
}

engine::Routine Garage::ReturnRoutine() {
  engine::Transform* table = _carPoint.get();
  if (!table) co_return;
  const engine::Quaternion from = table->rotation();
  for (float t = 0; t < ReturnDuration;) {
    co_await engine::NextFrame{};
    t += engine::Time::deltaTime();
    // The point is looked up again after each wait because it may be gone by then. At 0.4 s of 0.8
    // the turn is half done; the line after the loop sets the exact rest pose.
    if (engine::Transform* tt = _carPoint.get()) tt->SetRotation(engine::Slerp(from, engine::QuatIdentity(), t / ReturnDuration));
    CarFollowsTable();
  }
  if (engine::Transform* tt = _carPoint.get()) tt->SetRotation(engine::QuatIdentity());
  CarFollowsTable();
}

void Garage::CarFollowsTable() {
  engine::Transform* table = _carPoint.get();
  ::Core::CollectableItems::Items::Item* car = _parking && table ? _parking->GetCurrentCar() : nullptr;
  if (car && car->gameObject()->activeInHierarchy()) car->transform().SetRotation(table->rotation());
}

}  // namespace Assets::Core::Infrastructure
