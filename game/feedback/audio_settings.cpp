/*
 * Switches the sound of the whole mix on and off. Awake finds the store, Start reads the choice
 * from it, and SwitchAudio flips and saves that choice; both then push _enableAudio to the mixer
 * and the icon.
 */
#include "game/feedback/audio_settings.h"

#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"
#include "game/persistence/save_load_service_by_tovrin.h"

namespace Core::UI {

using Assets::Core::Infrastructure::Services::AllServices;
using Internal::Infrastructure::Services::SaveLoad::ISaveLoadServiceByTovrin;

void AudioSettings::Awake() {
  // With an empty key the pointer stays null, so the null tests in Start and SwitchAudio also skip
  // loading and saving.
  if (!_saveKey.empty()) _saveLoadService = AllServices::Instance().Single<ISaveLoadServiceByTovrin>();
  if (engine::Button* b = _switchButton.get()) _click = b->onClick.Connect([this] { SwitchAudio(); });
}

void AudioSettings::Start() {
  _enableAudio = _saveLoadService ? _saveLoadService->LoadBool(_saveKey, true) : true;
  ApplyVolume();
  RefreshIcon();
}

void AudioSettings::SwitchAudio() {
  _enableAudio = !_enableAudio;
  if (_saveLoadService) _saveLoadService->SaveBool(_saveKey, _enableAudio);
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
