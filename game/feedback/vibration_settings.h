#pragma once
// The settings panel's vibration switch. Every start begins with vibration on; the choice is not
// stored.
#include <string>

#include "engine/core/event.h"
#include "engine/core/object.h"

namespace engine {
class Button;
class Image;
}  // namespace engine

namespace Core::UI {

class VibrationSettings : public engine::Component {
 public:
  engine::Ref<engine::Button> _switchButton;
  engine::Ref<engine::Image> _statusIcon;
  std::string _enableSprite;
  std::string _disableSprite;

  void Awake() override;
  void Start() override;
  void OnDestroy() override { _click.Reset(); }

  // Flips vibration (the name is the panel's, shared with the sound switch).
  void SwitchAudio();
  void RefreshIcon();
  bool EnableVibration() const { return _enableVibration; }

 private:
  bool _enableVibration = true;
  engine::ScopedConnection _click;
};

}  // namespace Core::UI
