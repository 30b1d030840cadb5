#pragma once
// A short look at a place: every time this object becomes active, _cameraObj (a virtual camera that
// takes over the view while active) is switched on after _delay seconds for _duration seconds.
#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace IdleByTovrin::GameLogic::Tutor {

class PreviewCam : public engine::Component {
 public:
  engine::Ref<engine::GameObject> _cameraObj;
  float _delay = 0.f;
  float _duration = 1.f;

  void OnEnable() override;
  // Deactivation stops the routine; the preview's camera must not keep the view for good.
  void OnDisable() override;

  bool IsShowing() const { return _showing; }

 private:
  engine::Routine Play();
  void Show(bool show);
  bool _showing = false;
};

}  // namespace IdleByTovrin::GameLogic::Tutor
