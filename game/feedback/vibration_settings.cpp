/*
 * Keeps one on/off flag in step with the haptics, the status icon and, when a key is set, the
 * saved value. Awake picks the store, so it must run before Start loads and applies the flag. Each
 * press then flips the flag, saves it and applies it again.
 */
#include "game/feedback/vibration_settings.h"

#include "engine/platform/haptics.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"
#include "game/persistence/save_load_service_by_tovrin.h"

namespace Core::UI {

using Assets::Core::Infrastructure::Services::AllServices;
using Internal::Infrastructure::Services::SaveLoad::ISaveLoadServiceByTovrin;

void VibrationSettings::Awake() {
  // A null service is how Start and SwitchAudio know not to load or save.
  if (!_saveKey.empty()) _saveLoadService = AllServices::Instance().Single<ISaveLoadServiceByTovrin>();
  if (engine::Button* b = _switchButton.get()) _click = b->onClick.Connect([this] { SwitchAudio(); });
}

void VibrationSettings::Start() {
  _enableVibration = _saveLoadService ? _saveLoadService->LoadBool(_saveKey, true) : true;
  engine::Haptics::SetEnabled(_enableVibration);
  RefreshIcon();
}

void VibrationSettings::SwitchAudio() {
  _enableVibration = !_enableVibration;
  if (_saveLoadService) _saveLoadService->SaveBool(_saveKey, _enableVibration);
  engine::Haptics::SetEnabled(_enableVibration);
  RefreshIcon();
}

void VibrationSettings::RefreshIcon() {
  if (engine::Image* icon = _statusIcon.get()) icon->sprite = _enableVibration ? _enableSprite : _disableSprite;
}

}  // namespace Core::UI
