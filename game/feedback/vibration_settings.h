#pragma once
// The settings panel's vibration switch: the haptics' global switch. With no _saveKey every start
// begins with vibration on; with one the choice is kept in the key-value store (1/0).
#include <string>

#include "engine/core/event.h"
#include "engine/core/object.h"

namespace engine {
class Button;
class Image;
}  // namespace engine

namespace Internal::Infrastructure::Services::SaveLoad {
class ISaveLoadServiceByTovrin;
}

namespace Core::UI {

class VibrationSettings : public engine::Component {
 public:
  engine::Ref<engine::Button> _switchButton;
  engine::Ref<engine::Image> _statusIcon;
  std::string _enableSprite;
  std::string _disableSprite;
  std::string _saveKey;  // empty: the switch lives for one run

  void Awake() override;
  void Start() override;
  void OnDestroy() override { _click.Reset(); }

  // Flips vibration (the name is the panel's, shared with the sound switch).
  void SwitchAudio();
  void RefreshIcon();
  bool EnableVibration() const { return _enableVibration; }

 private:
  bool _enableVibration = true;
  Internal::Infrastructure::Services::SaveLoad::ISaveLoadServiceByTovrin* _saveLoadService = nullptr;
  engine::ScopedConnection _click;
};

}  // namespace Core::UI
