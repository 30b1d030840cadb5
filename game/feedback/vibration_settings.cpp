#include "game/feedback/vibration_settings.h"

#include "engine/platform/haptics.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"

namespace Core::UI {

void VibrationSettings::Awake() {
  if (engine::Button* b = _switchButton.get()) _click = b->onClick.Connect([this] { SwitchAudio(); });
}

void VibrationSettings::Start() {
  _enableVibration = true;
  engine::Haptics::SetEnabled(true);
  RefreshIcon();
}

void VibrationSettings::SwitchAudio() {
  _enableVibration = !_enableVibration;
  engine::Haptics::SetEnabled(_enableVibration);
  RefreshIcon();
}

void VibrationSettings::RefreshIcon() {
  if (engine::Image* icon = _statusIcon.get()) icon->sprite = _enableVibration ? _enableSprite : _disableSprite;
}

}  // namespace Core::UI
