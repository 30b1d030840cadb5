/*
 * Feeds one scaled speed to both the animator and the engine sound on each update, so the two stay
 * in step.
 */
#include "game/feedback/car_viewer.h"

#include <glm/geometric.hpp>

namespace IdleDemoByTovrin62::GameLogic::Characters {

void CarViewer::Awake() {
  if (_animator) return;
  engine::Animator* a = GetComponent<engine::Animator>();
  _animator = a ? a : gameObject()->AddComponent<engine::Animator>();
}

void CarViewer::Update() {
  IdleByTovrin::GameLogic::AgentMover* mover = _mover.get();
  if (!mover) return;
  // The length drops the direction, so s is not negative: 4 m/s gives 0.5. The sound's speed range
  // is therefore in these scaled units.
  const float s = glm::length(mover->CurrentVelocity()) * kSpeedScale;
  if (engine::Animator* a = _animator.get()) a->SetFloat(kSpeed, s);
  if (auto* player = _audioEffectPlayer.get()) player->SetSpeed(s);
}

}  // namespace IdleDemoByTovrin62::GameLogic::Characters
