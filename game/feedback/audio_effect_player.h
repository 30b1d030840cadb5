#pragma once
// A sound that scene events and animations trigger; optionally only while a renderer is on screen, so
// machines far off stay quiet.
#include "engine/audio/audio_source.h"
#include "engine/core/object.h"
#include "engine/render/mesh_renderer.h"

namespace IdleByTovrin::GameLogic::Sounds {

class AudioEffectPlayer : public engine::Component {
 public:
  engine::Ref<engine::AudioSource> _audioSource;
  engine::Ref<engine::MeshRenderer> _renderer;
  bool _onlyVisibleShake = false;  // play only while _renderer is visible to the camera

  void Awake() override;
  void PlayAudioEffect();
  void StopAudioEffect();
};

}  // namespace IdleByTovrin::GameLogic::Sounds
