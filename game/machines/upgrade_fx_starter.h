#pragma once
// Plays an effect when any of its variables is raised; changes in the first second (the variables
// loading) play nothing.
#include <vector>

#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace engine {
class AudioSource;
class ParticleSystem;
}

namespace IdleByTovrin::GameLogic {

class SaveableVariable;

class UpgradeFxStarter : public engine::Component {
 public:
  static constexpr float EnableDelay = 1.f;

  std::vector<engine::Ref<SaveableVariable>> _variables;
  engine::Ref<engine::ParticleSystem> _fx;  // optional
  engine::Ref<engine::AudioSource> _audioSource;  // optional

  void Start() override;
  void OnDestroy() override;

  bool IsEnabled() const { return _enable; }

 private:
  void OnValueChanged();
  engine::Routine EnableLater();

  bool _enable = false;
  std::vector<engine::ScopedConnection> _connections;
};

}  // namespace IdleByTovrin::GameLogic
