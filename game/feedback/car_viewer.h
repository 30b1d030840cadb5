#pragma once
// A vehicle-shaped character: its walk speed drives the model's "Speed" parameter and the engine sound.
// Needs an Animator on its object; it takes the one there, or adds one, when none is set.
#include <string_view>

#include "engine/core/animator.h"
#include "engine/core/object.h"
#include "game/characters/agent_mover.h"
#include "game/feedback/car_engine_audio_effect_player.h"

namespace IdleDemoByTovrin62::GameLogic::Characters {

class CarViewer : public engine::Component {
 public:
  // Velocity to animation speed: the model's clips were made for a speed of 8 m/s at 1.
  static constexpr float kSpeedScale = 0.125f;
  static constexpr std::string_view kSpeed = "Speed";

  engine::Ref<IdleByTovrin::GameLogic::AgentMover> _mover;
  engine::Ref<IdleByTovrin::GameLogic::Sounds::CarEngineAudioEffectPlayer> _audioEffectPlayer;
  engine::Ref<engine::Animator> _animator;

  void Awake() override;
  void Update() override;
};

}  // namespace IdleDemoByTovrin62::GameLogic::Characters
