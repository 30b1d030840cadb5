#pragma once
// A car's engine: the idle loop while it stands, the moving loop while it drives, louder the faster it
// goes. The car viewer gives it the speed every frame.
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/object.h"

namespace IdleByTovrin::GameLogic::Sounds {

class CarEngineAudioEffectPlayer : public engine::Component {
 public:
  engine::Ref<engine::AudioSource> _audioSource;
  engine::AudioClipPtr _idleAudioClip;
  engine::AudioClipPtr _moveAudioClip;
  float _minSpeed = 0;  // speeds from _minSpeed to _maxSpeed map to _minVolume .. _maxVolume
  float _maxSpeed = 0;
  float _minVolume = 0.4f;
  float _maxVolume = 1.f;
  float _idleVolume = 1.f;

  void OnEnable() override;

  // Stores the speed and refreshes clip and volume.
  void SetSpeed(float speed);
  void RefreshSoundSettings();
  float GetMoveAudioVolume(float speed) const;
  // Stops, sets the clip and plays it from the start.
  void SetAudioClip(const engine::AudioClipPtr& clip);
  void SetVolume(float value);

  float Speed() const { return _speed; }

 private:
  float _speed = 0;  // the last speed given
};

}  // namespace IdleByTovrin::GameLogic::Sounds
