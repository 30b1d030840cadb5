#include "game/feedback/audio_effect_player.h"

namespace IdleByTovrin::GameLogic::Sounds {

// Its visibility is then kept at every frame end, so the first sound reads the last frame's answer.
void AudioEffectPlayer::Awake() {
  if (const engine::MeshRenderer* r = _renderer.get(); r && _onlyVisibleShake) r->WatchVisibility();
}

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
