#pragma once
// The content of the player's upgrade popup: a list of rows, one selected at a time, a button that
// buys the selected row's next level and, while the money is short, a button that pays a fixed sum
// for watching a rewarded video.
#include <vector>

#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/reactive/disposable.h"

namespace engine {
class AudioSource;
class Button;
class Text;
}  // namespace engine
namespace Assets::Core::Infrastructure::Services {
class MoneyService;
}
namespace Internal::Utils {
class Popup;
}

namespace IdleByTovrin::GameLogic {

class PlayerStatUiControl;

class PlayerUpgradePanel : public engine::Component {
 public:
  static constexpr int AdsMoneyReward = 2000;

  engine::Ref<Internal::Utils::Popup> _popup;
  engine::Ref<engine::AudioSource> _moneyAudio;  // played on a purchase
  std::vector<engine::Ref<PlayerStatUiControl>> _uiControls;  // at least one; the first is selected at start
  engine::Ref<engine::Button> _moneyOpenButton;
  engine::Ref<engine::Text> _costTextField;
  engine::Ref<engine::Button> _moneyForAdsButton;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  // The money button's handler.
  void TryBuy();
  // The video button's handler.
  void AddMoneyForAds();
  // Does nothing for the row already selected.
  void Select(PlayerStatUiControl* control);
  PlayerStatUiControl* SelectedControl() const { return _selectedControl.get(); }

 private:
  void RefreshButtons();

  engine::Ref<PlayerStatUiControl> _selectedControl;
  Assets::Core::Infrastructure::Services::MoneyService* _moneyService = nullptr;
  engine::Disposable _money;
  std::vector<engine::ScopedConnection> _rowClicks;
  engine::ScopedConnection _selectedValueChanged;
  engine::ScopedConnection _moneyClick;
  engine::ScopedConnection _adsClick;
};

}  // namespace IdleByTovrin::GameLogic
