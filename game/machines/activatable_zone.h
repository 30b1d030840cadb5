#pragma once
// The ground ring of a zone: its effect takes the active colour while the character stands in it.
#include "engine/core/math.h"
#include "engine/core/object.h"

namespace engine {
class ParticleSystem;
}

namespace IdleByTovrin::GameLogic {

class ActivatableZone : public engine::Component {
 public:
  bool _defaultActiveStatus = false;
  engine::Ref<engine::ParticleSystem> _zoneFx;
  engine::Vector4 _defaultColor{1, 1, 1, 1};
  engine::Vector4 _activeColor{1, 1, 1, 1};

  void Start() override;

  bool IsActive() const { return _isActive; }
  // Only a change recolours the effect.
  void SetIsActive(bool active);

 private:
  void ApplyColor();
  bool _isActive = false;
};

}  // namespace IdleByTovrin::GameLogic
