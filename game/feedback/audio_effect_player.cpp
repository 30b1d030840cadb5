#include "game/feedback/audio_effect_player.h"

namespace IdleByTovrin::GameLogic::Sounds {

void AudioEffectPlayer::PlayAudioEffect() {
  engine::AudioSource* source = _audioSource.get();
  if (!source) return;
  // A renderer that is gone is not on screen either.
  if (_onlyVisibleShake && !(_renderer && _renderer->isVisible())) return;
  source->Play();
}

void AudioEffectPlayer::StopAudioEffect() {
  if (engine::AudioSource* source = _audioSource.get()) source->Stop();
}

}  // namespace IdleByTovrin::GameLogic::Sounds
