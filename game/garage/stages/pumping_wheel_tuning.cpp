/*
 * Runs a hold-and-release game that brings each broken tyre to full pressure. Enter collects the
 * wheel slots and NextStep moves to the first broken one, places the pump and subscribes to the
 * pointer. While the pointer is held, the pump's routine adds pressure to the slot and passes it
 * to the gauge, which turns it into a needle angle and a verdict. On release CheckWheel acts on
 * that verdict: a good one schedules NextStep, any other empties the tyre for a new try. When no
 * broken tyre is left, NextStep publishes TUNING_DONE and shuts the game down.
 */
#include "game/garage/stages/pumping_wheel_tuning.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/platform/haptics.h"
#include "engine/reactive/frame_streams.h"
#include "engine/render/virtual_camera.h"
#include "game/infrastructure/asset_management/asset_path.h"
#include "game/infrastructure/factory/game_factory.h"
#include "game/infrastructure/services/all_services.h"
#include "game/items/item.h"
#include "game/parking/parking.h"
#include "game/ui/counters/car_cost_viewer.h"

namespace Assets::Core::TuningState {

using Infrastructure::MessageType;

// --- gauge -------------------------------------------------------------------------------------------

engine::Quaternion Metr::TargetFor(float v) const {
  // Below full the needle covers a share of the way to -110 degrees, so 0.5 gives about -55. From
  // 1 upwards the share is clamped to 1 and the running maximum is itself the target. The angles
  // are negative, so std::max picks the smaller turn: -187 against the limit of -180 gives -180.
  const engine::Quaternion top =
      v < 1.f ? _maxRotation : engine::AngleAxis(std::max(_currentMaxValue, _limitValue), {0, 0, 1});
  return engine::Lerp(_minRotation, top, std::clamp(v, 0.f, 1.f));
}

void Metr::SetValue(float value) {
  // This must precede TargetFor, which reads the new maximum. It grows by a fixed amount per call,
  // however far the pressure is over: the first stroke past full aims at -117 degrees, the next at
  // -124.
  if (value > 1.f) _currentMaxValue += _offset;
  StartRoutine(MoveNeedle(TargetFor(value)));
  // With the default bounds, a pressure of 0.9 reads bad, 1.0 good and 1.4 worst.
  if (value < _goodFrom)
    _gradation = Gradation::Bad;
  else if (value > _goodFrom && value < _worstFrom)
    _gradation = Gradation::Good;
  else if (value > _worstFrom)
    _gradation = Gradation::Worst;
}

void Metr::Refresh() {
  if (engine::Transform* arrow = _arrowPoint.get()) arrow->SetRotation(_minRotation);
  _currentMaxValue = _maxValue;
  _gradation = Gradation::Bad;
  // A move from the last attempt may still be running. This one goes from rest to rest and writes
  // after it, which holds the needle down until the older move has run out.
  StartRoutine(MoveNeedle(_minRotation));
}

// Moves started later write after earlier ones in a frame, so the newest target wins.
engine::Routine Metr::MoveNeedle(engine::Quaternion target) {
  engine::Transform* arrow = _arrowPoint.get();
  if (!arrow) co_return;
  const engine::Quaternion from = arrow->rotation();
  // With _speed at zero the loop body is skipped, so the division is never reached and the needle
  // stays where it is.
  for (float elapsed = 0; elapsed < _speed; elapsed += engine::Time::deltaTime()) {
    // Fetched again after every wait, since the arrow may have gone between frames.
    if (!(arrow = _arrowPoint.get())) co_return;
    arrow->SetRotation(engine::Lerp(from, target, elapsed / _speed));
    co_await engine::NextFrame{};
  }
}

// --- pump --------------------------------------------------------------------------------------------

void Pump::StartPump() {
  // The stage calls this on every frame of a hold, so all calls after the first must do nothing.
  if (_isPumping) return;
  // Raised before the routine starts, because Cycle tests it before doing any work.
  _isPumping = true;
  if (engine::AudioSource* s = _audioSource.get()) s->Play();
  // A cycle left from a hold that ended this frame would otherwise run alongside the new one.
  StopRoutine(_cycle);
  _cycle = StartRoutine(Cycle());
}

void Pump::StopPump() {
  // Lowering the flag is what ends Cycle, at its next loop test. A stroke cut short adds no
  // pressure, as its timer is lost with the routine.
  _isPumping = false;
  if (engine::AudioSource* s = _audioSource.get()) s->Stop();
}

engine::Routine Pump::Cycle() {
  float timer = 0;
  while (_isPumping) {
    timer += engine::Time::deltaTime();
    if (engine::MeshRenderer* mesh = _mesh.get()) {
      const float w = mesh->GetBlendShapeWeight(0);
      const float a = _curve.Evaluate(_delay > 0 ? timer / _delay : 1.f);
      const float f = std::clamp(timer, 0.f, 1.f);
      // Moves the weight from its present value towards the curve by f, which is the stroke's time
      // in seconds capped at 1. With w at 0.2, a target of 0.6 and half a second gone, the weight
      // becomes 0.4; after a full second it follows the curve exactly. This eases the jump when a
      // new stroke begins.
      const float weight = w + (a * _yOffset - w) * f;
      for (int i = 0; i < 3; ++i) mesh->SetBlendShapeWeight(i, weight);
    }
    if (timer > _delay) {
      engine::Haptics::Light();
      timer = 0;
      if (Cars::WheelSlot* slot = wheel.get()) {
        slot->SetPumping(slot->Pumping() + _step);
        // The gauge gets the pressure read back from the slot, so it judges what the wheel really
        // holds.
        if (Metr* gauge = metr.get()) gauge->SetValue(slot->Pumping());
      }
    }
    co_await engine::NextFrame{};
  }
}

// --- stage -------------------------------------------------------------------------------------------

void PumpingWheelTuning::Initialize() {
  auto& services = Infrastructure::Services::AllServices::Instance();
  parking = services.Single<Cars::Parking>();
  _gameFactory = services.Single<Infrastructure::Factory::GameFactory>();
}

Cars::WheelSlot* PumpingWheelTuning::CurrentWheel() const {
  // The cast turns a negative index into a huge one, so the single comparison below covers both
  // ends and an empty list.
  const auto i = static_cast<size_t>(_currentWheelIndex);
  return i < _wheelSlots.size() ? _wheelSlots[i].get() : nullptr;
}

// Besides answering, this moves _currentWheelIndex to the first broken slot, and leaves it alone
// when there is none. The scan restarts at zero each time; finished tyres drop out because they no
// longer count as broken.
bool PumpingWheelTuning::CheckBrokenDetails() {
  for (size_t i = 0; i < _wheelSlots.size(); ++i)
    if (const Cars::WheelSlot* slot = _wheelSlots[i].get(); slot && slot->IsBroken()) {
      _currentWheelIndex = static_cast<int>(i);
      return true;
    }
  return false;
}

void PumpingWheelTuning::Enter() {
  engine::Log("Enter Fix wheel");
  car = parking ? parking->GetCurrentCar() : nullptr;
  _wheelsProperty = car ? car->GetProperty<Cars::WheelsProperty>() : nullptr;
  _wheelSlots = _wheelsProperty ? _wheelsProperty->WheelSlots() : std::vector<engine::Ref<Cars::WheelSlot>>{};
  _currentWheelIndex = 0;
  if (!CheckBrokenDetails()) {
    Publish(MessageType::NEXT_STATE);
    return;
  }
  Publish(MessageType::STATE_DONT_SKIP);
  // The pump is created once and kept for later visits, so the gauge needs linking only here.
  if (!_pump && _gameFactory) {
    if (engine::GameObject* go = _gameFactory->Create(Infrastructure::AssetPath::PUMP)) {
      go->transform().SetParent(&transform(), false);
      go->transform().SetPositionAndRotation({0, 0, 0}, {1, 0, 0, 0});
      _pump = go->GetComponent<Pump>();
      if (Pump* pump = _pump.get()) pump->metr = _metr;
    }
  }
  // The camera starts on the side of the first tyre; it swings over only between sides.
  const Cars::WheelSlot* first = CurrentWheel();
  // CheckBrokenDetails has already chosen the first tyre, so this side matches the one NextStep
  // sees and the opening call makes no swing.
  _orbitAxis = first && first->Side() == Cars::DetailSide::Right ? OrbitAxisValue : 0.f;
  _canTouch = true;
  if (engine::Transform* point = centrePoint.get()) point->SetLocalRotation({1, 0, 0, 0});
  ShowStage(true);
  if (auto* cost = _carCostViewer.get()) cost->ActivateAddedMode();
  NextStep();
}

void PumpingWheelTuning::NextStep() {
  const Cars::WheelSlot* previous = CurrentWheel();
  // Read before CheckBrokenDetails moves the index, or the change of side could not be noticed.
  const Cars::DetailSide side = previous ? previous->Side() : Cars::DetailSide::Left;
  if (!CheckBrokenDetails()) {
    Publish(MessageType::TUNING_DONE);
    StopMiniGame();
    return;
  }
  // Drops the pointer handlers of the previous tyre; otherwise each new tyre would add another
  // pair.
  _pumpDisposoble.Clear();
  PointCamera();
  TryToSetPump();
  // The wheel cannot be null here, as CheckBrokenDetails has just returned true for a live slot.
  if (CurrentWheel()->Side() != side) SetOrbita();
}

void PumpingWheelTuning::PointCamera() {
  engine::VirtualCamera* cam = vcamera.get();
  if (!cam) return;
  cam->follow = &CurrentWheel()->transform();
  cam->lookAt = &CurrentWheel()->transform();
  cam->orbit = true;
  // With the default heading the yaw is 90 on the left side and 90 - 180 = -90 on the right.
  cam->orbitYaw = _orbitHeading + _orbitAxis;
}

void PumpingWheelTuning::SetOrbita() {
  _orbitAxis = OrbitAxisValue;
  PointCamera();
}

void PumpingWheelTuning::TryToSetPump() {
  Pump* pump = _pump.get();
  Cars::WheelSlot* slot = CurrentWheel();
  if (!slot || !slot->IsBroken()) {
    if (pump) pump->gameObject()->SetActive(false);
    return;
  }
  if (pump) {
    pump->gameObject()->SetActive(true);
    const engine::Transform& w = slot->transform();
    // Our slots all carry the car's rotation, so "out from the car" is the wheel's right on the right
    // side and its left on the left.
    const float out = slot->Side() == Cars::DetailSide::Right ? 1.f : -1.f;
    const engine::Vector3 at = transform().InverseTransformPoint(w.position()) - w.forward() * _pumpBack +
                               w.right() * (_pumpOut * out);
    // The height is zeroed in the stage's own space, so the pump stands at the stage's level
    // whatever the height of the wheel.
    pump->transform().SetLocalPosition({at.x, 0, at.z});
    pump->transform().SetRotation(w.rotation());
    pump->wheel = slot;
  }
  if (Metr* gauge = _metr.get()) gauge->Refresh();
  // Both handlers obey _canTouch, so neither pumping nor judging happens while a popup is showing.
  _pumpDisposoble.Add(engine::EveryUpdate().Subscribe([this](int64_t) {
    if (engine::Input::Instance().GetPointer() && _canTouch)
      if (Pump* p = _pump.get()) p->StartPump();
  }));
  _pumpDisposoble.Add(engine::EveryUpdate().Subscribe([this](int64_t) {
    if (engine::Input::Instance().GetPointerUp() && _canTouch) CheckWheel();
  }));
}

void PumpingWheelTuning::CheckWheel() {
  Pump* pump = _pump.get();
  // Only a hold that worked the pump is judged: a press made while the last popup ran is not.
  if (!pump || !pump->IsPumping()) return;
  pump->StopPump();
  Cars::WheelSlot* slot = CurrentWheel();
  Metr* gauge = _metr.get();
  engine::Text* label = _popupMessage.get();
  // Copied before the Refresh below, which sets the gauge's reading back to bad. Without a gauge
  // the release counts as not enough.
  const Gradation g = gauge ? gauge->GetGradation() : Gradation::Bad;
  const char* text = NotEnoughText;
  engine::Vector4 color = _popupColors[0];
  if (g == Gradation::Worst) {
    text = TooMuchText;
    color = _popupColors[2];
    if (engine::GameObject* fx = _fxExplosion.get()) {
      if (slot) fx->transform().SetPosition(slot->transform().position());
      fx->SetActive(false);  // a second burst replays
      fx->SetActive(true);
    }
  } else if (g == Gradation::Good) {
    text = GoodText;
    color = _popupColors[1];
    // The good band starts a little below full: a tyre let go there counts as pumped.
    if (slot && slot->Pumping() < 1.f) slot->SetPumping(1.f);
    // With the default times the next tyre is set up after 0.5 seconds while the popup lasts 0.9,
    // so touch is still off and the finished tyre cannot be pumped again in between.
    _disposables.Add(engine::Timer(NextWheelDelay).Subscribe([this](int64_t) { NextStep(); }));
  }
  if (g != Gradation::Good) {
    if (gauge) gauge->Refresh();
    if (slot) slot->SetPumping(0.f);
  }
  if (label) {
    label->text = text;
    label->color = color;
    label->SetEnabled(true);
  }
  // Touch comes back only at the end of ShowPopup, so the routine started below must be allowed to
  // finish.
  _canTouch = false;
  StopRoutine(_popup);
  _popup = StartRoutine(ShowPopup());
}

engine::Routine PumpingWheelTuning::ShowPopup() {
  for (int phase = 0; phase < 3; ++phase)
    for (float elapsed = 0;; elapsed += engine::Time::deltaTime()) {
      const float f = _popupTime > 0 ? std::clamp(elapsed / _popupTime, 0.f, 1.f) : 1.f;
      if (engine::Text* label = _popupMessage.get()) {
        label->SetEnabled(true);
        label->color.w = phase == 0 ? f : phase == 1 ? 1.f : 1.f - f;
      }
      if (elapsed >= _popupTime) break;
      co_await engine::NextFrame{};
    }
  if (engine::Text* label = _popupMessage.get()) label->SetEnabled(false);
  _canTouch = true;
}

// May run twice, from NextStep after the last tyre and again from Exit, so each step has to
// tolerate being repeated. Clearing _disposables also cancels a pending move to the next tyre.
void PumpingWheelTuning::StopMiniGame() {
  if (Pump* pump = _pump.get()) {
    pump->StopPump();
    pump->gameObject()->SetActive(false);
  }
  engine::Haptics::Medium();
  if (engine::GameObject* c = canvas.get()) c->SetActive(false);
  _disposables.Clear();
  _pumpDisposoble.Clear();
  StopRoutine(_popup);
  if (engine::Text* label = _popupMessage.get()) label->SetEnabled(false);
}

void PumpingWheelTuning::Exit() {
  if (engine::VirtualCamera* cam = vcamera.get()) cam->SetEnabled(false);
  StopMiniGame();
  if (auto* cost = _carCostViewer.get()) cost->DeactivateAddedMode();
}

}  // namespace Assets::Core::TuningState
