/*
 * Opens and closes objects through timed routines, and eases a slider. Popup and AnimatedActivator
 * both restart one routine handle per request and run the same ShowSequence and HideSequence on
 * their own fields; Popup adds an open flag, an event and a close button. SmoothSlider stands
 * apart: it keeps a target value and moves the slider toward it in Update.
 */
#include "game/ui/popup.h"

#include <algorithm>

#include "engine/ui/ui.h"

namespace Internal::Utils {

namespace {
// Controllers whose objects are inactive at this moment miss the change for good.
void SetOpenOnActive(const std::vector<engine::Ref<engine::Animator>>& animators, const char* key, bool open) {
  for (const auto& ref : animators)
    if (engine::Animator* a = ref.get(); a && a->gameObject()->activeInHierarchy()) a->SetBool(key, open);
}

// The open and close sequences shared by popups and activators. They run as routines owned by the
// component whose fields they read, so those fields outlive them.
using Animators = std::vector<engine::Ref<engine::Animator>>;

engine::Routine ShowSequence(const float* delay, const engine::Ref<engine::GameObject>* body,
                             const Animators* animators, const char* key) {
  co_await engine::WaitSeconds(*delay);
  // The body goes active before the animators are told, since those on inactive objects are
  // skipped and would miss the opening.
  if (*body) (*body)->SetActive(true);
  SetOpenOnActive(*animators, key, true);
}

engine::Routine HideSequence(const float* delay, const float* animDuration, const engine::Ref<engine::GameObject>* body,
                             const Animators* animators, const char* key, engine::GameObject* self) {
  co_await engine::WaitSeconds(*delay);
  // The reverse order of opening: the animators must hear of it while the body is still active.
  // With a delay of 0.1 s and an animation of 0.3 s, the body disappears about 0.4 s after the
  // request.
  SetOpenOnActive(*animators, key, false);
  co_await engine::WaitSeconds(*animDuration);
  if (*body) (*body)->SetActive(false);
  self->SetActive(false);
}
}  // namespace

// --- Popup ---------------------------------------------------------------------------------------------

void Popup::Awake() {
  if (_body) _body->SetActive(false);
  if (_closePopupButton) _closeClick = _closePopupButton->onClick.Connect([this] { OnClosePopupButtonClick(); });
}

void Popup::OnDestroy() { _closeClick.Reset(); }

void Popup::SetIsOpen(bool open) {
  // Stored before the event, so a listener that asks IsOpen gets the new value.
  _isOpen = open;
  OpenStatusChangedEvent.Raise(open);
}

void Popup::OpenPopup() {
  gameObject()->SetActive(true);  // a popup that starts inactive runs its Awake here, first
  // Under an inactive parent the object stays inactive in the hierarchy; then no routine starts
  // and the open state is neither changed nor announced.
  if (!gameObject()->activeInHierarchy()) return;
  StopRoutine(_openCloseRoutine);
  _openCloseRoutine = StartRoutine(OpenRoutine());
  // The state flips with the request, not when the animation ends, so IsOpen is already true
  // during the open delay.
  SetIsOpen(true);
}

void Popup::ClosePopup() {
  // Closing an inactive popup does nothing and raises no event.
  if (!gameObject()->activeInHierarchy()) return;
  StopRoutine(_openCloseRoutine);
  _openCloseRoutine = StartRoutine(CloseRoutine());
  SetIsOpen(false);
}

engine::Routine Popup::OpenRoutine() { return ShowSequence(&_openDelay, &_body, &_animators, AnimatorOpenPopupBoolKey); }

engine::Routine Popup::CloseRoutine() {
  return HideSequence(&_closeDelay, &_closeAnimDuration, &_body, &_animators, AnimatorOpenPopupBoolKey, gameObject());
}

// --- AnimatedActivator ---------------------------------------------------------------------------------

void AnimatedActivator::Awake() {
  if (_body) _body->SetActive(false);
}

void AnimatedActivator::Activate() {
  gameObject()->SetActive(true);
  if (!gameObject()->activeInHierarchy()) return;
  StopRoutine(_setActiveRoutine);
  _setActiveRoutine = StartRoutine(ActivateRoutine());
}

void AnimatedActivator::Deactivate() {
  if (!gameObject()->activeInHierarchy()) return;
  StopRoutine(_setActiveRoutine);
  _setActiveRoutine = StartRoutine(DeactivateRoutine());
}

engine::Routine AnimatedActivator::ActivateRoutine() {
  return ShowSequence(&_openDelay, &_body, &_animators, AnimatorOpenBoolKey);
}

engine::Routine AnimatedActivator::DeactivateRoutine() {
  return HideSequence(&_closeDelay, &_closeAnimDuration, &_body, &_animators, AnimatorOpenBoolKey, gameObject());
}

// --- SmoothSlider --------------------------------------------------------------------------------------

void SmoothSlider::HardSetValue(float value) {
  // Target and shown value are set together, which leaves Update nothing to ease.
  if (!_slider) return;
  _value = value;
  _slider->SetValue(value);
}

void SmoothSlider::Update() {
  if (!_slider) return;
  float shown = _slider->value();
  if (shown == _value) return;
  // A fixed fraction per frame, not scaled by frame time.
  float t = std::clamp(1.f - _smoothnes, 0.f, 1.f);
  // With _smoothnes 0.75 a bar at 0 heading for 1 shows 0.25, then 0.4375. At 0 it arrives in one
  // frame; at 1 or more it does not move.
  _slider->SetValue(shown + (_value - shown) * t);
}

}  // namespace Internal::Utils
