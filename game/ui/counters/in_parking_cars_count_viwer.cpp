/*
 * Mirrors the parking's car count in a text, the button's state and the scale of _body. OnEnable
 * reads the count, subscribes and refreshes; later events take the same path through Refresh,
 * which picks Pulse or Hide. Those two share _sequenceAnim, and each kills the running sequence
 * before building its own, so two never scale the body at once.
 */
#include "game/ui/counters/in_parking_cars_count_viwer.h"

#include "game/infrastructure/services/all_services.h"
#include "game/parking/parking.h"
#include "game/util/abbrevation_utility.h"

namespace IdleByTovrin::GameLogic {

using Assets::Core::Cars::Parking;

void InParkingCarsCountViwer::Awake() {
  _parking = Assets::Core::Infrastructure::Services::AllServices::Instance().Single<Parking>();
  if (engine::Button* b = _garageButton.get()) _animButton = b->GetComponent<engine::Animator>();
}

void InParkingCarsCountViwer::OnEnable() {
  // Hide may have left the body at zero, or OnDisable may have killed a sequence halfway.
  if (engine::Transform* body = _body.get()) body->SetLocalScale(engine::Vector3(1.f));
  // Read afresh because the subscription exists only while enabled, so changes made in between
  // were not heard.
  _currentCount = _parking ? _parking->CountCars() : 0;
  if (_parking)
    _countChanged = _parking->CarCountChangedEvent.Connect([this](int count) {
      if (!gameObject()->activeInHierarchy()) return;
      _currentCount = count;
      Refresh();
    });
  Refresh();
}

void InParkingCarsCountViwer::OnDisable() {
  _countChanged.Reset();
  if (_sequenceAnim.IsActive()) _sequenceAnim.Kill();
}

void InParkingCarsCountViwer::Refresh() {
  if (engine::Text* t = _text.get()) t->text = Internal::Utils::AbbrevationUtility::AbbreviateNumber(static_cast<float>(_currentCount));
  if (engine::Animator* a = _animButton.get()) a->SetEnabled(true);
  engine::Button* button = _garageButton.get();
  if (_currentCount > 0) {
    if (button) button->interactable = true;
    Pulse();
  } else {
    if (button) button->interactable = false;
    Hide();
  }
}

void InParkingCarsCountViwer::Pulse() {
  if (_sequenceAnim.IsActive()) _sequenceAnim.Kill();
  engine::Transform* body = _body.get();
  if (!body) return;
  _sequenceAnim = engine::Sequence::Create();
  // Four steps of 0.25 s make one second: up to 1.1, back to 1, and again. Ending at 1 also brings
  // back a body that Hide had shrunk to zero.
  for (float s : {kPulseScale, 1.f, kPulseScale, 1.f}) _sequenceAnim.Append(engine::Tween::Scale(*body, engine::Vector3(s), kStep));
  _sequenceAnim.SetEase(engine::Ease::InCubic);
}

void InParkingCarsCountViwer::Hide() {
  if (_sequenceAnim.IsActive()) _sequenceAnim.Kill();
  engine::Transform* body = _body.get();
  if (!body) return;
  _sequenceAnim = engine::Sequence::Create();
  _sequenceAnim.Append(engine::Tween::Scale(*body, engine::Vector3(0.f), kStep));
  _sequenceAnim.SetEase(engine::Ease::InCubic);
}

}  // namespace IdleByTovrin::GameLogic
