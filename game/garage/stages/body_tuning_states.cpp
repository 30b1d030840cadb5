/*
 * Runs the hood and door repairs along one path: Enter() fetches the car's property and checks for
 * a broken detail and stock, then either publishes NEXT_STATE and returns or shows the stage and
 * connects the button. The hood takes a single press and a timer ends the stage. The doors loop:
 * PressButton() mends the door in _side, and a timer calls NextStep(), which picks another door or
 * finishes. Initialize() has to run before Enter(), since it fetches the services both stages
 * read.
 */
#include "game/garage/stages/body_tuning_states.h"

#include "engine/core/log.h"
#include "engine/platform/haptics.h"
#include "engine/reactive/frame_streams.h"
#include "game/garage/model/detail_service.h"
#include "game/infrastructure/services/all_services.h"
#include "game/items/item.h"
#include "game/parking/parking.h"
#include "game/persistence/money_service.h"

namespace Assets::Core::TuningState {

using Infrastructure::MessageType;
using Infrastructure::Services::AllServices;
using Infrastructure::Services::MoneyService;

namespace {
// Without a money service the stock counts as zero, so the stages skip themselves.
int DetailStock(const MoneyService* money) { return money ? money->CountDetails.Value() : 0; }
void ResetTurntable(engine::Transform* point) {
  if (point) point->SetLocalRotation({1, 0, 0, 0});
}
}  // namespace

// --- Hood --------------------------------------------------------------------------------------------

void HoodTuningState::Initialize() {
  AllServices& services = AllServices::Instance();
  parking = services.Single<Cars::Parking>();
  _detailService = services.Single<Cars::DetailService>();
  moneyService = services.Single<MoneyService>();
}

bool HoodTuningState::CheckBrokenDetails() {
  // Reads the property stored by Enter(), which therefore fetches it before calling this.
  return DetailStock(moneyService) != 0 && _hoodProperty && _hoodProperty->HoodIsBroken();
}

void HoodTuningState::Enter() {
  engine::Log("Enter fix hood");
  car = parking ? parking->GetCurrentCar() : nullptr;
  _hoodProperty = car ? car->GetProperty<Cars::HoodProperty>() : nullptr;
  _canTouch = true;
  if (!CheckBrokenDetails()) {
    Publish(MessageType::NEXT_STATE);
    return;
  }
  // Past the check above _hoodProperty is known to be set, so the lines below use it without
  // testing.
  Publish(MessageType::STATE_DONT_SKIP);
  _hoodProperty->IsShowOutline.SetValue(true);
  ResetTurntable(centrePoint.get());
  ShowStage(true);
  if (engine::Button* b = _fixHood.get()) _click = b->onClick.Connect([this] { FixHood(); });
  if (engine::VirtualCamera* cam = vcamera.get()) {
    cam->follow = _hoodProperty->HoodSlot();
    cam->lookAt = _hoodProperty->HoodSlot();
  }
}

void HoodTuningState::FixHood() {
  if (!_canTouch) return;
  // One press per visit: only Enter() sets this again, so further clicks during the pause before
  // the end do nothing.
  _canTouch = false;
  if (engine::AudioSource* s = _removeAudioSource.get()) s->Play();
  if (engine::AudioSource* s = _addAudioSource.get()) s->PlayDelayed(AddSoundDelay);
  if (engine::VirtualCamera* cam = vcamera.get()) {
    cam->follow = nullptr;
    cam->lookAt = nullptr;
  }
  if (_hoodProperty) {
    _hoodProperty->SetHoodIsBroken(false);
    _hoodProperty->IsShowOutline.SetValue(false);
  }
  engine::Haptics::Selection();
  // With the default delays the second sound starts at 0.8 s and the stage ends at 1.5 s, which
  // leaves it 0.7 s to be heard.
  _disposables.Add(engine::Timer(static_cast<float>(_pauseDelay)).Subscribe([this](int64_t) { SendMessage(); }));
}

void HoodTuningState::SendMessage() {
  StopMiniGame();
  Publish(MessageType::TUNING_DONE);
}

// Reached from SendMessage() when the repair ends and again from Exit(), so it has to cope with a
// canvas already hidden and a click already dropped.
void HoodTuningState::StopMiniGame() {
  engine::Haptics::Medium();
  if (engine::GameObject* c = canvas.get()) c->SetActive(false);
  _click.Reset();
}

void HoodTuningState::Exit() {
  if (engine::VirtualCamera* cam = vcamera.get()) cam->SetEnabled(false);
  if (_hoodProperty) _hoodProperty->IsShowOutline.SetValue(false);
  StopMiniGame();
  // A pending end of a repair belongs to this visit only.
  _disposables.Clear();
}

// --- Doors -------------------------------------------------------------------------------------------

void DoorTuningState::Initialize() {
  AllServices& services = AllServices::Instance();
  parking = services.Single<Cars::Parking>();
  moneyService = services.Single<MoneyService>();
}

// Besides answering, this chooses the door: _side is set to the broken one, left before right, and
// stays as it was when the answer is false. The property is looked up once and kept until Exit()
// clears it.
bool DoorTuningState::CheckBrokenDetails() {
  if (!_doorProperty) {
    ::Core::CollectableItems::Items::Item* current = parking ? parking->GetCurrentCar() : nullptr;
    _doorProperty = current ? current->GetProperty<Cars::DoorsProperty>() : nullptr;
  }
  if (DetailStock(moneyService) == 0 || !_doorProperty) return false;
  if (_doorProperty->LeftDoorIsBroken()) {
    _side = Cars::DetailSide::Left;
    return true;
  }
  if (_doorProperty->RightDoorIsBroken()) {
    _side = Cars::DetailSide::Right;
    return true;
  }
  return false;
}

void DoorTuningState::Enter() {
  engine::Log("Enter Fix door");
  car = parking ? parking->GetCurrentCar() : nullptr;
  _canTouch = true;
  if (!CheckBrokenDetails()) {
    Publish(MessageType::NEXT_STATE);
    return;
  }
  Publish(MessageType::STATE_DONT_SKIP);
  ResetTurntable(centrePoint.get());
  ShowStage(true);
  if (engine::Button* b = _fixDoorButton.get()) _click = b->onClick.Connect([this] { PressButton(); });
  NextStep();
}

// Checks afresh for each door because the last press changed both the flags and the stock. With
// two broken doors and one part, the left is mended, the stock falls to 0 and the stage ends with
// the right door still broken.
void DoorTuningState::NextStep() {
  if (!CheckBrokenDetails()) {
    Publish(MessageType::TUNING_DONE);
    StopMiniGame();
    return;
  }
  const bool right = _side == Cars::DetailSide::Right;
  engine::Transform* slot = right ? _doorProperty->RightDoorSlot() : _doorProperty->LeftDoorSlot();
  _headingBias = right ? RightHeadingBias : LeftHeadingBias;
  if (engine::VirtualCamera* cam = vcamera.get()) {
    cam->follow = slot;
    cam->lookAt = slot;
    cam->orbit = true;
    // The yaw comes to -180 + 90 = -90 for the right door and -180 - 90 = -270 for the left.
    cam->orbitYaw = OrbitAxisValue + _headingBias;
  }
  _doorProperty->IsShowOutlineLeft.SetValue(!right);
  _doorProperty->IsShowOutlineRight.SetValue(right);
}

void DoorTuningState::PressButton() {
  if (!_canTouch) return;
  _canTouch = false;
  if (engine::AudioSource* s = _audioSource.get()) s->Play();
  // The stock is at least one here, since NextStep() keeps the button connected only while
  // CheckBrokenDetails() holds.
  if (moneyService) moneyService->CountDetails.SetValue(moneyService->CountDetails.Value() - 1);
  if (_doorProperty) {
    if (_side == Cars::DetailSide::Right)
      _doorProperty->SetRightDoorIsBroken(false);
    else
      _doorProperty->SetLeftDoorIsBroken(false);
  }
  engine::Haptics::Selection();
  _disposables.Add(engine::Timer(NextDoorDelay).Subscribe([this](int64_t) { NextStep(); }));
  // The guard has to outlast NextDoorDelay: at 0.3 s NextStep() checks the stock and sets _side,
  // and only at 0.7 s does a press count again. A shorter guard would let a second press pay for
  // the door just mended.
  _disposables.Add(engine::Timer(PressGuard).Subscribe([this](int64_t) { _canTouch = true; }));
}

void DoorTuningState::StopMiniGame() {
  engine::Haptics::Medium();
  if (engine::GameObject* c = canvas.get()) c->SetActive(false);
  _click.Reset();
}

void DoorTuningState::Exit() {
  if (_doorProperty) {
    _doorProperty->IsShowOutlineLeft.SetValue(false);
    _doorProperty->IsShowOutlineRight.SetValue(false);
  }
  if (engine::VirtualCamera* cam = vcamera.get()) cam->SetEnabled(false);
  // Forgotten so that the next visit looks up the doors of the car then parked; the outlines above
  // need it first.
  _doorProperty = nullptr;
  StopMiniGame();
  // A NextStep() still waiting would otherwise run after the stage has been left.
  _disposables.Clear();
}

}  // namespace Assets::Core::TuningState
