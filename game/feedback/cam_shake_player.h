#pragma once
// One camera shake per call, optionally only while a renderer is on screen (a machine shaking the
// view from off screen would be felt but not understood).
#include "engine/core/object.h"

namespace engine {
class CameraImpulseSource;
class MeshRenderer;
}  // namespace engine

class CamShakePlayer : public engine::Component {
 public:
  engine::Ref<engine::CameraImpulseSource> _impulseSource;
  engine::Ref<engine::MeshRenderer> _renderer;
  bool _onlyVisibleShake = false;  // a missing renderer counts as not visible

  void Awake() override;
  void Shake();
};
