#include "game/machines/activatable_zone.h"

#include "engine/render/particle_system.h"

namespace IdleByTovrin::GameLogic {

void ActivatableZone::Start() {
  _isActive = _defaultActiveStatus;
  ApplyColor();
}

void ActivatableZone::SetIsActive(bool active) {
  if (active == _isActive) return;
  _isActive = active;
  ApplyColor();
}

void ActivatableZone::ApplyColor() {
  if (engine::ParticleSystem* fx = _zoneFx.get()) {
    fx->startColor = _isActive ? _activeColor : _defaultColor;
    // The effect blends two start colours; a ring has one.
    fx->startColor2 = fx->startColor;
  }
}

}  // namespace IdleByTovrin::GameLogic
