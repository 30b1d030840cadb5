#pragma once
// Windows and objects that open after a delay with an animation and close with a delay and a closing
// animation. At most one open/close routine runs per component; a new request stops the running one,
// and whatever it already did stays done.
#include <vector>

#include "engine/core/animator.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace engine {
class Button;
class Slider;
}  // namespace engine

namespace Internal::Utils {

class Popup : public engine::Component {
 public:
  static constexpr const char* AnimatorOpenPopupBoolKey = "IsOpen";
  engine::Event<bool> OpenStatusChangedEvent;

  engine::Ref<engine::GameObject> _body;
  float _openDelay = 0.f;
  float _closeDelay = 0.f;
  float _closeAnimDuration = 0.f;
  std::vector<engine::Ref<engine::Animator>> _animators;
  engine::Ref<engine::Button> _closePopupButton;

  void Awake() override;
  void OnDestroy() override;
  void OpenPopup();
  void ClosePopup();
  void OnClosePopupButtonClick() { ClosePopup(); }

  bool IsOpen() const { return _isOpen; }
  // Announced on every write, also of the value already held.
  void SetIsOpen(bool open);

 private:
  engine::Routine OpenRoutine();
  engine::Routine CloseRoutine();
  engine::RoutineHandle _openCloseRoutine;
  bool _isOpen = false;
  engine::ScopedConnection _closeClick;
};

class AnimatedActivator : public engine::Component {
 public:
  static constexpr const char* AnimatorOpenBoolKey = "IsOpen";

  engine::Ref<engine::GameObject> _body;
  float _openDelay = 0.f;
  float _closeDelay = 0.f;
  float _closeAnimDuration = 0.f;
  std::vector<engine::Ref<engine::Animator>> _animators;

  void Awake() override;
  void Activate();
  void Deactivate();

 private:
  engine::Routine ActivateRoutine();
  engine::Routine DeactivateRoutine();
  engine::RoutineHandle _setActiveRoutine;
};

// A progress bar whose shown value eases toward its target by a fixed fraction each rendered frame.
class SmoothSlider : public engine::Component {
 public:
  engine::Ref<engine::Slider> _slider;
  float _smoothnes = 0.f;

  float Value() const { return _value; }
  void SetValue(float value) { _value = value; }
  void HardSetValue(float value);
  void Update() override;

 private:
  float _value = 0.f;
};

}  // namespace Internal::Utils
