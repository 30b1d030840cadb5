/*
 * Turns a speed into an engine loop and its volume. SetSpeed stores the speed, and
 * RefreshSoundSettings compares the source's clip with the wanted one, so the source itself
 * records whether the car is idling or moving.
 */
#include "game/feedback/car_engine_audio_effect_player.h"

#include <algorithm>

namespace IdleByTovrin::GameLogic::Sounds {

void CarEngineAudioEffectPlayer::OnEnable() {
  SetAudioClip(_idleAudioClip);
  SetVolume(_idleVolume);
}

void CarEngineAudioEffectPlayer::SetSpeed(float speed) {
  _speed = speed;
  RefreshSoundSettings();
}

void CarEngineAudioEffectPlayer::RefreshSoundSettings() {
  engine::AudioSource* source = _audioSource.get();
  if (!source) return;
  if (_speed > 0) {
    // Changing the clip restarts it, so with a call every frame the loop would keep starting over
    // without this test. The volume still follows the speed on each call.
    if (source->clip() != _moveAudioClip) SetAudioClip(_moveAudioClip);
    SetVolume(GetMoveAudioVolume(_speed));
    return;
  }
  if (source->clip() == _idleAudioClip) return;
  SetAudioClip(_idleAudioClip);
  SetVolume(_idleVolume);
}

float CarEngineAudioEffectPlayer::GetMoveAudioVolume(float speed) const {
  // A degenerate range would divide by zero: it plays at the bottom of the volume range.
  const float f = _maxSpeed == _minSpeed ? 0.f : std::clamp((speed - _minSpeed) / (_maxSpeed - _minSpeed), 0.f, 1.f);
  // With volumes 0.4 to 1 and speeds 0 to 1, a speed of 0.5 gives 0.4 + 0.5 * 0.6 = 0.7.
  return _minVolume + f * (_maxVolume - _minVolume);
}

void CarEngineAudioEffectPlayer::SetAudioClip(const engine::AudioClipPtr& clip) {
  engine::AudioSource* source = _audioSource.get();
  if (!source) return;
  source->Stop();
  source->SetClip(clip);
  source->Play();
}

void CarEngineAudioEffectPlayer::SetVolume(float value) {
  if (engine::AudioSource* source = _audioSource.get()) source->SetVolume(value);
}

}  // namespace IdleByTovrin::GameLogic::Sounds
