#include "game/feedback/audio_settings.h"

#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"

namespace Core::UI {

void AudioSettings::Awake() {
  if (engine::Button* b = _switchButton.get()) _click = b->onClick.Connect([this] { SwitchAudio(); });
}

void AudioSettings::Start() {
  _enableAudio = true;
  ApplyVolume();
  RefreshIcon();
}

void AudioSettings::SwitchAudio() {
  _enableAudio = !_enableAudio;
  ApplyVolume();
  RefreshIcon();
}

void AudioSettings::ApplyVolume() {
  if (_audioMixer) _audioMixer->SetFloat(engine::AudioMixer::kMasterVolume, _enableAudio ? kOnDb : kOffDb);
}

void AudioSettings::RefreshIcon() {
  if (engine::Image* icon = _statusIcon.get()) icon->sprite = _enableAudio ? _enableSprite : _disableSprite;
}

}  // namespace Core::UI
