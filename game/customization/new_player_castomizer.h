#pragma once
// The skin shop: a window with one card per skin. Picking a card previews the skin on the character;
// saving, or buying (which saves), keeps it; closing without saving puts the worn skin back. The worn
// skin is stored as its card's index under "CurrentSkinId".
#include <vector>

#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/reactive/disposable.h"
#include "game/customization/option_data.h"

namespace engine {
class AudioSource;
class Button;
class Text;
}  // namespace engine
namespace Assets::Core::Infrastructure::Services {
class MoneyService;
}
namespace Internal::Infrastructure::Services::SaveLoad {
class ISaveLoadServiceByTovrin;
}
namespace Internal::Utils {
class Popup;
}

namespace Assets::Core::UI {

class PlayerColorUiControl;

class NewPlayerCastomizer : public engine::Component {
 public:
  static constexpr const char* SaveKey = "CurrentSkinId";
  static constexpr int AdsMoneyReward = 2000;

  engine::Event<> CurrentColorDataChangedEvent;  // the previewed skin was selected

  engine::Ref<Internal::Utils::Popup> _popup;
  engine::Ref<engine::AudioSource> _moneyAudio;
  std::vector<engine::Ref<PlayerColorUiControl>> _uiControls;  // a card's place here is its skin index
  engine::Ref<engine::Button> _saveButton;
  engine::Ref<engine::Button> _moneyOpenButton;
  engine::Ref<engine::Text> _costTextField;
  engine::Ref<engine::Button> _adsOpenButton;
  engine::Ref<engine::Button> _moneyForAdsButton;

  void Awake() override;
  void OnDestroy() override;

  // The skin of the previewed card; nullptr without cards.
  ::Core::CollectableItems::Items::Factorys::PlayerMaterialData* CurrentSkinData() const;
  int CurrentSkinId() const { return _currentSkinId; }
  int SavedSkinId() const { return _savedSkinId; }

  void OnSaveButtonClick() { RefreshSavedSkin(); }
  void OnMoneyOpenButtonClick();
  void OnAdsOpenButtonClick();
  void OnMoneyForAdsButtonClick();
  void OnControlButtonClick(PlayerColorUiControl* control);
  void OnPopupOpenStatusChanged(bool isOpen);
  void OnMoneyCountChanged(int) { RefreshButtonsStatus(); }
  void Select(PlayerColorUiControl* control);
  void UnselectAllControls();
  void RefreshButtonsStatus();
  void RefreshSavedSkin();
  bool TryBuy(int price);
  void SaveCurrentSkinId();
  // The stored index, or 0 when it names no card (a shorter list than the one it was saved with).
  int LoadCurrentSkinId();

 private:
  PlayerColorUiControl* ControlAt(int index) const;
  int IndexOf(const PlayerColorUiControl* control) const;

  Internal::Infrastructure::Services::SaveLoad::ISaveLoadServiceByTovrin* _saveLoadService = nullptr;
  Assets::Core::Infrastructure::Services::MoneyService* _moneyService = nullptr;
  int _currentSkinId = 0;
  int _savedSkinId = 0;
  engine::Disposable _money;
  std::vector<engine::ScopedConnection> _links;
};

}  // namespace Assets::Core::UI
