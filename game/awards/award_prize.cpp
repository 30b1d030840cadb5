/*
 * Shows one prize on a card and pays it out on request. SetPrize stores kind and amount and
 * redraws; Collect later adds that stored amount to the kind's counter, so the card shows what it
 * pays.
 */
#include "game/awards/award_prize.h"

#include "engine/ui/graphic.h"
#include "game/util/abbrevation_utility.h"

namespace AwardsRoll {

using Assets::Core::Infrastructure::Services::AllServices;
using Assets::Core::Infrastructure::Services::MoneyService;
using IdleByTovrin::GameLogic::UI::PrizeType;

void AwardPrize::Awake() { _moneyService = AllServices::Instance().Single<MoneyService>(); }

void AwardPrize::SetPrize(PrizeType prizeType, int count) {
  _prizeType = prizeType;
  _count = count;
  RefreshView();
}

void AwardPrize::RefreshView() {
  if (engine::Text* t = _countText.get()) t->text = "+" + Internal::Utils::AbbrevationUtility::AbbreviateNumber(static_cast<float>(_count));
  // A negative kind turns into a huge size_t, so the single upper bound check below rejects values
  // on both sides of the sprite table.
  const auto index = static_cast<size_t>(_prizeType);
  if (engine::Image* icon = _iconImage.get(); icon && index < _iconSprites.size()) icon->sprite = _iconSprites[index];
}

void AwardPrize::SetIsSelect(bool select) {
  if (select == _isSelect) return;
  _isSelect = select;
  if (engine::Image* bg = _bgImage.get()) bg->sprite = select ? _selectedBgSprite : _defaultBgSprite;
}

void AwardPrize::Collect() {
  // Covers a Collect that comes before Awake has found the service.
  if (!_moneyService) _moneyService = AllServices::Instance().Single<MoneyService>();
  if (!_moneyService) return;
  engine::ReactiveProperty<int>& counter = _moneyService->Counter(IdleByTovrin::GameLogic::UI::ResTypeOf(_prizeType));
  counter.SetValue(counter.Value() + _count);
}

}  // namespace AwardsRoll
