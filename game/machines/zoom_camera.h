#pragma once
// A zoomed camera view that takes over from the main view while its object is active.
#include "engine/core/object.h"

namespace IdleByTovrin::GameLogic {

class ZoomCamera : public engine::Component {
 public:
  engine::Ref<engine::GameObject> _zoomCam;

  bool Enable() const { return _enable; }
  // Writing the value already held does nothing.
  void SetEnable(bool enable) {
    if (enable == _enable) return;
    _enable = enable;
    if (engine::GameObject* cam = _zoomCam.get()) cam->SetActive(enable);
  }

 private:
  bool _enable = false;
};

}  // namespace IdleByTovrin::GameLogic
