#pragma once
// The settings panel's sound switch: the mix's "MasterVolume" at 0 dB (on) or -80 dB (off). With no
// _saveKey every start begins with sound on; with one the choice is kept in the key-value store (1/0)
// and the next start begins where the player left it.
#include <string>

#include "engine/audio/audio_mixer.h"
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

class AudioSettings : public engine::Component {
 public:
  static constexpr float kOnDb = 0;
  static constexpr float kOffDb = -80;

  engine::AudioMixer* _audioMixer = nullptr;  // the game's mix; not owned, outlives the scene
  engine::Ref<engine::Button> _switchButton;
  engine::Ref<engine::Image> _statusIcon;
  std::string _enableSprite;
  std::string _disableSprite;
  std::string _saveKey;  // empty: the switch lives for one run

  void Awake() override;
  void Start() override;
  void OnDestroy() override { _click.Reset(); }

  void SwitchAudio();
  void RefreshIcon();
  bool EnableAudio() const { return _enableAudio; }

 private:
  void ApplyVolume();

  bool _enableAudio = true;
  Internal::Infrastructure::Services::SaveLoad::ISaveLoadServiceByTovrin* _saveLoadService = nullptr;
  engine::ScopedConnection _click;
};

}  // namespace Core::UI
