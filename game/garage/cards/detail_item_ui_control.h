#pragma once
// One option card of a garage row: the option's icon, a lock cover with a price or a video badge while
// the option is locked, and a highlighted background while it is chosen. A card can instead be built in
// a pay-per-use form, showing what one use costs in one resource and greying out while it cannot be paid.
#include <string>

#include "engine/core/object.h"
#include "engine/ui/ui.h"
#include "game/customization/option_data.h"
#include "game/persistence/money_service.h"

namespace Assets::Core::UI {

class DetailItemUiControl final : public engine::Component {
 public:
  static constexpr engine::Vector4 AffordableColor{1, 1, 1, 1};
  static constexpr engine::Vector4 UnaffordableColor{1, 0, 0, 1};

  engine::Ref<engine::Image> _bgImage;
  engine::Ref<engine::Image> _iconImage;
  engine::Ref<engine::Button> _button;
  engine::Ref<engine::GameObject> _lockForm;
  engine::Ref<engine::GameObject> _adsPanel;
  engine::Ref<engine::GameObject> _costPanel;
  engine::Ref<engine::Text> _priceText;
  std::string _spriteSelect, _spriteUnselect;
  engine::Ref<engine::GameObject> _useAdsPanel;
  engine::Ref<engine::GameObject> _useCostPanel;
  engine::Ref<engine::Text> _useCostText;
  engine::Ref<engine::Image> _resTypeIcon;

  engine::Button* Button() const { return _button.get(); }
  Infrastructure::Services::ResType ResType() const { return _resType; }
  int UseCost() const { return _useCost; }
  bool CanAdsUse() const { return _canAdsUse; }
  bool IsOpened() const { return _isOpened; }

  void Construct(const ::Core::CollectableItems::Items::Factorys::OptionIcon& sprite, int price, bool isOpened,
                 bool canAdsOpen);
  void ConstructUseForm(const ::Core::CollectableItems::Items::Factorys::OptionIcon& itemIcon,
                        const ::Core::CollectableItems::Items::Factorys::OptionIcon& resTypeIcon,
                        Infrastructure::Services::ResType resType, int useCost, bool canAdsUse,
                        Infrastructure::Services::MoneyService* moneyService);
  void SetOpenStatus(bool isOpened);
  void SetSelect();
  void SetUnselect();
  void SetColor(const engine::Vector4& color);
  void RefreshInteractable(int count);

  // The pay-per-use form watches its counter once a frame for the life of the card.
  void Update() override;

 private:
  bool _isOpened = false;
  bool _canAdsOpen = false;
  Infrastructure::Services::MoneyService* _moneyService = nullptr;
  Infrastructure::Services::ResType _resType = Infrastructure::Services::ResType::MONEY;
  int _useCost = 0;
  bool _canAdsUse = false;
  bool _watching = false;
  int _lastCount = 0;
};

}  // namespace Assets::Core::UI
