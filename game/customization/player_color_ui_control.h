#pragma once
// One card of the skin shop: the skin's icon, its lock, its price or video panel, and a selected look.
#include <memory>
#include <string>

#include "engine/core/event.h"
#include "engine/core/object.h"
#include "game/customization/option_data.h"

namespace engine {
class Button;
class Image;
class Text;
}  // namespace engine

namespace Assets::Core::UI {

class PlayerColorUiControl : public engine::Component {
 public:
  engine::Event<PlayerColorUiControl*> OnButtonClickEvent;

  std::shared_ptr<::Core::CollectableItems::Items::Factorys::PlayerMaterialData> _data;
  engine::Ref<engine::Image> _bgImage;
  engine::Ref<engine::Image> _iconImage;
  engine::Ref<engine::Button> _button;
  engine::Ref<engine::GameObject> _lockForm;  // shown while locked
  bool _viewInfoPanels = true;
  engine::Ref<engine::GameObject> _adsPanel;   // for video-unlocked skins
  engine::Ref<engine::GameObject> _costPanel;  // for money skins
  engine::Ref<engine::Text> _priceText;
  std::string _spriteSelect;
  std::string _spriteUnselect;

  void Awake() override;
  void OnDestroy() override { _click.Reset(); }

  ::Core::CollectableItems::Items::Factorys::PlayerMaterialData* Data() const { return _data.get(); }
  // Only an unlocked card changes its background.
  void SetSelect();
  void SetUnselect();
  // Writes the skin's unlock flag (stored when it changes) and refreshes the card.
  void SetLock(bool isOpened);
  void RefreshView();
  void RefreshInfoPanels();
  void Click() { OnButtonClickEvent.Raise(this); }
  bool IsOpened() const { return _isOpened; }

 private:
  // The card's copy of its skin and its look, taken once: at creation, or at the first call that needs
  // it when the shop reaches the card before the card's own creation has run (a window's hidden body
  // creates its cards only when first shown).
  void Initialize();

  bool _initialized = false;
  bool _isOpened = false;
  bool _canAdsOpen = false;
  engine::ScopedConnection _click;
};

}  // namespace Assets::Core::UI
