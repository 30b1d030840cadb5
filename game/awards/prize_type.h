#pragma once
// The kinds of prize of the awards roll. The order is the roll's own: spoilers come before wheels,
// unlike ResType.
#include <cstdint>

#include "game/persistence/money_service.h"

namespace IdleByTovrin::GameLogic::UI {

enum class PrizeType : int32_t { MONEY = 0, DETAIL = 1, SPOILER = 2, WHEEL = 3 };
inline constexpr int kPrizeTypeCount = 4;

// The resource counter a prize kind pays into.
constexpr Assets::Core::Infrastructure::Services::ResType ResTypeOf(PrizeType type) {
  using Assets::Core::Infrastructure::Services::ResType;
  switch (type) {
    case PrizeType::DETAIL: return ResType::DETAIL;
    case PrizeType::SPOILER: return ResType::SPOILER;
    case PrizeType::WHEEL: return ResType::WHEEL;
    case PrizeType::MONEY: break;
  }
  return ResType::MONEY;
}

}  // namespace IdleByTovrin::GameLogic::UI
