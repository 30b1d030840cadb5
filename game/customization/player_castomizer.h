#pragma once
// The one-click skin shop a scene may use instead of the window: a click on an unlocked card wears it
// at once; a locked one is bought for money or unlocked by a video, then worn. No preview, no save step.
#include <vector>

#include "engine/core/event.h"
#include "engine/core/object.h"

namespace engine {
class AudioSource;
}
namespace Assets::Core::Infrastructure::Services {
class MoneyService;
}
namespace Internal::Infrastructure::Services::SaveLoad {
class ISaveLoadServiceByTovrin;
}

namespace Assets::Core::UI {

class PlayerColorUiControl;

class PlayerCastomizer : public engine::Component {
 public:
  static constexpr const char* SaveKey = "CurrentSkinId";  // the same key as the window

  engine::Event<> CurrentColorDataChangedEvent;
  std::vector<engine::Ref<PlayerColorUiControl>> _uiControls;
  engine::Ref<engine::AudioSource> _moneyAudio;

  void Awake() override;
  void OnDestroy() override { _links.clear(); }

  void OnControlButtonClick(PlayerColorUiControl* control);
  void Select(PlayerColorUiControl* control);
  int CurrentSkinId() const { return _currentSkinId; }

 private:
  PlayerColorUiControl* ControlAt(int index) const;

  Internal::Infrastructure::Services::SaveLoad::ISaveLoadServiceByTovrin* _saveLoadService = nullptr;
  Assets::Core::Infrastructure::Services::MoneyService* _moneyService = nullptr;
  int _currentSkinId = 0;
  std::vector<engine::ScopedConnection> _links;
};

}  // namespace Assets::Core::UI
