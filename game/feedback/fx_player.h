#pragma once
// Plays or stops a set of particle effects at once; scene events and animations call it.
#include <vector>

#include "engine/core/object.h"

namespace engine {
class ParticleSystem;
}

class FxPlayer : public engine::Component {
 public:
  std::vector<engine::Ref<engine::ParticleSystem>> _fxSet;

  void PlayEffect();
  // Emission ends; particles already out finish their lives.
  void StopEffect();
};
