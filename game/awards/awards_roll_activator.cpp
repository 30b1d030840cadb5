/*
 * Times the appearance of the offer control. Update counts the timer down while the offer is
 * hidden, then tries to activate it every frame until the variable condition holds. Closing the
 * popup ends the offer and refills the timer, even if the offer was not showing.
 */
#include "game/awards/awards_roll_activator.h"

#include "engine/core/time.h"
#include "engine/platform/publisher_sdk.h"
#include "game/persistence/saveable_variable.h"
#include "game/ui/popup.h"

namespace AwardsRoll {

void AwardsRollActivator::Awake() {
  if (Internal::Utils::Popup* p = _popup.get())
    _popupStatus = p->OpenStatusChangedEvent.Connect([this](bool open) { OnPopupOpenStatusChanged(open); });
  if (_enableCheckAbTestVersion) CheckAbTestVersion();
}

void AwardsRollActivator::OnDestroy() {
  _popupStatus.Reset();
  _scaleTween.Kill();
}

void AwardsRollActivator::CheckAbTestVersion() {
  if (!engine::IPublisherSdk::Instance().IsInABGroup(AbTestBucket)) gameObject()->SetActive(false);
}

void AwardsRollActivator::Update() {
  if (_isAwardsRollActive) return;
  if (_timer > 0)
    _timer -= engine::Time::deltaTime();
  else
    ActivateAwardsRoll();
}

void AwardsRollActivator::ActivateAwardsRoll() {
  if (_isAwardsRollActive || _timer > 0) return;
  // Without a variable the timer alone decides.
  if (IdleByTovrin::GameLogic::SaveableVariable* v = _variable.get(); v && v->Value() < _targetVariableValue) return;
  _isAwardsRollActive = true;
  // With a cooldown shorter than kGrowSeconds the shrink may still be running and would work
  // against the growth.
  _scaleTween.Kill();
  engine::GameObject* control = _awardsRoll.get();
  if (!control) return;
  control->SetActive(true);
  _scaleTween = engine::Tween::Scale(control->transform(), {1, 1, 1}, kGrowSeconds);
}

void AwardsRollActivator::DeactivateAwardsRoll() {
  _isAwardsRollActive = false;
  _timer = _cooldown;
  _scaleTween.Kill();
  engine::GameObject* control = _awardsRoll.get();
  if (!control) return;
  // The control may be destroyed during the shrink, so the callback holds a Ref and checks it
  // instead of keeping a raw pointer.
  engine::Ref<engine::GameObject> hide = control;
  _scaleTween = engine::Tween::Scale(control->transform(), {kHiddenScale, kHiddenScale, kHiddenScale}, kGrowSeconds)
                    .OnComplete([hide] {
                      if (engine::GameObject* go = hide.get()) go->SetActive(false);
                    });
}

void AwardsRollActivator::OnPopupOpenStatusChanged(bool isOpen) {
  if (!isOpen) DeactivateAwardsRoll();
}

}  // namespace AwardsRoll
