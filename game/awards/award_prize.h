#pragma once
// One card of the awards roll's strip: a prize kind with its amount, shown as its icon and "+amount".
#include <array>
#include <string>

#include "engine/core/object.h"
#include "game/awards/prize_type.h"

namespace engine {
class Image;
class Text;
}  // namespace engine

namespace AwardsRoll {

// One entry of the prize list.
struct AwardPrizeData {
  IdleByTovrin::GameLogic::UI::PrizeType Type = IdleByTovrin::GameLogic::UI::PrizeType::MONEY;
  int Count = 0;
};

class AwardPrize : public engine::Component {
 public:
  engine::Ref<engine::Image> _bgImage;
  engine::Ref<engine::Text> _countText;
  engine::Ref<engine::Image> _iconImage;
  std::string _defaultBgSprite;
  std::string _selectedBgSprite;
  std::array<std::string, IdleByTovrin::GameLogic::UI::kPrizeTypeCount> _iconSprites;  // by PrizeType

  void Awake() override;

  void SetPrize(IdleByTovrin::GameLogic::UI::PrizeType prizeType, int count);
  void RefreshView();
  // Adds the amount to the counter of the prize's kind.
  void Collect();

  bool IsSelect() const { return _isSelect; }
  void SetIsSelect(bool select);
  int Count() const { return _count; }
  IdleByTovrin::GameLogic::UI::PrizeType Type() const { return _prizeType; }

 private:
  Assets::Core::Infrastructure::Services::MoneyService* _moneyService = nullptr;
  int _count = 1000;
  IdleByTovrin::GameLogic::UI::PrizeType _prizeType = IdleByTovrin::GameLogic::UI::PrizeType::MONEY;
  bool _isSelect = false;
};

}  // namespace AwardsRoll
